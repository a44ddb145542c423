#include "app/main_window.h"

#include <QCloseEvent>
#include <QWebEngineView>

#include "app/host_page.h"
#include "core/app_state.h"

namespace zephro {

MainWindow::MainWindow(zephro_lib::AppState& state, QWebEngineProfile* profile)
    : state_(state), view_(new QWebEngineView(this)), page_(new HostPage(profile, view_)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Zephro"));
    resize(1280, 800);
    setMinimumSize(900, 600);
    view_->setPage(page_);
    setCentralWidget(view_);
}

void MainWindow::bringToFront() {
    show();
    if (isMinimized()) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (state_.closeBehavior() == zephro_lib::CloseBehavior::Exit) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
    emit hiddenOnClose();
}

}  // namespace zephro
