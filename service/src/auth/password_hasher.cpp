#include "auth/password_hasher.h"

#include <sodium.h>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace zephro::auth {

namespace {

std::optional<std::string> hash_with(const std::string& password, unsigned long long opslimit,
                                     std::size_t memlimit) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), opslimit, memlimit) != 0) {
        return std::nullopt;  // out of memory
    }
    return std::string(out);
}

void wipe(std::string& secret) { sodium_memzero(secret.data(), secret.size()); }

}  // namespace

PasswordHasher::PasswordHasher(PasswordHashCost cost, std::size_t threads, std::size_t max_waiting)
    : opslimit_(cost == PasswordHashCost::test ? crypto_pwhash_OPSLIMIT_MIN
                                               : crypto_pwhash_OPSLIMIT_INTERACTIVE),
      memlimit_(cost == PasswordHashCost::test ? crypto_pwhash_MEMLIMIT_MIN
                                               : crypto_pwhash_MEMLIMIT_INTERACTIVE),
      max_waiting_(max_waiting),
      pool_(std::make_unique<boost::asio::thread_pool>(threads)) {
    dummy_hash_ = hash_with("zephro-dummy-password", opslimit_, memlimit_).value_or("");
}

PasswordHasher::~PasswordHasher() { stop(); }

void PasswordHasher::stop() {
    if (pool_) pool_->join();
}

bool PasswordHasher::enqueue(std::function<void()> work) {
    if (waiting_.fetch_add(1) >= max_waiting_) {
        waiting_.fetch_sub(1);
        return false;
    }
    boost::asio::post(*pool_, [this, work = std::move(work)]() {
        waiting_.fetch_sub(1);
        work();
    });
    return true;
}

bool PasswordHasher::hash(std::string password,
                          std::function<void(std::optional<std::string>)> done) {
    return enqueue([this, password = std::move(password), done = std::move(done)]() mutable {
        auto result = hash_with(password, opslimit_, memlimit_);
        wipe(password);
        done(std::move(result));
    });
}

bool PasswordHasher::verify(std::string stored_hash, std::string password,
                            std::function<void(bool)> done) {
    return enqueue([this, stored_hash = std::move(stored_hash), password = std::move(password),
                    done = std::move(done)]() mutable {
        const std::string& against = stored_hash.empty() ? dummy_hash_ : stored_hash;
        const bool matches =
            crypto_pwhash_str_verify(against.c_str(), password.data(), password.size()) == 0;
        wipe(password);
        done(matches && !stored_hash.empty());
    });
}

}  // namespace zephro::auth
