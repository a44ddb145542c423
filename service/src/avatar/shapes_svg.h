#pragma once

#include <string>
#include <string_view>

namespace zephro {

// A generated avatar: an SVG of coloured shapes drawn only from a hash of the seed, so the
// same seed always gives the same picture and the seed itself never appears in it.
std::string shapes_svg(std::string_view seed);

}  // namespace zephro
