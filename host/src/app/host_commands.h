#pragma once

#include <vector>

#include "core/command_dispatcher.h"

class QThreadPool;

namespace zephro_lib {
class AppState;
}

namespace zephro::platform {
class CredentialStore;
class ForegroundWindowProbe;
}  // namespace zephro::platform

namespace zephro {

class HostEvents;
class MainWindow;

// What the commands act on; everything outlives the dispatcher.
struct CommandServices {
    zephro_lib::AppState& state;
    MainWindow& window;
    HostEvents& events;
    platform::ForegroundWindowProbe& foregroundProbe;
    platform::CredentialStore& credentials;
    QThreadPool& blockingWork;  // for commands that must not stall the event loop
};

// Every command the page can call, with its arguments: the interface's commands and the host
// facilities.
std::vector<zephro_lib::CommandSpec> hostCommands(CommandServices& services);

// Shows, restores and focuses the main window, then tells the page.
void showMainWindow(MainWindow& window, HostEvents& events);

}  // namespace zephro
