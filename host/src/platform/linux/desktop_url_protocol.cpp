#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>
#include <string>

#include "platform/linux/application_icon.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/private_file.h"
#include "platform/linux/text_file.h"
#include "platform/url_protocol.h"

namespace zephro::platform {

using namespace linux_backend;

namespace {

constexpr std::string_view kDefaultApplications = "Default Applications";

// Writes only when the text changes, so a start with nothing new touches no file.
void keepFileText(const QString& path, const std::string& text) {
    if (readFile(path.toStdString()) != text) replaceTextFile(path, text);
}

}  // namespace

// The freedesktop.org way: an application entry that handles x-scheme-handler/zephro, made the
// user's default handler for it in mimeapps.list.
void registerUrlProtocol() {
    const QString executable = QCoreApplication::applicationFilePath();
    if (executable.isEmpty()) return;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dataHome.isEmpty() || configHome.isEmpty()) return;

    const std::optional<std::string> icon = installedApplicationIcon();
    const std::string entry = urlHandlerDesktopEntry(
        executable.toStdString(), icon ? std::optional<std::string_view>(*icon) : std::nullopt);
    keepFileText(dataHome + "/applications/" + QString::fromUtf8(kDesktopFileName), entry);

    const QString mimeApps = configHome + "/mimeapps.list";
    const std::string associations = readFile(mimeApps.toStdString()).value_or("");
    if (keyFileValue(associations, kDefaultApplications, kUrlSchemeMimeType) != kDesktopFileName) {
        replaceTextFile(mimeApps, withKeyFileValue(associations, kDefaultApplications,
                                                   kUrlSchemeMimeType, kDesktopFileName));
    }
}

}  // namespace zephro::platform
