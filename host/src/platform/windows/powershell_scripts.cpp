/*
 * Builds the PowerShell text that prints the foreground window's process name, and the argument
 * vector that runs it. The script is returned as one whole argument, so it is never split or
 * quoted for a shell.
 */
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

// The script is the single value after -Command; -NoProfile and -NonInteractive keep profile
// output and prompts out of what is read back.
std::vector<std::string> foregroundProcessCommandLine() {
    return {"powershell", "-NoProfile", "-NonInteractive",        "-ExecutionPolicy",
            "Bypass",     "-Command",   foregroundProcessScript()};
}

}  // namespace zephro::platform::windows
