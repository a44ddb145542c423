#pragma once

#include <QWebEnginePage>

namespace zephro {

// The main window's page: it stays on the embedded origin, and link clicks that would leave it
// open in the system's default handler instead.
class HostPage final : public QWebEnginePage {
    Q_OBJECT

public:
    HostPage(QWebEngineProfile* profile, QObject* parent);

    // Lets the embedded interface use the microphone and the camera without a prompt; every
    // other permission request keeps the web view's own handling.
    void grantMediaCaptureToApp();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

}  // namespace zephro
