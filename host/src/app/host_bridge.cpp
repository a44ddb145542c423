/*
 * Carries traffic between host and page over the web channel. HostEvents turns a JSON payload into
 * text and re-emits it as a signal. CommandChannel forwards the page's calls to the dispatcher and
 * sends each outcome back through `replied` with the caller's id. publishBridge registers both
 * objects under the names the page looks up.
 */
#include "app/host_bridge.h"

#include <QMetaObject>
#include <QWebChannel>
#include <QWebEnginePage>

#include "app/web_engine_setup.h"

namespace zephro {

void HostEvents::emitEvent(const QString& name, const zephro_lib::Json& payload) {
    const QString payloadJson = QString::fromStdString(zephro_lib::toJsonText(payload));
    // Queued onto this object's thread, so the signal always leaves from the thread the channel
    // lives on, even when emitEvent is called from a worker.
    QMetaObject::invokeMethod(
        this, [this, name, payloadJson] { emit eventEmitted(name, payloadJson); },
        Qt::QueuedConnection);
}

CommandChannel::CommandChannel(const zephro_lib::CommandDispatcher& dispatcher,
                               const QWebEnginePage& page, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), page_(page) {}

void CommandChannel::invoke(double callId, const QString& command, const QString& argumentsJson) {
    // The check uses the page's current URL at call time, so a page that has navigated away gets
    // an error reply instead of a dispatch.
    if (!isAppOrigin(page_.url())) {
        emit replied(callId, false, QStringLiteral("commands are accepted only from the app"));
        return;
    }
    // Handlers may answer later from a worker thread; the answer is handed back to this
    // object's thread before it reaches the page. Workers are drained before this object goes.
    dispatcher_.dispatch(command.toStdString(), argumentsJson.toStdString(),
                         [this, callId](zephro_lib::CommandOutcome outcome) {
                             // A Json alternative means success; any other alternative is read as
                             // a CommandError, and its message becomes the answer.
                             const bool ok = std::holds_alternative<zephro_lib::Json>(outcome);
                             const QString answer = QString::fromStdString(
                                 ok ? zephro_lib::toJsonText(std::get<zephro_lib::Json>(outcome))
                                    : std::get<zephro_lib::CommandError>(outcome).message);
                             // AutoConnection emits directly when the handler answered on this
                             // object's thread, and queues the emit otherwise.
                             QMetaObject::invokeMethod(
                                 this,
                                 [this, callId, ok, answer] { emit replied(callId, ok, answer); },
                                 Qt::AutoConnection);
                         });
}

void publishBridge(QWebChannel& channel, HostEvents& events, CommandChannel& commands) {
    channel.registerObject(QStringLiteral("zephroEvents"), &events);
    channel.registerObject(QStringLiteral("zephroCommands"), &commands);
}

}  // namespace zephro
