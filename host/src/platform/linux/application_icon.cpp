/*
 * Looks for zephro-icon.png in the running executable's folder through Qt and returns its absolute
 * path only when that is a file.
 */
#include "platform/linux/application_icon.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zephro::platform::linux_backend {

std::optional<std::string> installedApplicationIcon() {
    const QString directory = QCoreApplication::applicationDirPath();
    if (directory.isEmpty()) return std::nullopt;
    const QFileInfo icon(directory + QStringLiteral("/zephro-icon.png"));
    if (!icon.isFile()) return std::nullopt;
    return icon.absoluteFilePath().toStdString();
}

}  // namespace zephro::platform::linux_backend
