/*
 * Keeps one token bucket per key in a map guarded by a mutex, and refills it only when the bucket
 * is read. A bucket holds its token count and the time it was last updated, and each read adds the
 * elapsed seconds times per_second, capped at burst. take adds a full bucket for a new key, then
 * spends a token or reports how long to wait. has_token only looks. Once the map holds 50000
 * buckets, take first drops those that would be full by now.
 */
#include "common/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace zephro {

namespace {

// Buckets are dropped once full again (nothing to remember) when this many are kept.
constexpr std::size_t buckets_before_pruning = 50000;

}  // namespace

std::optional<std::chrono::milliseconds> RateLimiter::take(const std::string& key,
                                                           Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= buckets_before_pruning) forget_full_buckets(now);
    // A new key starts with burst tokens, so its first burst actions pass at once.
    auto [it, added] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& bucket = it->second;
    const std::chrono::duration<double> elapsed = now - bucket.updated;
    bucket.tokens = std::min(burst_, bucket.tokens + elapsed.count() * per_second_);
    bucket.updated = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return std::nullopt;
    }
    // For example, 0.2 tokens left at 0.5 per second gives (1 − 0.2) / 0.5 = 1.6 s, returned as
    // 1600 ms; ceil keeps the reported wait from being too short.
    const double wait_seconds = (1.0 - bucket.tokens) / per_second_;
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(wait_seconds * 1000)));
}

bool RateLimiter::has_token(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto it = buckets_.find(key);
    // An unknown key stands for a full bucket, so it has a token.
    if (it == buckets_.end()) return true;
    const std::chrono::duration<double> elapsed = now - it->second.updated;
    return it->second.tokens + elapsed.count() * per_second_ >= 1.0;
}

void RateLimiter::forget_full_buckets(Clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& entry) {
        const std::chrono::duration<double> elapsed = now - entry.second.updated;
        // A bucket that would be full now behaves exactly like a fresh one, so forgetting it
        // changes no later answer.
        return entry.second.tokens + elapsed.count() * per_second_ >= burst_;
    });
}

}  // namespace zephro
