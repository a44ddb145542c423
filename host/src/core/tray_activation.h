#pragma once

#include <chrono>
#include <optional>

namespace zephro_lib {

// What a tray host reports about the icon. XEmbed trays and Windows report double clicks
// themselves; a StatusNotifierItem host reports only an activation per click.
enum class TrayPointerEvent { Activation, DoubleClick, MiddleClick, ContextMenu };

// Tells which tray events mean "show the main window": a double click, or two activations
// within the double-click interval where the tray host reports only activations. A single
// click does nothing visible.
class TrayDoubleClick {
public:
    using Clock = std::chrono::steady_clock;

    explicit TrayDoubleClick(std::chrono::milliseconds interval) : interval_(interval) {}

    // True when this event completes a double click; it then starts a new pair.
    bool completes(TrayPointerEvent event, Clock::time_point at);

private:
    std::chrono::milliseconds interval_;
    std::optional<Clock::time_point> pendingActivation_;
};

}  // namespace zephro_lib
