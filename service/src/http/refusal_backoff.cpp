/*
 * Combines a token allowance per address with a queue of read slots per address. Each refusal
 * spends a token. While an address still has a token, `admit` lets its connection in at once. Past
 * that, each new connection books the next slot, `spacing` after the previous one, until a booking
 * would lie more than `max_hold` ahead.
 */
#include "http/refusal_backoff.h"

#include <algorithm>

namespace zephro::http {

namespace {

// Slots already past are forgotten once this many addresses are remembered.
constexpr std::size_t slots_before_pruning = 10000;

}  // namespace

// The refill rate is one over `spacing` in seconds, so a spacing of 2 s refills 0.5 per second.
RefusalBackoff::RefusalBackoff(std::size_t allowance, Clock::duration spacing,
                               Clock::duration max_hold)
    : refusals_(static_cast<double>(allowance),
                1.0 / std::chrono::duration<double>(spacing).count()),
      spacing_(spacing),
      max_hold_(max_hold) {}

void RefusalBackoff::refused(const std::string& address, Clock::time_point now) {
    refusals_.take(address, now);
}

std::optional<RefusalBackoff::Clock::time_point> RefusalBackoff::admit(const std::string& address,
                                                                       Clock::time_point now) {
    if (refusals_.has_token(address, now)) return now;
    // A slot at or before `now` gives the same result as no entry at all, since `max` picks `now`
    // either way, so dropping such slots changes no answer.
    if (next_slot_.size() >= slots_before_pruning) {
        std::erase_if(next_slot_, [&](const auto& entry) { return entry.second <= now; });
    }
    // A new address gets a default time point, which is earlier than `now`, so its first slot is
    // `now + spacing`.
    Clock::time_point& next_slot = next_slot_[address];
    const Clock::time_point slot = std::max(now, next_slot) + spacing_;
    // With spacing 1 s and max_hold 5 s, bookings land at now+1 … now+5, and the sixth is refused
    // without moving the booked slot.
    if (slot - now > max_hold_) return std::nullopt;
    next_slot = slot;
    return slot;
}

}  // namespace zephro::http
