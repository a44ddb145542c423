// Zephro desktop host: one window showing the embedded interface, with a command and event
// bridge between the page and the host.

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/host_bridge.h"
#include "app/host_commands.h"
#include "app/host_page.h"
#include "app/injected_scripts.h"
#include "app/main_window.h"
#include "app/tray_icon.h"
#include "app/update_facility.h"
#include "app/web_engine_setup.h"
#include "core/app_state.h"
#include "core/deployment_settings.h"
#include "core/startup_invite.h"
#include "platform/allocator.h"
#include "platform/chat_notifier.h"
#include "platform/credential_store.h"
#include "platform/display.h"
#include "platform/foreground_window_probe.h"
#include "platform/http_getter.h"
#include "platform/update_installer.h"
#include "platform/url_protocol.h"

namespace {

// How long the start waits for the window system to show the empty window.
constexpr std::chrono::milliseconds kWindowExposureLimit{500};

// The window's whole life. A restart the page asked for is left in `restart`, to start once
// the engine and its profile are gone.
int runWindow(int& argc, char* argv[], zephro::RestartRequest& restart) {
    // The arguments are copied before QApplication is built, because Qt may remove the arguments
    // it recognises from argv.
    const std::vector<std::string> arguments(argv, argv + argc);
    zephro_lib::AppState state(zephro_lib::findStartupInvite(arguments));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(zephro::deployment::kProductName.data(),
                                                       zephro::deployment::kProductName.size()));
    QApplication::setApplicationVersion(QString::fromUtf8(zephro::deployment::kVersion.data(),
                                                          zephro::deployment::kVersion.size()));
    QApplication::setDesktopFileName(QStringLiteral("zephro"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zephro/zephro.png")));

    // The page must go before its profile; background commands finish before anything goes.
    std::unique_ptr<QWebEngineProfile> profile;
    // The profile pointer is declared before the window, so at exit the window and its page are
    // destroyed first and the profile last.
    zephro::MainWindow window(state);
    // Starting the web engine (the profile) takes seconds: the window is on screen before.
    window.showAndWaitUntilExposed(kWindowExposureLimit);
    // No parent: the profile lives exactly as long as the unique_ptr.
    profile.reset(zephro::createAppProfile(nullptr));
    zephro::HostPage& page = window.attachPage(profile.get());

    const auto foregroundProbe = zephro::platform::makeForegroundWindowProbe();
    const auto credentials = zephro::platform::makeCredentialStore(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    zephro::HostEvents events;
    const auto notifier =
        zephro::platform::makeChatNotifier([&events](const std::string& channelId) {
            events.emitEvent(zephro::kNotificationClickedEvent, channelId);
        });
    const auto avatarFetch = zephro::platform::makeHttpGetter();
    const auto updateFetch = zephro::platform::makeHttpGetter();
    zephro::UpdateFacility updates({std::string(zephro::deployment::kUpdateManifestUrl),
                                    std::string(zephro::deployment::kVersion),
                                    std::string(zephro::deployment::kUpdatePublicKey),
                                    QCoreApplication::applicationDirPath().toStdString()},
                                   *updateFetch, events, restart);
    // Declared after every service its tasks use, so the pool is destroyed before any of them.
    QThreadPool blockingWork;
    zephro::CommandServices services{state,        window,    events,       *foregroundProbe,
                                     *credentials, *notifier, *avatarFetch, blockingWork,
                                     updates};
    // The dispatcher's handlers refer to `services`, which is declared just above and so outlives
    // the dispatcher.
    const zephro_lib::CommandDispatcher dispatcher(zephro::hostCommands(services));
    // Takes the page so that each call can check the page's current URL against the app origin.
    zephro::CommandChannel commands(dispatcher, page, nullptr);

    QWebChannel channel;
    zephro::publishBridge(channel, events, commands);
    // The channel and the script are attached before the first load, so the bridge is present from
    // the first document on.
    page.setWebChannel(&channel);
    page.scripts().insert(zephro::hostBridgeScript());

    // Hiding on close reaches the page as an event with a null payload.
    QObject::connect(&window, &zephro::MainWindow::hiddenOnClose, &events,
                     [&events] { events.emitEvent(zephro::kWindowHiddenEvent, nullptr); });

    // Setup steps.
    zephro::platform::registerUrlProtocol();
    const auto tray = zephro::createTrayIcon();
    // createTrayIcon returns null when there is no window icon, and the tray connections are then
    // skipped.
    if (tray) {
        QObject::connect(tray.get(), &zephro::TrayIcon::openRequested, &window,
                         [&window, &events] { zephro::showMainWindow(window, events); });
        // Quitting from the tray ends the event loop with code 0, whatever the close preference
        // says.
        QObject::connect(tray.get(), &zephro::TrayIcon::quitRequested, &app,
                         [] { QApplication::exit(0); });
    }
    // Connected before the load, so permission requests from the first document are already
    // handled.
    page.grantMediaCaptureToApp();

    page.load(zephro::appEntryUrl());
    const int exitCode = QApplication::exec();
    // Background commands may still be running when the loop ends; waiting here keeps them from
    // reaching services that are about to be destroyed.
    blockingWork.waitForDone();
    return exitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
    zephro::platform::configureAllocator();
    // Without a usable display, the process prints the problem and exits with code 1 before any
    // toolkit object exists.
    if (const auto problem = zephro::platform::displayProblem()) {
        std::cerr << "zephro: " << *problem << '\n';
        return 1;
    }

    // Facilities that must exist before the toolkit starts.
    zephro::registerAppScheme();
    zephro::configureEngine();

    zephro::RestartRequest restart;
    const int exitCode = runWindow(argc, argv, restart);
    // A failed restart is only reported; the run that asked for it still returns its own exit
    // code.
    if (restart.executable && !zephro::platform::startDetached(*restart.executable)) {
        std::cerr << "zephro: could not start " << *restart.executable << " again\n";
    }
    return exitCode;
}
