#pragma once

#include "config/options.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zephro::auth {

// Which queue a hash waits in. Sign-ins to existing accounts have their own queue, taken
// first, so that a flood of registrations or of sign-ins to unknown addresses cannot take
// every slot from the users who have an account.
enum class HashLane { accounts, other };

// Argon2id hashing on its own small pool, bounded both in how many hashes run at once and
// in how many may wait in each lane, so that a burst of sign-ins cannot stall anything else.
class PasswordHasher {
public:
    PasswordHasher(PasswordHashCost cost, std::size_t threads, std::size_t max_waiting_per_lane);
    ~PasswordHasher();
    PasswordHasher(const PasswordHasher&) = delete;
    PasswordHasher& operator=(const PasswordHasher&) = delete;

    // Each returns false when its lane is full; `done` runs on a hashing thread.
    bool hash(std::string password, std::function<void(std::optional<std::string>)> done);
    // An empty stored hash verifies against a dummy hash, so an unknown e-mail costs the
    // same time as a wrong password.
    bool verify(std::string stored_hash, std::string password, HashLane lane,
                std::function<void(bool)> done);

    void stop();

private:
    bool enqueue(HashLane lane, std::function<void()> work);
    void run();

    unsigned long long opslimit_;
    std::size_t memlimit_;
    std::string dummy_hash_;
    std::size_t max_waiting_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> accounts_queue_;
    std::deque<std::function<void()>> other_queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zephro::auth
