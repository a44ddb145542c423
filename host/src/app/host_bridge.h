#pragma once

#include <QObject>
#include <QString>

#include "core/command_dispatcher.h"

class QWebChannel;
class QWebEnginePage;

namespace zephro {

// Event names the page can listen to.
inline constexpr char kWindowHiddenEvent[] = "zephro-window-hidden";
inline constexpr char kWindowShownEvent[] = "zephro-window-shown";
inline constexpr char kNotificationClickedEvent[] = "zephro-notification-clicked";

// Host → page: events for every listener in the page. Payloads travel as JSON text.
class HostEvents final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Safe from any thread; the page hears it on its next turn.
    void emitEvent(const QString& name, const zephro_lib::Json& payload);

signals:
    void eventEmitted(const QString& name, const QString& payloadJson);
};

// Page → host: command calls, answered through `replied` with the caller's id. Calls are taken
// only while the page shows the embedded origin; the channel's transport exists only in the
// page's main frame.
class CommandChannel final : public QObject {
    Q_OBJECT

public:
    CommandChannel(const zephro_lib::CommandDispatcher& dispatcher, const QWebEnginePage& page,
                   QObject* parent);

    Q_INVOKABLE void invoke(double callId, const QString& command, const QString& argumentsJson);

signals:
    // `answer` is the result as JSON text when `ok`, else the refusal's message.
    void replied(double callId, bool ok, const QString& answer);

private:
    const zephro_lib::CommandDispatcher& dispatcher_;
    const QWebEnginePage& page_;
};

// Publishes both objects to the page under the names the injected script expects.
void publishBridge(QWebChannel& channel, HostEvents& events, CommandChannel& commands);

}  // namespace zephro
