#pragma once

#include <optional>
#include <string_view>

namespace zephro_lib::updates {

// Orders release versions: dotted numbers ("0.7.22", an optional leading "v", missing parts
// count as 0), then an optional pre-release after "-" that sorts before the release itself
// ("1.0.0-beta.2" < "1.0.0"), compared part by part as semantic versioning does; build
// metadata after "+" is ignored. Negative, zero or positive as `a` is older, equal or newer
// than `b`; nothing when either is not a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

}  // namespace zephro_lib::updates
