/*
 * Shows incoming chat messages as desktop notifications through the freedesktop.org notification
 * service and reports clicks on them with their room id. show sends Notify asynchronously and,
 * once the service answers with the notification id, records that id in shown_. The ActionInvoked
 * and NotificationClosed handlers look ids up there and drop them. A GetCapabilities call at
 * construction decides whether bodies are HTML-escaped.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QUrl>

#include <map>

#include "platform/chat_notifier.h"

namespace zephro::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

// Notifications through the freedesktop.org notification service on the session bus. A click
// on a notification invokes its "default" action, which the service reports with
// ActionInvoked; only the service's own signals are heard (Qt matches them on its bus name).
class FreedesktopChatNotifier final : public QObject, public ChatNotifier {
    Q_OBJECT

public:
    // Both signal subscriptions and the capability query are set up here, before any show call can
    // send a Notify.
    explicit FreedesktopChatNotifier(ClickHandler onClicked)
        : bus_(QDBusConnection::sessionBus()), onClicked_(std::move(onClicked)) {
        bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(actionInvoked(uint, QString)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(notificationClosed(uint, uint)));
        askCapabilities();
    }

    void show(const ChatToast& toast) override {
        // Hints of the notification specification: urgency is a byte where 1 is normal, and
        // desktop-entry names the application entry without its .desktop suffix.
        QVariantMap hints{
            {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
            {QStringLiteral("category"), QStringLiteral("im.received")},
            {QStringLiteral("desktop-entry"), QStringLiteral("zephro")},
            {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)},
        };
        if (toast.image) {
            hints.insert(QStringLiteral("image-path"),
                         QUrl::fromLocalFile(QString::fromStdString(toast.image->string()))
                             .toString(QUrl::FullyEncoded));
        }
        const QString body = QString::fromStdString(toast.body);
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        // Notify arguments in the specification's order: application name, replaces-id 0 (a new
        // notification), no icon, summary, body, actions as id/label pairs, hints, and an expire
        // timeout of -1 (the service decides).
        call << QStringLiteral("Zephro") << 0U << QString() << QString::fromStdString(toast.title)
             << (bodyMarkup_ ? body.toHtmlEscaped() : body)
             << QStringList{kDefaultAction, QStringLiteral("Открыть")} << hints << -1;

        // The watcher is a child of this notifier, so it is destroyed with it even if no reply
        // ever arrives.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, channelId = toast.channelId](QDBusPendingCallWatcher* finished) {
                    const QDBusPendingReply<uint> reply = *finished;
                    // Only the returned id can tie a later click to the room; a failed call leaves
                    // nothing to click.
                    if (!reply.isError()) shown_[reply.value()] = channelId;
                    finished->deleteLater();
                });
    }

private slots:
    void actionInvoked(uint id, const QString& action) {
        const auto toast = shown_.find(id);
        // Ignores clicks on notifications not recorded here and any action other than the default
        // one.
        if (toast == shown_.end() || action != kDefaultAction) return;
        // The room id is copied before the entry is erased, and erasing first means each
        // notification reports at most one click.
        const std::string channelId = toast->second;
        shown_.erase(toast);
        onClicked_(channelId);
    }

    // Whatever the reason (expired, dismissed, closed by a call), a closed notification can no
    // longer be clicked, so its room id is dropped.
    void notificationClosed(uint id, uint /*reason*/) { shown_.erase(id); }

private:
    // Services that read markup in bodies would take "<b>" in a message as formatting; until
    // the answer arrives bodies are escaped, which nearly every service wants.
    void askCapabilities() {
        const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                                 QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* finished) {
                    const QDBusPendingReply<QStringList> reply = *finished;
                    if (!reply.isError()) {
                        // A service that renders markup gets escaped bodies; one that does not
                        // gets the raw text, where escaping would show as literal entities.
                        bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                    }
                    finished->deleteLater();
                });
    }

    QDBusConnection bus_;
    ClickHandler onClicked_;
    bool bodyMarkup_ = true;
    std::map<uint, std::string> shown_;  // notifications on screen → their room ids
};

}  // namespace

// The click handler receives the room id of the notification that was clicked.
std::unique_ptr<ChatNotifier> makeChatNotifier(ChatNotifier::ClickHandler onClicked) {
    return std::make_unique<FreedesktopChatNotifier>(std::move(onClicked));
}

}  // namespace zephro::platform

#include "freedesktop_chat_notifier.moc"
