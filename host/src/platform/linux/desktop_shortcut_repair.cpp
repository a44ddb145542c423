#include <QStandardPaths>

#include "platform/desktop_shortcut.h"
#include "platform/linux/application_icon.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/private_file.h"
#include "platform/linux/text_file.h"

namespace zephro::platform {

using namespace linux_backend;

// The shortcut is the launcher "zephro.desktop" in the user's desktop folder (as the user's
// folder settings name it); its Icon key is rewritten only when it names another image.
bool repairDesktopShortcutIcon() {
    const auto icon = installedApplicationIcon();
    if (!icon) return false;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) return true;
    const QString shortcut = desktop + "/" + QString::fromUtf8(kDesktopFileName);
    const auto entry = readFile(shortcut.toStdString());
    if (!entry) return true;  // no shortcut: nothing to repair
    if (keyFileValue(*entry, kDesktopEntryGroup, "Icon") == *icon) return true;
    return replaceTextFile(shortcut, withKeyFileValue(*entry, kDesktopEntryGroup, "Icon", *icon));
}

}  // namespace zephro::platform
