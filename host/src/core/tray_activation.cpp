/*
 * Turns tray pointer events into double clicks, keeping the time of one unpaired activation
 * between calls so that a second activation within the interval completes the pair.
 */
#include "core/tray_activation.h"

namespace zephro_lib {

bool TrayDoubleClick::completes(TrayPointerEvent event, Clock::time_point at) {
    switch (event) {
        case TrayPointerEvent::DoubleClick:
            pendingActivation_.reset();
            return true;
        case TrayPointerEvent::Activation:
            if (pendingActivation_ && at - *pendingActivation_ <= interval_) {
                pendingActivation_.reset();
                return true;
            }
            pendingActivation_ = at;
            return false;
        case TrayPointerEvent::MiddleClick:
        case TrayPointerEvent::ContextMenu:
            pendingActivation_.reset();
            return false;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

}  // namespace zephro_lib
