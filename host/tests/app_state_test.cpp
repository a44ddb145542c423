/*
 * Checks AppState's close behavior and its one-shot startup invite. Close behavior accepts only
 * the exact lowercase words and leaves the value unchanged on any other input. The invite given to
 * the constructor is returned by the first take and then gone, also when several threads take at
 * once.
 */
#include "core/app_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using zephro_lib::AppState;
using zephro_lib::CloseBehavior;

TEST(AppState, CloseBehaviorStartsAsTray) {
    EXPECT_EQ(AppState(std::nullopt).closeBehavior(), CloseBehavior::Tray);
}

TEST(AppState, CloseBehaviorAcceptsOnlyTrayAndExit) {
    AppState state(std::nullopt);
    EXPECT_TRUE(state.setCloseBehavior("exit"));
    EXPECT_EQ(state.closeBehavior(), CloseBehavior::Exit);

    // Case, padding, unknown words and the empty string are all refused, and each refusal leaves
    // Exit in place.
    for (const char* ignored : {"Tray", "minimize", " tray", "exit ", "EXIT", ""}) {
        EXPECT_FALSE(state.setCloseBehavior(ignored)) << ignored;
        EXPECT_EQ(state.closeBehavior(), CloseBehavior::Exit) << ignored;
    }

    EXPECT_TRUE(state.setCloseBehavior("tray"));
    EXPECT_EQ(state.closeBehavior(), CloseBehavior::Tray);
}

TEST(AppState, StartupInviteIsHandedOutOnce) {
    AppState state(std::string("abc"));
    EXPECT_EQ(state.takeStartupInvite(), "abc");
    EXPECT_EQ(state.takeStartupInvite(), std::nullopt);
}

TEST(AppState, ConcurrentTakersGetTheInviteExactlyOnce) {
    AppState state(std::string("abc"));
    std::atomic<int> handedOut = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Each thread also sets the close behavior, so takes race with setter calls on the same
        // object.
        threads.emplace_back([&, i] {
            state.setCloseBehavior(i % 2 ? "exit" : "tray");
            if (state.takeStartupInvite()) ++handedOut;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(handedOut, 1);
}

}  // namespace
