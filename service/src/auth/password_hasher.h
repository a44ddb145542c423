#pragma once

#include "config/options.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace boost::asio {
class thread_pool;
}

namespace zephro::auth {

// Argon2id hashing on its own small pool, bounded both in how many hashes run at once and
// in how many may wait, so that a burst of sign-ins cannot stall anything else.
class PasswordHasher {
public:
    PasswordHasher(PasswordHashCost cost, std::size_t threads, std::size_t max_waiting);
    ~PasswordHasher();
    PasswordHasher(const PasswordHasher&) = delete;
    PasswordHasher& operator=(const PasswordHasher&) = delete;

    // Each returns false when too many hashes are waiting; `done` runs on a hashing thread.
    bool hash(std::string password, std::function<void(std::optional<std::string>)> done);
    // An empty stored hash verifies against a dummy hash, so an unknown e-mail costs the
    // same time as a wrong password.
    bool verify(std::string stored_hash, std::string password, std::function<void(bool)> done);

    void stop();

private:
    bool enqueue(std::function<void()> work);

    unsigned long long opslimit_;
    std::size_t memlimit_;
    std::string dummy_hash_;
    std::size_t max_waiting_;
    std::atomic<std::size_t> waiting_{0};
    std::unique_ptr<boost::asio::thread_pool> pool_;
};

}  // namespace zephro::auth
