/*
 * Rewrites a whole text file through QSaveFile, which writes a temporary and renames it over the
 * target only on commit, after creating the target's folder.
 */
#include "platform/linux/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace zephro::platform::linux_backend {

bool replaceTextFile(const QString& path, std::string_view contents) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const auto size = static_cast<qint64>(contents.size());
    // On a short write commit is skipped, so the temporary is discarded and the old file stays.
    return file.write(contents.data(), size) == size && file.commit();
}

}  // namespace zephro::platform::linux_backend
