#include <QCoreApplication>
#include <QStandardPaths>

#include "platform/linux/application_icon.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/desktop_integration.h"
#include "platform/linux/private_file.h"
#include "platform/linux/text_file.h"
#include "platform/url_protocol.h"

namespace zephro::platform {

namespace linux_backend {

namespace {

// Group of mimeapps.list whose keys are MIME types and whose values name the default application
// entries.
constexpr std::string_view kDefaultApplications = "Default Applications";

}  // namespace

// The freedesktop.org way: an application entry that handles x-scheme-handler/zephro, made the
// user's default handler for it in mimeapps.list.
void registerUrlHandler(const UrlHandlerPlaces& places) {
    const QString entryPath =
        places.dataHome + "/applications/" + QString::fromUtf8(kDesktopFileName);
    const std::string entry = urlHandlerDesktopEntry(
        places.executable.toStdString(),
        places.icon ? std::optional<std::string_view>(*places.icon) : std::nullopt);
    // A missing file reads as nullopt, which never equals the entry, so the entry is created; an
    // identical file is left untouched.
    if (readFile(entryPath.toStdString()) != entry) replaceTextFile(entryPath, entry);

    const QString mimeApps = places.configHome + "/mimeapps.list";
    // A missing mimeapps.list is taken as empty text, so withKeyFileValue adds both the group and
    // the key to it.
    const std::string associations = readFile(mimeApps.toStdString()).value_or("");
    if (keyFileValue(associations, kDefaultApplications, kUrlSchemeMimeType) != kDesktopFileName) {
        replaceTextFile(mimeApps, withKeyFileValue(associations, kDefaultApplications,
                                                   kUrlSchemeMimeType, kDesktopFileName));
    }
}

}  // namespace linux_backend

void registerUrlProtocol() {
    const QString executable = QCoreApplication::applicationFilePath();
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without any one of the three places there is nothing to launch or nowhere to write, so
    // registration is skipped without a report.
    if (executable.isEmpty() || dataHome.isEmpty() || configHome.isEmpty()) return;
    linux_backend::registerUrlHandler(
        {executable, linux_backend::installedApplicationIcon(), dataHome, configHome});
}

}  // namespace zephro::platform
