#include "app/host_page.h"

#include <QWebEngineSettings>

#include "app/external_link_opener.h"
#include "app/web_engine_setup.h"

namespace zephro {

HostPage::HostPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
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
    if (type == NavigationTypeLinkClicked) {
        openExternalLink(url.toString(QUrl::FullyEncoded));
    }
    return false;
}

}  // namespace zephro
