#pragma once

#include <QString>
#include <QUrl>

class QWebEngineProfile;
class QObject;

namespace zephro {

// The embedded interface's own origin: zephro-app://main.
inline constexpr char kAppScheme[] = "zephro-app";
inline constexpr char kAppHost[] = "main";

QUrl appEntryUrl();
QString appOrigin();
bool isAppOrigin(const QUrl& url);

// Registers the interface's scheme; must run before the application object exists.
void registerAppScheme();

// Adds the engine switches the host relies on to those the user may have set, and picks the
// renderer for the view. Must run before the application object exists.
void configureEngine();

// The named, persistent profile (web storage survives restarts) serving the embedded files.
QWebEngineProfile* createAppProfile(QObject* parent);

}  // namespace zephro
