#pragma once

#include "common/rate_limiter.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

namespace zephro::http {

// Slows down a peer address whose requests keep being refused at the HTTP layer (an oversized
// body, a malformed request). Up to `allowance` refusals are free and the allowance refills at
// one per `spacing`; past it, that address's new connections are read one at a time, `spacing`
// apart, so a flood of refused requests costs the I/O thread little and its sender mostly
// waits. Connections that would wait longer than `max_hold` are closed at once. Other addresses
// and connections already open are not affected. The slots are the I/O thread's own.
class RefusalBackoff {
public:
    using Clock = RateLimiter::Clock;

    RefusalBackoff(std::size_t allowance, Clock::duration spacing, Clock::duration max_hold);

    // A request from the address was refused.
    void refused(const std::string& address, Clock::time_point now);

    // When a new connection from the address may be read: `now` while the address is within
    // its allowance, a later slot while it is over it, nothing when it should be closed.
    std::optional<Clock::time_point> admit(const std::string& address, Clock::time_point now);

private:
    RateLimiter refusals_;
    Clock::duration spacing_;
    Clock::duration max_hold_;
    std::unordered_map<std::string, Clock::time_point> next_slot_;
};

}  // namespace zephro::http
