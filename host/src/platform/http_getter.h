#pragma once

#include <memory>

#include "core/toast_avatar.h"

namespace zephro::platform {

// Blocking HTTP(S) requests for toast avatars; each call runs its own request on the calling
// thread (a worker's), so calls on different threads do not wait for each other.
std::unique_ptr<zephro_lib::HttpGetter> makeHttpGetter();

}  // namespace zephro::platform
