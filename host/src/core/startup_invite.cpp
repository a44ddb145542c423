/*
 * Finds an invite code in the process arguments.
 */
#include "core/startup_invite.h"

#include <string_view>

namespace zephro_lib {

std::optional<std::string> findStartupInvite(std::span<const std::string> arguments) {
    constexpr std::string_view kPrefix = "zephro://invite/";
    // Index 0 is the program path; on an empty span, subspan(1) would be out of range.
    for (const std::string& argument : arguments.subspan(arguments.empty() ? 0 : 1)) {
        std::string_view text = argument;
        if (!text.starts_with(kPrefix)) {
            continue;
        }
        text.remove_prefix(kPrefix.size());
        while (text.ends_with('/')) {
            text.remove_suffix(1);
        }
        if (!text.empty()) {
            return std::string(text);
        }
    }
    return std::nullopt;
}

}  // namespace zephro_lib
