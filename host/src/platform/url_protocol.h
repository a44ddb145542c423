#pragma once

namespace zephro::platform {

// Makes zephro:// links start the running executable with the link as its argument, for the
// current user. Runs at every start, so the links follow the copy started last. Failures are
// silent.
void registerUrlProtocol();

}  // namespace zephro::platform
