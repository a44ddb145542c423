#pragma once

#include <QMainWindow>

class QWebEngineProfile;
class QWebEngineView;

namespace zephro_lib {
class AppState;
}

namespace zephro {

class HostPage;

// The one window, "main": a web view over its whole area. Its close button hides it or ends the
// process, as the interface's close preference says.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(zephro_lib::AppState& state, QWebEngineProfile* profile);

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
    QWebEngineView* view_;
    HostPage* page_;
};

}  // namespace zephro
