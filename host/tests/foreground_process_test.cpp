/*
 * Tests the pieces that name the game in the foreground: filtering a raw process name, deriving a
 * name from Linux /proc data, and the Windows PowerShell probe's text and command line.
 * foregroundGameName trims whitespace and drops, in any case, the desktop shell processes, Windows
 * PowerShell and the host's own name, returning nothing for them.
 */
#include "core/foreground_process.h"
#include "platform/linux/proc_process_name.h"
#include "platform/windows/powershell_scripts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ForegroundGameName, FiltersTheShellTheProbeAndTheHost) {
    const struct {
        const char* processName;
        std::optional<std::string> answer;
    } cases[] = {
        {"Minecraft", "Minecraft"},
        {"  eldenring\r\n", "eldenring"},
        {"", std::nullopt},
        {" \n\t", std::nullopt},
        {"dwm", std::nullopt},
        {"DWM", std::nullopt},
        {"Explorer", std::nullopt},
        {"powershell", std::nullopt},
        {"PowerShell\n", std::nullopt},
        {"zephro", std::nullopt},
        {"Zephro", std::nullopt},
        {"zephro-dev", std::nullopt},  // the host's own name, whatever it is called
        {"ZEPHRO-DEV", std::nullopt},
        {"zephro-service", "zephro-service"},
        {"pwsh", "pwsh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zephro_lib::foregroundGameName(c.processName, "zephro-dev"), c.answer)
            << '"' << c.processName << '"';
    }
    // An empty host name adds nothing to the filter.
    EXPECT_EQ(zephro_lib::foregroundGameName("steam", ""), "steam");
}

TEST(ProcessNameFromProc, UsesTheProgramNameAsUsersKnowIt) {
    using zephro::platform::linux_backend::processNameFromProc;
    // The name comes from the first cmdline entry's last component after a slash or backslash,
    // with a trailing .exe in any case removed, so the kernel's 15-character comm only serves when
    // cmdline is empty; a name that is only ".exe" keeps it.
    const struct {
        std::string cmdline;
        std::string comm;
        std::string name;
    } cases[] = {
        {std::string("/usr/bin/firefox-esr\0--new-window\0", 34), "firefox-esr\n", "firefox-esr"},
        {std::string("C:\\Games\\Cyberpunk2077.exe\0", 27), "Cyberpunk2077.e\n", "Cyberpunk2077"},
        {std::string("Game.EXE\0", 9), "Game.EXE\n", "Game"},
        {".exe", "x\n", ".exe"},
        {"", "kworker/0:1\n", "kworker/0:1"},
        {"", "", ""},
        {std::string("/opt/app/\0", 10), "app\n", "app"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processNameFromProc(c.cmdline, c.comm), c.name) << c.cmdline;
    }
}

TEST(ForegroundProcessScript, ProbesTheForegroundWindowLikeTheWindowsHost) {
    using namespace zephro::platform::windows;
    const std::string script = foregroundProcessScript();
    // The fragments pin the here-string delimiters on their own lines, which PowerShell needs to
    // end the embedded C#, and the [ref] out-parameter call.
    for (const char* fragment :
         {"Add-Type @\"\n", "public class FG", "[DllImport(\"user32.dll\")]",
          "public static extern IntPtr GetForegroundWindow();",
          "public static extern uint GetWindowThreadProcessId(IntPtr hWnd, out uint processId);",
          "\n\"@\n", "[uint32]$fgPid = 0",
          "[void][FG]::GetWindowThreadProcessId($hwnd, [ref]$fgPid)", "if ($fgPid -eq 0) { exit }",
          "Get-Process -Id $fgPid -ErrorAction SilentlyContinue", ".ProcessName"}) {
        EXPECT_NE(script.find(fragment), std::string::npos) << fragment;
    }
    // $PID is read-only in PowerShell: assigning to it would end the script with an error.
    EXPECT_EQ(script.find("$pid "), std::string::npos);
    EXPECT_EQ(script.find("$PID"), std::string::npos);

    // The whole script is one element of the vector.
    const std::vector<std::string> expected = {
        "powershell", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
        "-Command",   script};
    EXPECT_EQ(foregroundProcessCommandLine(), expected);
    EXPECT_EQ(kCreateNoWindow, 0x08000000UL);
}

}  // namespace
