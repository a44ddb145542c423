#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>

namespace zephro::platform::linux_backend {

// A process's name as users know it, from the contents of /proc/PID/cmdline and
// /proc/PID/comm: the last path component of argv[0] ("/" or "\\" separated, so Windows
// programs run through a compatibility layer keep their own name), without a ".exe" suffix;
// `comm` when the command line is empty. Empty when both are.
std::string processNameFromProc(std::string_view cmdline, std::string_view comm);

// The same, read from /proc for a live process; empty when it cannot be read.
std::string processName(pid_t pid);

}  // namespace zephro::platform::linux_backend
