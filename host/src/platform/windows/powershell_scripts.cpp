#include "platform/windows/powershell_scripts.h"

namespace zephro::platform::windows {

std::string foregroundProcessScript() {
    // $PID is PowerShell's own process id, hence $fgPid.
    return R"ps(Add-Type @"
using System;
using System.Runtime.InteropServices;
public class FG {
    [DllImport("user32.dll")] public static extern IntPtr GetForegroundWindow();
    [DllImport("user32.dll")] public static extern uint GetWindowThreadProcessId(IntPtr hWnd, out uint processId);
}
"@
$hwnd = [FG]::GetForegroundWindow()
[uint32]$fgPid = 0
[void][FG]::GetWindowThreadProcessId($hwnd, [ref]$fgPid)
if ($fgPid -eq 0) { exit }
$process = Get-Process -Id $fgPid -ErrorAction SilentlyContinue
if ($process) { $process.ProcessName }
)ps";
}

std::vector<std::string> foregroundProcessCommandLine() {
    return {"powershell", "-NoProfile", "-NonInteractive",        "-ExecutionPolicy",
            "Bypass",     "-Command",   foregroundProcessScript()};
}

std::string singleQuoted(std::string_view text) {
    // PowerShell ends a single-quoted string at the typographic single quotes too (U+2018 to
    // U+201B), so each of them is doubled like the ASCII one.
    static constexpr std::string_view kTypographicQuotes[] = {"\u2018", "\u2019", "\u201A",
                                                              "\u201B"};
    std::string quoted = "'";
    while (!text.empty()) {
        std::string_view character = text.substr(0, 1);
        for (const std::string_view quote : kTypographicQuotes) {
            if (text.starts_with(quote)) character = quote;
        }
        quoted += character;
        if (character == "'" || character.size() > 1) quoted += character;
        text.remove_prefix(character.size());
    }
    return quoted + "'";
}

std::string shortcutIconRepairScript(std::string_view iconPath) {
    const std::string location = singleQuoted(std::string(iconPath) + ",0");
    return "try { "
           "$shell = New-Object -ComObject WScript.Shell; "
           "$desktop = $shell.SpecialFolders('Desktop'); "
           "$link = Join-Path $desktop 'zephro.lnk'; "
           "if (Test-Path $link) { "
           "$shortcut = $shell.CreateShortcut($link); "
           "if ($shortcut.IconLocation -ne " +
           location +
           ") { "
           "$shortcut.IconLocation = " +
           location +
           "; "
           "$shortcut.Save() "
           "} "
           "} "
           "} catch { }";
}

std::vector<std::string> shortcutIconRepairCommandLine(std::string_view iconPath) {
    return {"powershell", "-NoProfile", "-ExecutionPolicy",
            "Bypass",     "-Command",   shortcutIconRepairScript(iconPath)};
}

}  // namespace zephro::platform::windows
