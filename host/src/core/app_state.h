#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zephro_lib {

enum class CloseBehavior { Tray, Exit };

// The host's shared state. Each field has its own mutex, held only to read or replace that one
// value, so no code path ever holds both.
class AppState {
public:
    explicit AppState(std::optional<std::string> startupInvite);

    CloseBehavior closeBehavior() const;

    // Stores "tray" or "exit" (exact text); anything else leaves the current value in force.
    // Returns whether the value was stored.
    bool setCloseBehavior(std::string_view value);

    // Hands the invite out once; later calls get nothing.
    std::optional<std::string> takeStartupInvite();

private:
    mutable std::mutex inviteMutex_;
    std::optional<std::string> startupInvite_;

    mutable std::mutex closeBehaviorMutex_;
    CloseBehavior closeBehavior_ = CloseBehavior::Tray;
};

}  // namespace zephro_lib
