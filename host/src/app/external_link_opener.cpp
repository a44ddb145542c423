/*
 * Opens a URL externally only if it parses in strict mode and passes the shared allow-list check,
 * and reports a refusal separately from the desktop service failing to open it.
 */
#include "app/external_link_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/external_links.h"

namespace zephro {

LinkOpening openExternalLink(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !zephro_lib::isExternalLinkAllowed(url.toStdString())) {
        return LinkOpening::Refused;
    }
    return QDesktopServices::openUrl(parsed) ? LinkOpening::Opened : LinkOpening::Failed;
}

}  // namespace zephro
