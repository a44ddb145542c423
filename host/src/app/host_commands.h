#pragma once

#include <vector>

#include "core/command_dispatcher.h"

class QThreadPool;

namespace zephro_lib {
class AppState;
class HttpGetter;
}  // namespace zephro_lib

namespace zephro::platform {
class ChatNotifier;
class CredentialStore;
class ForegroundWindowProbe;
}  // namespace zephro::platform

namespace zephro {

class HostEvents;
class MainWindow;
class UpdateFacility;

// What the commands act on; everything outlives the dispatcher.
struct CommandServices {
    zephro_lib::AppState& state;
    MainWindow& window;
    HostEvents& events;
    platform::ForegroundWindowProbe& foregroundProbe;
    platform::CredentialStore& credentials;
    platform::ChatNotifier& notifier;  // lives on the event loop's thread
    zephro_lib::HttpGetter& avatarFetch;
    QThreadPool& blockingWork;  // for commands that must not stall the event loop
    UpdateFacility& updates;
};

// Every command the page can call, with its arguments: the interface's commands and the host
// facilities.
std::vector<zephro_lib::CommandSpec> hostCommands(CommandServices& services);

// Shows, restores and focuses the main window, then tells the page.
void showMainWindow(MainWindow& window, HostEvents& events);

}  // namespace zephro
