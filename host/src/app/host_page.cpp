/*
 * Customises the main page. It lets media play without a user gesture and reloads the interface
 * after the render process ends abnormally. It grants media capture on request, but only to the
 * app origin. It keeps main-frame navigation on the app origin, handing clicked links that lead
 * elsewhere to the external link opener.
 */
#include "app/host_page.h"

#include <QTimer>
#include <QWebEngineSettings>

#include <chrono>
#include <iostream>

#include "app/external_link_opener.h"
#include "app/web_engine_setup.h"

namespace zephro {

namespace {

// Spaces out reloads should the page keep crashing.
constexpr std::chrono::milliseconds kReloadDelay{500};

}  // namespace

HostPage::HostPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

    // A crashed or killed page process would leave the window blank for good.
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int exitCode) {
                // A normal end is left alone; only crashes and kills trigger the reload.
                if (status == NormalTerminationStatus) return;
                std::cerr << "zephro: the page's process ended unexpectedly (code " << exitCode
                          << "); reloading the interface\n";
                // The timer uses the page as its context, so a reload still pending when the page
                // is destroyed never runs.
                QTimer::singleShot(kReloadDelay, this, [this] { triggerAction(Reload); });
            });
}

void HostPage::grantMediaCaptureToApp() {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                const bool mediaCapture = feature == MediaAudioCapture ||
                                          feature == MediaVideoCapture ||
                                          feature == MediaAudioVideoCapture;
                if (mediaCapture && isAppOrigin(origin)) {
                    setFeaturePermission(origin, feature, PermissionGrantedByUser);
                }
            });
}

bool HostPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame || isAppOrigin(url)) {
        return true;  // frames are bounded by the content security policy
    }
    // Only link clicks are handed on, and the opener's result is ignored. Any other navigation
    // type leaving the app is blocked without opening anything.
    if (type == NavigationTypeLinkClicked) {
        openExternalLink(url.toString(QUrl::FullyEncoded));
    }
    return false;
}

}  // namespace zephro
