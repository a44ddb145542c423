#include "http/refusal_backoff.h"

#include <algorithm>

namespace zephro::http {

namespace {

// Addresses back within their allowance are forgotten once this many are remembered.
constexpr std::size_t peers_before_pruning = 10000;

}  // namespace

RefusalBackoff::Peer& RefusalBackoff::peer(const std::string& address, Clock::time_point now) {
    if (peers_.size() >= peers_before_pruning) forget_settled(now);
    auto [it, added] = peers_.try_emplace(address, Peer{allowance_, now, now});
    Peer& peer = it->second;
    const double regained =
        std::chrono::duration<double>(now - peer.updated) / std::chrono::duration<double>(spacing_);
    peer.allowance = std::min(allowance_, peer.allowance + regained);
    peer.updated = now;
    return peer;
}

void RefusalBackoff::refused(const std::string& address, Clock::time_point now) {
    Peer& refused_peer = peer(address, now);
    refused_peer.allowance = std::max(0.0, refused_peer.allowance - 1.0);
}

std::optional<RefusalBackoff::Clock::time_point> RefusalBackoff::admit(const std::string& address,
                                                                       Clock::time_point now) {
    const auto known = peers_.find(address);
    if (known == peers_.end()) return now;
    Peer& admitted = peer(address, now);
    if (admitted.allowance >= 1.0) return now;
    const Clock::time_point slot = std::max(now, admitted.next_slot) + spacing_;
    if (slot - now > max_hold_) return std::nullopt;
    admitted.next_slot = slot;
    return slot;
}

void RefusalBackoff::forget_settled(Clock::time_point now) {
    std::erase_if(peers_, [&](const auto& entry) {
        const Peer& p = entry.second;
        const double regained = std::chrono::duration<double>(now - p.updated) /
                                std::chrono::duration<double>(spacing_);
        return p.next_slot <= now && p.allowance + regained >= allowance_;
    });
}

}  // namespace zephro::http
