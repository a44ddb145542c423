#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zephro::auth {

struct LoginThrottleLimits {
    int free_account_failures = 5;   // wrong passwords for one account before delays start
    int free_address_failures = 20;  // failed sign-ins from one address before delays start
    std::chrono::seconds max_delay{15 * 60};
    std::chrono::seconds forget_after{60 * 60};  // failures this old no longer count
    int max_in_flight_per_address = 2;           // password checks running or queued at once
};

enum class LoginOutcome { succeeded, failed, not_checked };

// Slows down password guessing: after a number of failures each further failure of an
// account or an address doubles the wait before the next attempt (1 s, 2 s, 4 s, … up to
// max_delay), and one address may have only a few checks waiting at once. Safe to use from
// any thread.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LoginThrottle(LoginThrottleLimits limits) : limits_(limits) {}

    // Starts an attempt: none when it may go ahead (finish() must follow), otherwise how
    // long the caller must wait.
    std::optional<std::chrono::seconds> begin(const std::string& address,
                                              const std::string& account,
                                              Clock::time_point now = Clock::now());
    // The wait an address must keep before any attempt (its failures or its attempts in
    // flight), without starting one: the cheap check made before reading a request.
    std::optional<std::chrono::seconds> address_wait(const std::string& address,
                                                     Clock::time_point now = Clock::now());
    // Ends an attempt begun, with its outcome.
    void finish(const std::string& address, const std::string& account, LoginOutcome outcome,
                Clock::time_point now = Clock::now());

private:
    struct Failures {
        int count = 0;
        Clock::time_point last{};
        Clock::time_point next_allowed{};
    };
    using FailureMap = std::unordered_map<std::string, Failures>;

    std::optional<std::chrono::seconds> wait_for(FailureMap& map, const std::string& key,
                                                 Clock::time_point now);
    void count_failure(FailureMap& map, const std::string& key, int free_failures,
                       Clock::time_point now);
    void prune(FailureMap& map, Clock::time_point now);

    LoginThrottleLimits limits_;
    std::mutex mutex_;
    FailureMap accounts_;
    FailureMap addresses_;
    std::unordered_map<std::string, int> in_flight_;
};

}  // namespace zephro::auth
