#pragma once

#include <cstdint>

namespace zephro {

// Milliseconds since the Unix epoch: the unit of every time on the wire and in the database.
std::int64_t now_ms();

}  // namespace zephro
