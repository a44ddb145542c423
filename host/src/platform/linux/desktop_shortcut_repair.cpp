#include <QStandardPaths>

#include "platform/desktop_shortcut.h"
#include "platform/linux/application_icon.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/desktop_integration.h"
#include "platform/linux/private_file.h"
#include "platform/linux/text_file.h"

namespace zephro::platform {

bool linux_backend::repairShortcutIcon(const QString& shortcut,
                                       const std::optional<std::string>& icon) {
    if (!icon) return false;
    const auto entry = readFile(shortcut.toStdString());
    if (!entry) return true;  // no shortcut: nothing to repair
    if (keyFileValue(*entry, kDesktopEntryGroup, "Icon") == *icon) return true;
    return replaceTextFile(shortcut, withKeyFileValue(*entry, kDesktopEntryGroup, "Icon", *icon));
}

// The shortcut is the launcher "zephro.desktop" in the user's desktop folder, as the user's
// folder settings name it.
bool repairDesktopShortcutIcon() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return linux_backend::repairShortcutIcon(
        desktop + "/" + QString::fromUtf8(linux_backend::kDesktopFileName),
        linux_backend::installedApplicationIcon());
}

}  // namespace zephro::platform
