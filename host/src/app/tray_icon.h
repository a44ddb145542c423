#pragma once

#include <QObject>

#include <memory>

#include "core/tray_activation.h"

class QMenu;
class QSystemTrayIcon;

namespace zephro {

// The notification-area icon: the way back to a window hidden by its close button, and the one
// place to quit whatever the close preference. The menu ("Открыть Zephro", "Выход") opens on the
// secondary button; a double click shows the window, a single click does nothing.
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(const QIcon& icon);
    ~TrayIcon() override;

signals:
    void openRequested();
    void quitRequested();

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;  // after the menu, so it goes first
    zephro_lib::TrayDoubleClick doubleClick_;
};

// The setup step: the tray icon with the application's window icon, or none when the
// application has none. When no tray is there to show it, one "[tray]" line goes to standard
// error; the icon still docks should a tray appear later.
std::unique_ptr<TrayIcon> createTrayIcon();

}  // namespace zephro
