/*
 * Keeps the close behaviour and the one-time startup invite, each behind its own mutex.
 */
#include "core/app_state.h"

#include <utility>

namespace zephro_lib {

AppState::AppState(std::optional<std::string> startupInvite)
    : startupInvite_(std::move(startupInvite)) {}

CloseBehavior AppState::closeBehavior() const {
    std::lock_guard lock(closeBehaviorMutex_);
    return closeBehavior_;
}

// Unknown text returns false before any lock is taken.
bool AppState::setCloseBehavior(std::string_view value) {
    CloseBehavior behavior;
    if (value == "tray") {
        behavior = CloseBehavior::Tray;
    } else if (value == "exit") {
        behavior = CloseBehavior::Exit;
    } else {
        return false;
    }
    std::lock_guard lock(closeBehaviorMutex_);
    closeBehavior_ = behavior;
    return true;
}

std::optional<std::string> AppState::takeStartupInvite() {
    std::lock_guard lock(inviteMutex_);
    // exchange moves the invite out and leaves nullopt in one locked step, so two concurrent
    // callers cannot both receive it.
    return std::exchange(startupInvite_, std::nullopt);
}

}  // namespace zephro_lib
