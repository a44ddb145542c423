#pragma once

#include <string_view>

namespace zephro {

// Server ranks: "owner" 3, "moderator" 2, "member" 1; any other text 0.
int rank_value(std::string_view rank);

// True for the three rank names a channel requirement or a member may hold.
bool is_rank_name(std::string_view text);

inline bool rank_at_least(std::string_view rank, std::string_view required) {
    return rank_value(rank) >= rank_value(required);
}

}  // namespace zephro
