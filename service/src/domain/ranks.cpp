/*
 * Maps rank names to numbers so that rank checks become integer comparisons; unknown text ranks 0.
 */
#include "domain/ranks.h"

namespace zephro {

int rank_value(std::string_view rank) {
    if (rank == "owner") return 3;
    if (rank == "moderator") return 2;
    if (rank == "member") return 1;
    return 0;
}

bool is_rank_name(std::string_view text) { return rank_value(text) > 0; }

}  // namespace zephro
