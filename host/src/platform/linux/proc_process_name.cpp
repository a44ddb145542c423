/*
 * Derives a process name from /proc. processName reads a pid's cmdline and comm files.
 * processNameFromProc keeps the last path part of the first argument, falls back to comm, and
 * drops a trailing ".exe" in any letter case.
 */
#include "platform/linux/proc_process_name.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace zephro::platform::linux_backend {

namespace {

std::string_view withoutSuffixIgnoringCase(std::string_view text, std::string_view suffix) {
    // Text no longer than the suffix is kept whole, so a program named just ".exe" is not emptied.
    if (text.size() <= suffix.size()) return text;
    const auto tail = text.substr(text.size() - suffix.size());
    const bool matches = std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        // Only the text side is lowered, so the suffix must be passed in lower case.
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return matches ? text.substr(0, text.size() - suffix.size()) : text;
}

std::string readWhole(const std::string& path) {
    // An unreadable file (the process has ended, or access is denied) yields an empty string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string processNameFromProc(std::string_view cmdline, std::string_view comm) {
    // cmdline holds NUL-separated arguments, the first being argv[0]; for an argv[0] of
    // C:\Games\App.EXE the result is App.
    std::string_view program = cmdline.substr(0, cmdline.find('\0'));
    const auto separator = program.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        program.remove_prefix(separator + 1);
    }
    if (program.empty()) {
        // comm ends with a newline, which is cut off here.
        program = comm.substr(0, comm.find('\n'));
    }
    return std::string(withoutSuffixIgnoringCase(program, ".exe"));
}

std::string processName(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid) + "/";
    return processNameFromProc(readWhole(base + "cmdline"), readWhole(base + "comm"));
}

}  // namespace zephro::platform::linux_backend
