#pragma once

#include <QMainWindow>

#include <chrono>

class QWebEngineProfile;

namespace zephro_lib {
class AppState;
}

namespace zephro {

class HostPage;

// The one window, "main": a web view over its whole area. Its close button hides it or ends the
// process, as the interface's close preference says. It can go on screen before its page
// exists, so that it appears while the web engine is still starting.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(zephro_lib::AppState& state);

    // Shows the window and lets the window system put it on screen, for at most `limit`,
    // before the caller goes on with work that blocks the event loop.
    void showAndWaitUntilExposed(std::chrono::milliseconds limit);

    // Creates the web view and its page on `profile`; called once, before the page is used.
    HostPage& attachPage(QWebEngineProfile* profile);

    HostPage& page() const { return *page_; }

    // Shows, restores and focuses the window; each step is tried even if one before failed.
    void bringToFront();

signals:
    // The close button hid the window instead of closing it.
    void hiddenOnClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    zephro_lib::AppState& state_;
    HostPage* page_ = nullptr;
};

}  // namespace zephro
