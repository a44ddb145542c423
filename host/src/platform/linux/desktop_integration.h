#pragma once

#include <QString>

#include <optional>
#include <string>

// The Linux desktop integrations, given their files and folders; the platform functions
// (registerUrlProtocol, repairDesktopShortcutIcon) call them with the user's own.
namespace zephro::platform::linux_backend {

struct UrlHandlerPlaces {
    QString executable;
    std::optional<std::string> icon;
    QString dataHome;    // $XDG_DATA_HOME: the entry goes into its "applications" folder
    QString configHome;  // $XDG_CONFIG_HOME: where mimeapps.list names the default handler
};

// Writes the zephro:// handler entry for the executable and makes it the default handler,
// keeping every other association. Files that already say so are not touched.
void registerUrlHandler(const UrlHandlerPlaces& places);

// Sets the Icon of the launcher `shortcut` to `icon`. False when there is no icon or the
// launcher could not be rewritten; true otherwise, also when there is no launcher or it shows
// the icon already (it is then not written).
bool repairShortcutIcon(const QString& shortcut, const std::optional<std::string>& icon);

}  // namespace zephro::platform::linux_backend
