/*
 * Checks TrayDoubleClick with a table of cases. Each case is a run of tray pointer events, with
 * times relative to one start instant, and the case compares event by event whether completes()
 * reports a finished double click. A fresh detector with a 400 ms limit is made for each case, so
 * no state carries over between cases. The cases show four rules: a gap of exactly 400 ms still
 * pairs and 401 ms does not, a completed pair starts counting again from nothing, a DoubleClick
 * event after an Activation completes the pair, and a ContextMenu or MiddleClick between clicks
 * breaks the pair.
 */
#include "core/tray_activation.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Event = zephro_lib::TrayPointerEvent;

TEST(TrayDoubleClick, ShowsTheWindowOnADoubleClickWhicheverWayTheTrayReportsIt) {
    const struct {
        const char* description;
        std::vector<std::pair<Event, std::chrono::milliseconds>> events;  // with their times
        std::vector<bool> shows;
    } cases[] = {
        {"single click", {{Event::Activation, 0ms}}, {false}},
        {"XEmbed or Windows double click",
         {{Event::Activation, 0ms}, {Event::DoubleClick, 150ms}},
         {false, true}},
        {"Windows' trailing activation starts a new pair",
         {{Event::Activation, 0ms}, {Event::DoubleClick, 150ms}, {Event::Activation, 200ms}},
         {false, true, false}},
        {"two activations in time (StatusNotifierItem)",
         {{Event::Activation, 0ms}, {Event::Activation, 400ms}},
         {false, true}},
        {"two activations too far apart",
         {{Event::Activation, 0ms}, {Event::Activation, 401ms}, {Event::Activation, 700ms}},
         {false, false, true}},
        {"a third quick activation is a new first click",
         {{Event::Activation, 0ms}, {Event::Activation, 100ms}, {Event::Activation, 200ms}},
         {false, true, false}},
        {"a menu or middle click in between breaks the pair",
         {{Event::Activation, 0ms},
          {Event::ContextMenu, 50ms},
          {Event::Activation, 100ms},
          {Event::MiddleClick, 150ms},
          {Event::MiddleClick, 200ms}},
         {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // A new detector for each case, so an unfinished first click from the previous case cannot
        // pair with this case's first event.
        zephro_lib::TrayDoubleClick doubleClick(400ms);
        // Every event time is this one reading plus a fixed offset, so the result never depends on
        // how long the test itself takes to run.
        const auto start = zephro_lib::TrayDoubleClick::Clock::now();
        std::vector<bool> shows;
        for (const auto& [event, at] : c.events) {
            shows.push_back(doubleClick.completes(event, start + at));
        }
        // On a mismatch, the case description is printed next to both vectors of results.
        EXPECT_EQ(shows, c.shows) << c.description;
    }
}

}  // namespace
