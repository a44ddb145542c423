/*
 * Keeps failure records per account and per address, plus per-address counts of checks in flight,
 * all under one mutex. begin() refuses while either record is inside its delay or the address has
 * too many checks running; otherwise it takes a slot. finish() releases the slot. A failure
 * lengthens both delays, while a success clears only the account's record. Records idle longer
 * than forget_after are erased on lookup, reset on the next failure, or pruned when a map grows
 * large.
 */
#include "auth/login_throttle.h"

#include <algorithm>

namespace zephro::auth {

namespace {

// Stale entries are scanned for only at this size, so the usual failure path is a single lookup.
constexpr std::size_t entries_before_pruning = 50000;

// Rounds up and never reports less than 1 s: 1.2 s remaining becomes 2 s, and 300 ms becomes 1 s.
std::chrono::seconds ceil_seconds(LoginThrottle::Clock::duration wait) {
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(wait));
}

}  // namespace

// Called with mutex_ held. An entry whose last failure is older than forget_after is erased and
// imposes no wait.
std::optional<std::chrono::seconds> LoginThrottle::wait_for(FailureMap& map, const std::string& key,
                                                            Clock::time_point now) {
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    if (now - it->second.last > limits_.forget_after) {
        map.erase(it);
        return std::nullopt;
    }
    if (now < it->second.next_allowed) return ceil_seconds(it->second.next_allowed - now);
    return std::nullopt;
}

std::optional<std::chrono::seconds> LoginThrottle::begin(const std::string& address,
                                                         const std::string& account,
                                                         Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto account_wait = wait_for(accounts_, account, now);
    const auto address_wait = wait_for(addresses_, address, now);
    // Reports the longer of the two waits. No in-flight slot is taken in this case, so finish()
    // must not follow.
    if (account_wait || address_wait) {
        return std::max(account_wait.value_or(std::chrono::seconds(0)),
                        address_wait.value_or(std::chrono::seconds(0)));
    }
    // operator[] creates the address's count at 0 on first use.
    int& running = in_flight_[address];
    // A full address gets a fixed 1 s retry hint rather than a failure delay.
    if (running >= limits_.max_in_flight_per_address) return std::chrono::seconds(1);
    ++running;
    return std::nullopt;
}

std::optional<std::chrono::seconds> LoginThrottle::address_wait(const std::string& address,
                                                                Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (auto wait = wait_for(addresses_, address, now)) return wait;
    const auto running = in_flight_.find(address);
    if (running != in_flight_.end() && running->second >= limits_.max_in_flight_per_address) {
        return std::chrono::seconds(1);
    }
    return std::nullopt;
}

void LoginThrottle::finish(const std::string& address, const std::string& account,
                           LoginOutcome outcome, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // The entry is erased when it reaches zero, so in_flight_ holds only addresses with checks
    // running.
    if (const auto it = in_flight_.find(address); it != in_flight_.end() && --it->second <= 0) {
        in_flight_.erase(it);
    }
    // not_checked only releases the slot and records nothing.
    if (outcome == LoginOutcome::not_checked) return;
    // Only the account's record is cleared. The address keeps its failures.
    if (outcome == LoginOutcome::succeeded) {
        accounts_.erase(account);
        return;
    }
    count_failure(accounts_, account, limits_.free_account_failures, now);
    count_failure(addresses_, address, limits_.free_address_failures, now);
}

void LoginThrottle::count_failure(FailureMap& map, const std::string& key, int free_failures,
                                  Clock::time_point now) {
    if (map.size() >= entries_before_pruning) prune(map, now);
    Failures& failures = map[key];
    // A record whose last failure has expired starts over from zero.
    if (now - failures.last > limits_.forget_after) failures = Failures{};
    ++failures.count;
    failures.last = now;
    const int over = failures.count - free_failures;
    if (over <= 0) return;
    // With 5 free failures, the 6th failure gives over = 1 and a 1 s wait, the 7th 2 s, and the
    // 8th 4 s. The shift stops at 2^20 so large counts cannot overflow, and max_delay (15 min by
    // default) bounds the result.
    const auto delay = std::min<std::chrono::seconds>(
        limits_.max_delay, std::chrono::seconds(1LL << std::min(over - 1, 20)));
    failures.next_allowed = now + delay;
}

void LoginThrottle::prune(FailureMap& map, Clock::time_point now) {
    std::erase_if(
        map, [&](const auto& entry) { return now - entry.second.last > limits_.forget_after; });
}

}  // namespace zephro::auth
