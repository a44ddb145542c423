/*
 * Builds the table of commands the page may call, each pairing a name and its argument names with
 * a handler over the shared CommandServices. Quick commands answer synchronously through
 * answerNow. Commands that block on the network, the window system or the update facility run on
 * the blockingWork pool and call their Reply from that worker. The credential store answers
 * through its own callbacks, and showing a notification is posted back to the application's
 * thread, where the notifier lives.
 */
#include "app/host_commands.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThreadPool>

#include <chrono>
#include <filesystem>

#include "app/external_link_opener.h"
#include "app/host_bridge.h"
#include "app/main_window.h"
#include "app/update_facility.h"
#include "core/app_state.h"
#include "core/deployment_settings.h"
#include "core/foreground_process.h"
#include "core/greeting.h"
#include "core/toast_avatar.h"
#include "platform/chat_notifier.h"
#include "platform/credential_store.h"
#include "platform/desktop_shortcut.h"
#include "platform/foreground_window_probe.h"

namespace zephro {

using zephro_lib::answerNow;
using zephro_lib::CommandArguments;
using zephro_lib::CommandError;
using zephro_lib::Json;
using zephro_lib::Reply;

namespace {

// Maps a missing text to JSON null, so the page sees null instead of an empty string.
Json textOrNull(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// The toast's avatar as an image file, or nothing. Blocks on the network: call it on a worker.
std::optional<std::filesystem::path> toastImage(const std::string& avatar,
                                                zephro_lib::HttpGetter& http) {
    // The error_code overload is used, so a missing temporary directory yields no image rather
    // than a thrown exception.
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    if (error) return std::nullopt;
    return zephro_lib::prepareToastImage(
        avatar, http,
        {temporary, static_cast<std::uint64_t>(QCoreApplication::applicationPid()),
         std::chrono::system_clock::now()});
}

}  // namespace

void showMainWindow(MainWindow& window, HostEvents& events) {
    window.bringToFront();
    events.emitEvent(kWindowShownEvent, nullptr);
}

// Handlers capture `s` itself by reference, so the CommandServices object, not only what it refers
// to, must live as long as the returned specs.
std::vector<zephro_lib::CommandSpec> hostCommands(CommandServices& s) {
    return {
        // --- the interface's commands ---
        {"greet", {"name"}, answerNow([](const CommandArguments& args) {
             return Json(zephro_lib::greeting(args.text("name")));
         })},
        {"show_main_window", {}, answerNow([&s](const CommandArguments&) {
             showMainWindow(s.window, s.events);
             return Json(nullptr);
         })},
        {"set_close_behavior", {"behavior"}, answerNow([&s](const CommandArguments& args) {
             s.state.setCloseBehavior(args.text("behavior"));
             return Json(nullptr);
         })},
        {"get_startup_invite", {}, answerNow([&s](const CommandArguments&) {
             return textOrNull(s.state.takeStartupInvite());
         })},
        {"detect_foreground_game",
         {},
         [&s](const CommandArguments&, const Reply& reply) {
             // The probe is captured by reference and the reply by value. The worker passes the
             // foreground process name, together with this process's own name, to
             // foregroundGameName, and answers null when either step yields nothing.
             s.blockingWork.start([&probe = s.foregroundProbe, reply] {
                 const auto name = probe.foregroundProcessName();
                 reply(
                     textOrNull(name ? zephro_lib::foregroundGameName(*name, probe.ownProcessName())
                                     : std::nullopt));
             });
         }},
        {"notify_chat",
         {"title", "body", "channelId", "avatar"},
         [&s](const CommandArguments& args, const Reply& reply) {
             // The image slot starts empty and is filled on the worker, because fetching the
             // avatar can block.
             platform::ChatToast toast{args.text("title"), args.text("body"), std::nullopt,
                                       args.text("channelId")};
             s.blockingWork.start(
                 [&s, toast = std::move(toast), avatar = args.text("avatar"), reply]() mutable {
                     toast.image = toastImage(avatar, s.avatarFetch);
                     // The toast is copied into a call queued to the application object, because
                     // the notifier must not be used from the worker thread.
                     QMetaObject::invokeMethod(
                         QCoreApplication::instance(),
                         [&notifier = s.notifier, toast] { notifier.show(toast); },
                         Qt::QueuedConnection);
                     // The page is answered once the toast is queued, not once it appears; a toast
                     // whose avatar could not be fetched is still shown, just without an image.
                     reply(Json(nullptr));
                 });
         }},
        {"fix_desktop_shortcut_icon", {}, answerNow([](const CommandArguments&) {
             return Json(platform::repairDesktopShortcutIcon());
         })},

        // --- host facilities ---
        {"get_app_version", {}, answerNow([](const CommandArguments&) {
             return Json(std::string(deployment::kVersion));
         })},
        {"write_clipboard_text", {"text"}, answerNow([](const CommandArguments& args) {
             QGuiApplication::clipboard()->setText(QString::fromStdString(args.text("text")));
             return Json(nullptr);
         })},
        {"open_external_link",
         {"url"},
         [](const CommandArguments& args, const Reply& reply) {
             // Each outcome gets its own answer: an opened link answers null, while a refused link
             // and a failed launch are errors with different messages.
             switch (openExternalLink(QString::fromStdString(args.text("url")))) {
                 case LinkOpening::Opened:
                     reply(Json(nullptr));
                     break;
                 case LinkOpening::Refused:
                     reply(
                         CommandError{"open_external_link: only http, https, mailto and tel "
                                      "links can be opened"});
                     break;
                 case LinkOpening::Failed:
                     reply(CommandError{"open_external_link: no program could open the link"});
                     break;
             }
         }},
        {"check_for_update",
         {},
         [&s](const CommandArguments&, const Reply& reply) {
             // The update check and the install both run on the pool, and whatever UpdateFacility
             // returns goes straight to the reply, so it decides both success and error.
             s.blockingWork.start([&s, reply] { reply(s.updates.check()); });
         }},
        {"install_update",
         {"version"},
         [&s](const CommandArguments& args, const Reply& reply) {
             s.blockingWork.start([&s, reply, version = args.text("version")] {
                 reply(s.updates.install(version));
             });
         }},
        {"restart_app",
         {},
         [&s](const CommandArguments&, const Reply& reply) {
             // Answered at once on the calling thread; a false result from requestRestart becomes
             // an error reply.
             if (s.updates.requestRestart()) {
                 reply(Json(nullptr));
             } else {
                 reply(CommandError{"restart_app: the application's executable is missing"});
             }
         }},
        {"get_sign_in_token",
         {},
         [&s](const CommandArguments&, const Reply& reply) {
             // The token arrives through the store's callback, which may run later than this
             // handler returns; a missing token answers null.
             s.credentials.readToken(
                 [reply](std::optional<std::string> token) { reply(textOrNull(token)); });
         }},
        {"set_sign_in_token",
         {"token"},
         [&s](const CommandArguments& args, const Reply& reply) {
             // A failed write is reported to the page as an error rather than dropped.
             s.credentials.writeToken(args.text("token"), [reply](bool stored) {
                 if (stored) {
                     reply(Json(nullptr));
                 } else {
                     reply(CommandError{"set_sign_in_token: the sign-in token could not be saved"});
                 }
             });
         }},
    };
}

}  // namespace zephro
