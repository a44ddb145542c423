#include "app/main_window.h"

#include <QCloseEvent>
#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWidget>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include "app/host_page.h"
#include "core/app_state.h"

namespace zephro {

namespace {

// The interface's loading screen is black: the window shows the same until the page draws.
const QColor kLoadingBackground(Qt::black);

}  // namespace

MainWindow::MainWindow(zephro_lib::AppState& state) : state_(state) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Zephro"));
    resize(1280, 800);
    setMinimumSize(900, 600);
    // Stands where the web view will be. The view draws through a texture, like this widget:
    // had the window been created without such a child, adding the view would make Qt create
    // the already visible window anew.
    auto* placeholder = new QQuickWidget(this);
    placeholder->setClearColor(kLoadingBackground);
    setCentralWidget(placeholder);
}

void MainWindow::showAndWaitUntilExposed(std::chrono::milliseconds limit) {
    show();
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer check;
    check.callOnTimeout(&loop, [&] {
        if (windowHandle()->isExposed() || waited.elapsed() >= limit.count()) loop.quit();
    });
    check.start(std::chrono::milliseconds(10));
    loop.exec();
}

HostPage& MainWindow::attachPage(QWebEngineProfile* profile) {
    auto* view = new QWebEngineView(this);
    page_ = new HostPage(profile, view);
    page_->setBackgroundColor(kLoadingBackground);
    view->setPage(page_);
    setCentralWidget(view);  // the placeholder goes
    return *page_;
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
