#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zephro {

// A token bucket per key (an address, a user): up to `burst` actions at once, refilled at
// `per_second`. Safe to use from any thread.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double burst, double per_second) : burst_(burst), per_second_(per_second) {}

    // Takes one action's token for the key: none when it may go ahead, otherwise how long
    // until the next token.
    std::optional<std::chrono::milliseconds> take(const std::string& key,
                                                  Clock::time_point now = Clock::now());

    // Whether the key has a token now, without taking it.
    bool has_token(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    void forget_full_buckets(Clock::time_point now);

    double burst_;
    double per_second_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace zephro
