/*
 * Runs libsodium crypto_pwhash hashing and verification on its own worker threads, fed by two
 * bounded queues, so slow password work stays off callers' threads. hash() and verify() enqueue a
 * closure and return false when the lane is full or the hasher is stopping; otherwise done is
 * called later on a worker thread. Workers take from the accounts lane before the other lane, and
 * stop() lets them finish everything queued before they exit.
 */
#include "auth/password_hasher.h"

#include <sodium.h>

namespace zephro::auth {

namespace {

std::optional<std::string> hash_with(const std::string& password, unsigned long long opslimit,
                                     std::size_t memlimit) {
    // crypto_pwhash_STRBYTES fits the encoded hash and its terminating NUL, which the string
    // constructor stops at.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), opslimit, memlimit) != 0) {
        return std::nullopt;  // out of memory
    }
    return std::string(out);
}

void wipe(std::string& secret) { sodium_memzero(secret.data(), secret.size()); }

}  // namespace

PasswordHasher::PasswordHasher(PasswordHashCost cost, std::size_t threads,
                               std::size_t max_waiting_per_lane)
    : opslimit_(cost == PasswordHashCost::test ? crypto_pwhash_OPSLIMIT_MIN
                                               : crypto_pwhash_OPSLIMIT_INTERACTIVE),
      memlimit_(cost == PasswordHashCost::test ? crypto_pwhash_MEMLIMIT_MIN
                                               : crypto_pwhash_MEMLIMIT_INTERACTIVE),
      max_waiting_(max_waiting_per_lane) {
    // Computed once at construction. verify() checks against it when the stored hash is empty, so
    // a missing account still costs a full check. It stays empty if hashing fails.
    dummy_hash_ = hash_with("zephro-dummy-password", opslimit_, memlimit_).value_or("");
    // Workers start here, so work can be enqueued as soon as construction returns.
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

PasswordHasher::~PasswordHasher() { stop(); }

void PasswordHasher::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

// Finishes what is queued before stopping, as callers wait for their replies.
void PasswordHasher::run() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] {
                return stopping_ || !accounts_queue_.empty() || !other_queue_.empty();
            });
            // The accounts lane is always drained first. The other lane is served only while
            // accounts is empty.
            auto& queue = !accounts_queue_.empty() ? accounts_queue_ : other_queue_;
            // Reached only when stopping_ is set and both queues are empty, so queued work
            // finishes before a worker exits.
            if (queue.empty()) return;  // stopping, nothing left
            work = std::move(queue.front());
            queue.pop_front();
        }
        work();
    }
}

bool PasswordHasher::enqueue(HashLane lane, std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        auto& queue = lane == HashLane::accounts ? accounts_queue_ : other_queue_;
        // On false the work is dropped and done will never run, so the caller must reply itself.
        if (stopping_ || queue.size() >= max_waiting_) return false;
        queue.push_back(std::move(work));
    }
    wake_.notify_one();
    return true;
}

bool PasswordHasher::hash(std::string password,
                          std::function<void(std::optional<std::string>)> done) {
    // New hashes always use the other lane.
    return enqueue(HashLane::other,
                   [this, password = std::move(password), done = std::move(done)]() mutable {
                       auto result = hash_with(password, opslimit_, memlimit_);
                       // The closure's copy of the password is zeroed once hashing is done.
                       wipe(password);
                       done(std::move(result));
                   });
}

bool PasswordHasher::verify(std::string stored_hash, std::string password, HashLane lane,
                            std::function<void(bool)> done) {
    return enqueue(lane, [this, stored_hash = std::move(stored_hash),
                          password = std::move(password), done = std::move(done)]() mutable {
        const std::string& against = stored_hash.empty() ? dummy_hash_ : stored_hash;
        const bool matches =
            crypto_pwhash_str_verify(against.c_str(), password.data(), password.size()) == 0;
        wipe(password);
        // An empty stored hash always gives false, even if the password matched the dummy hash.
        done(matches && !stored_hash.empty());
    });
}

}  // namespace zephro::auth
