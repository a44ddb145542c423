#pragma once

#include "common/json.h"

#include <optional>
#include <string>
#include <vector>

namespace zephro::auth {

// Sign-in tokens that stopped being valid (signed out or expired), named by their stored
// digests. Every service process closes the sockets that identified with one of them.
struct EndedSessions {
    std::vector<std::string> digests;

    Json to_json() const;
    // None when the text is not this instruction.
    static std::optional<EndedSessions> parse(const std::string& text);
};

}  // namespace zephro::auth
