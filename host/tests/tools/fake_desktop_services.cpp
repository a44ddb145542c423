// Test helper: stands in for the desktop's notification service and tray host on the session
// bus, so the host's end-to-end test can see what it sends and act as the user would.
//
// It prints one JSON object per line on standard output:
//   {"ready":true}                                once both services are on the bus
//   {"notify":{id, appName, appIcon, summary, body, actions, hints, timeout}}
//   {"trayItem":"<bus name>","pid":N}             when a tray icon registers
//   {"trayMenu":["label", ...]}                   the answer to "tray-menu"
// and reads one command per line on standard input:
//   click ID              the user clicks notification ID (its "default" action)
//   tray-activate         the user clicks the tray icon once
//   tray-menu             the tray host reads the icon's menu
//   tray-choose LABEL     the user chooses the menu item LABEL

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <unistd.h>

#include <iostream>

namespace {

// Compact JSON keeps each object on one line. std::endl flushes, so the reader gets each line as
// soon as it is printed.
void print(const QJsonObject& line) {
    std::cout << QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() << std::endl;
}

// start() exports this object with all slots and signals, so each public slot becomes a D-Bus
// method and each signal a D-Bus signal.
class Notifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    using QObject::QObject;

public slots:
    // replacesId is ignored, so every call gets a new id, even a call meant to update an earlier
    // notification. The returned id is the one a later "click ID" command must name.
    uint Notify(const QString& appName, uint /*replacesId*/, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout) {
        // Ids count up from 1: the first call returns 1, the second 2.
        const uint id = ++lastId_;
        QJsonObject shownHints;
        // Each hint is copied under its own key, its value converted from QVariant to JSON.
        for (auto hint = hints.begin(); hint != hints.end(); ++hint) {
            shownHints.insert(hint.key(), QJsonValue::fromVariant(hint.value()));
        }
        // The id is cast to int because QJsonValue is built from signed numbers.
        print({{"notify", QJsonObject{{"id", static_cast<int>(id)},
                                      {"appName", appName},
                                      {"appIcon", appIcon},
                                      {"summary", summary},
                                      {"body", body},
                                      {"actions", QJsonArray::fromStringList(actions)},
                                      {"hints", shownHints},
                                      {"timeout", timeout}}}});
        return id;
    }

    // "actions" is in the list, which fits click, since it reports the "default" action.
    QStringList GetCapabilities() {
        return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
                QStringLiteral("sound")};
    }

    // Qt D-Bus sends non-const reference parameters as extra output arguments, so the reply
    // carries four strings: the returned name, then vendor, version and spec version.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("zephro-tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }

    // In the notification spec, reason 3 means the notification was closed by a CloseNotification
    // call.
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

public:
    // Reports the "default" action first, then the close with reason 2 (dismissed by the user), so
    // a listener sees the action before the notification goes away.
    void click(uint id) {
        emit ActionInvoked(id, QStringLiteral("default"));
        emit NotificationClosed(id, 2);
    }

private:
    // Starts at 0 and is incremented before use, so no notification ever gets id 0.
    uint lastId_ = 0;
};

// QDBusContext gives the slots message() and connection(), used to learn who called. Only the item
// that registered last is kept.
class StatusNotifierWatcher final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    using QObject::QObject;

    // The list holds at most one name: empty before any item registers, then the latest one.
    QStringList items() const { return item_.isEmpty() ? QStringList{} : QStringList{item_}; }
    // Always reports a host as present, so the item has a host to show its icon on.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    const QString& item() const { return item_; }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath) {
        // If the argument is an object path, the item is known by the caller's unique bus name.
        // Otherwise the argument is the bus name itself. Each registration replaces the one
        // before.
        item_ = serviceOrPath.startsWith('/') ? message().service() : serviceOrPath;
        // Asks the bus daemon for the process that owns the name, so the test can tell which
        // process's icon registered.
        const uint pid = connection().interface()->servicePid(item_).value();
        print({{"trayItem", item_}, {"pid", static_cast<qint64>(pid)}});
        emit StatusNotifierItemRegistered(item_);
    }
    // Registering a host is accepted and has no effect.
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    // The bus name that tray commands are sent to. It is empty until an item registers.
    QString item_;
};

// One menu entry of a com.canonical.dbusmenu layout: (id, properties, children).
struct MenuEntry {
    // The id that the dbusmenu Event call must name to click this entry.
    int id = 0;
    QString label;
};

// Walks the layout depth first, each entry before its children. Entries with no "label" property
// are left out, but their children are still read. Each child comes as a variant holding a
// QDBusArgument with the same three-part structure.
void readLayout(const QDBusArgument& argument, QList<MenuEntry>& entries) {
    int id = 0;
    QVariantMap properties;
    QVariantList children;
    argument.beginStructure();
    argument >> id >> properties >> children;
    argument.endStructure();
    if (properties.contains(QStringLiteral("label"))) {
        entries.append({id, properties.value(QStringLiteral("label")).toString()});
    }
    for (const QVariant& child : children) {
        readLayout(child.value<QDBusArgument>(), entries);
    }
}

// Owns the session bus connection and both exported objects, and turns each command line into
// calls on the registered tray item.
class Desktop final : public QObject {
    Q_OBJECT

public:
    Desktop() : bus_(QDBusConnection::sessionBus()) {}

    // Each object is registered before its well-known name is taken, so a caller that sees the
    // name can already reach the object. && stops at the first failure, for example a name another
    // process already holds.
    bool start() {
        return bus_.registerObject(
                   QStringLiteral("/org/freedesktop/Notifications"), &notifications_,
                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               bus_.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
               bus_.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher_,
                                   QDBusConnection::ExportAllSlots |
                                       QDBusConnection::ExportAllSignals |
                                       QDBusConnection::ExportAllProperties) &&
               bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    void command(const QString& line) {
        // verb is the first word. rest is everything after the first space, so a label with spaces
        // stays whole: "tray-choose Open window" gives rest "Open window".
        const QString verb = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (verb == QLatin1String("click")) {
            // A number that does not parse becomes 0, which no notification ever gets.
            notifications_.click(rest.toUInt());
        } else if (verb == QLatin1String("tray-activate")) {
            // Activate takes the x and y of the click, both given as 0.
            callItem(QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"),
                     {0, 0});
        } else if (verb == QLatin1String("tray-menu")) {
            QJsonArray labels;
            // The menu is fetched fresh for each command, so a menu the item changed is seen.
            for (const MenuEntry& entry : menu()) labels.append(entry.label);
            print({{"trayMenu", labels}});
        } else if (verb == QLatin1String("tray-choose")) {
            // Every entry whose label matches gets a click, so duplicate labels are each clicked.
            // An unknown label sends nothing.
            for (const MenuEntry& entry : menu()) {
                if (entry.label != rest) continue;
                QDBusMessage event = QDBusMessage::createMethodCall(
                    watcher_.item(), menuPath(), QStringLiteral("com.canonical.dbusmenu"),
                    QStringLiteral("Event"));
                // dbusmenu's Event takes the entry id, the event name, a variant of data and a
                // timestamp. QDBusVariant makes the data travel as a D-Bus variant.
                event << entry.id << QStringLiteral("clicked")
                      << QVariant::fromValue(QDBusVariant(0))
                      << static_cast<uint>(QDateTime::currentSecsSinceEpoch());
                // The call blocks until the item replies, so the item has handled the click before
                // the next command is read.
                bus_.call(event);
            }
        }
    }

private:
    // Blocking call to the object /StatusNotifierItem on the registered item's bus name.
    QDBusMessage callItem(const QString& interface, const QString& method,
                          const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            watcher_.item(), QStringLiteral("/StatusNotifierItem"), interface, method);
        call.setArguments(arguments);
        return bus_.call(call);
    }

    // Reads the item's Menu property through org.freedesktop.DBus.Properties. The reply holds a
    // variant that wraps an object path. An error reply has no arguments, which gives an empty
    // path.
    QString menuPath() {
        const QDBusMessage reply =
            callItem(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
        if (reply.arguments().isEmpty()) return {};
        return reply.arguments()
            .first()
            .value<QDBusVariant>()
            .variant()
            .value<QDBusObjectPath>()
            .path();
    }

    // GetLayout is asked for parent id 0 (the root), depth -1 (all levels) and only the "label"
    // property.
    QList<MenuEntry> menu() {
        QDBusMessage call = QDBusMessage::createMethodCall(watcher_.item(), menuPath(),
                                                           QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList{QStringLiteral("label")};
        const QDBusMessage reply = bus_.call(call);
        QList<MenuEntry> entries;
        // A good reply has two arguments, a revision and then the layout, so anything else, such
        // as an error, gives an empty menu.
        if (reply.arguments().size() == 2) {
            readLayout(reply.arguments().at(1).value<QDBusArgument>(), entries);
        }
        return entries;
    }

    QDBusConnection bus_;
    Notifications notifications_;
    StatusNotifierWatcher watcher_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Desktop desktop;
    if (!desktop.start()) {
        std::cerr << "fake-desktop-services: cannot take the service names on the session bus\n";
        return 1;
    }
    // Reading stdin through a socket notifier keeps the event loop running, so D-Bus calls from
    // the host are served while the tool waits for the next command.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        // One read can return part of a line or several lines, so the bytes first go into pending.
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // 0 is end of file, when the test closes the pipe. A negative value is a read error.
        // Either one ends the program.
        if (count <= 0) {
            app.quit();  // the test has gone
            return;
        }
        pending.append(buffer, count);
        // Only whole lines are run, and any unfinished line stays buffered. For example, "click
        // 1\ntray-" runs "click 1" and keeps "tray-".
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            // trimmed() strips the trailing spaces and any carriage return before parsing.
            desktop.command(QString::fromUtf8(pending.left(end)).trimmed());
            pending.remove(0, end + 1);
        }
    });
    // Printed only after start() succeeded, so the test can rely on both services being reachable.
    print({{"ready", true}});
    return QCoreApplication::exec();
}

#include "fake_desktop_services.moc"
