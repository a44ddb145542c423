/*
 * Builds the tray icon and its two-action menu, turning the menu's actions into openRequested and
 * quitRequested signals. Pointer activations are translated into TrayPointerEvent values and fed,
 * with the current steady-clock time, to a TrayDoubleClick tracker. openRequested fires from the
 * icon only when that tracker reports a completed double click.
 */
#include "app/tray_icon.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QStyleHints>
#include <QSystemTrayIcon>

#include <chrono>
#include <iostream>

namespace zephro {

namespace {

std::optional<zephro_lib::TrayPointerEvent> pointerEvent(QSystemTrayIcon::ActivationReason reason) {
    using zephro_lib::TrayPointerEvent;
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return TrayPointerEvent::Activation;
        case QSystemTrayIcon::DoubleClick:
            return TrayPointerEvent::DoubleClick;
        case QSystemTrayIcon::MiddleClick:
            return TrayPointerEvent::MiddleClick;
        case QSystemTrayIcon::Context:
            return TrayPointerEvent::ContextMenu;
        // Unknown activations map to nothing, so they never reach the double-click tracker.
        case QSystemTrayIcon::Unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace

TrayIcon::TrayIcon(const QIcon& icon)
    : menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>(icon)),
      doubleClick_(
          std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
    QAction* open = menu_->addAction(QStringLiteral("Открыть Zephro"));
    open->setObjectName(QStringLiteral("open"));
    connect(open, &QAction::triggered, this, &TrayIcon::openRequested);
    QAction* quit = menu_->addAction(QStringLiteral("Выход"));
    quit->setObjectName(QStringLiteral("quit"));
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);

    icon_->setToolTip(QStringLiteral("Zephro"));
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                const auto event = pointerEvent(reason);
                // The steady clock is used so that changes to the wall clock cannot merge or split
                // clicks.
                if (event && doubleClick_.completes(*event, std::chrono::steady_clock::now())) {
                    emit openRequested();
                }
            });
    icon_->show();
}

TrayIcon::~TrayIcon() = default;

std::unique_ptr<TrayIcon> createTrayIcon() {
    const QIcon icon = QApplication::windowIcon();
    // A null window icon means no tray at all, and this is checked before tray availability is.
    if (icon.isNull()) return nullptr;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::cerr << "[tray] no system tray is available\n";
    }
    return std::make_unique<TrayIcon>(icon);
}

}  // namespace zephro
