#pragma once

namespace zephro::platform {

// Has the C library's allocator give freed memory back to the system more readily, in this
// process and in the web engine's processes it starts. Must run first in main(), before the
// toolkit allocates much; settings the user made in the environment win.
void configureAllocator();

}  // namespace zephro::platform
