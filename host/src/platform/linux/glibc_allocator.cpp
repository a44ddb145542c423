#include "platform/allocator.h"

#include <malloc.h>

#include <cstdlib>
#include <string>

namespace zephro::platform {

namespace {

struct AllocatorSetting {
    int option;               // for mallopt(): this process
    const char* environment;  // read by the C library at start: the processes started from here
    int value;
};

// By default the allocator raises its threshold for giving a block pages of its own to the largest
// block freed so far, and lets each heap keep twice that free at its top: once a whole-window
// image (4 MB at 1280x800) has been freed, a heap may hold 8 MB it no longer uses. Fixed at the
// default 128 KiB, large blocks get pages of their own again and a heap hands back what it
// frees beyond 128 KiB: about 5 MB less resident with a busy room open. Two arenas instead of
// eight per core keep fewer half-used heaps for the engine's many threads (about 1 MB).
constexpr AllocatorSetting kSettings[] = {
    {M_MMAP_THRESHOLD, "MALLOC_MMAP_THRESHOLD_", 128 * 1024},
    {M_ARENA_MAX, "MALLOC_ARENA_MAX", 2},
};

}  // namespace

void configureAllocator() {
    for (const auto& setting : kSettings) {
        if (std::getenv(setting.environment) != nullptr) continue;
        mallopt(setting.option, setting.value);
        setenv(setting.environment, std::to_string(setting.value).c_str(), 0);
    }
}

}  // namespace zephro::platform
