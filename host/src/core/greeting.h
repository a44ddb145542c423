#pragma once

#include <string>
#include <string_view>

namespace zephro_lib {

// The answer of the `greet` command.
std::string greeting(std::string_view name);

}  // namespace zephro_lib
