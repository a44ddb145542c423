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

// Large blocks (whole-window images, network and IPC buffers) get pages of their own, handed
// back when freed. By default the threshold rises to the largest block freed so far, after
// which window-sized images come from the heap and leave it holding their pages; a fixed
// threshold keeps about 5 MB less resident in the host once a busy room is drawn.
// Two arenas instead of eight per core hold fewer half-used heaps for the engine's threads.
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
