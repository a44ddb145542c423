#pragma once

namespace zephro::platform {

// Points the user's desktop shortcut at the application icon installed beside the executable.
// False when that icon is missing or the repair could not run; true otherwise, also when there
// is no shortcut or it shows the icon already. Blocks briefly on the file system.
bool repairDesktopShortcutIcon();

}  // namespace zephro::platform
