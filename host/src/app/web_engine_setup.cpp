#include "app/web_engine_setup.h"

#include <algorithm>

#include <QByteArray>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include "app/asset_scheme_handler.h"
#include "core/content_security_policy.h"
#include "core/deployment_settings.h"
#include "core/embedded_assets.h"

namespace zephro {

QUrl appEntryUrl() { return QUrl(QString("%1://%2/index.html").arg(kAppScheme, kAppHost)); }

QString appOrigin() { return QString("%1://%2").arg(kAppScheme, kAppHost); }

bool isAppOrigin(const QUrl& url) {
    return url.scheme() == kAppScheme && url.host() == kAppHost && url.port() == -1 &&
           url.userInfo().isEmpty();
}

void registerAppScheme() {
    QWebEngineUrlScheme scheme(kAppScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

bool hasSwitch(const QByteArray& flags, const QByteArray& name) {
    return flags.split(' ').contains(name);
}

bool hasValuedSwitch(const QByteArray& flags, const QByteArray& name) {
    const QByteArray prefix = name + '=';
    const QList<QByteArray> switches = flags.split(' ');
    return std::any_of(switches.begin(), switches.end(),
                       [&prefix](const QByteArray& entry) { return entry.startsWith(prefix); });
}

void addSwitch(QByteArray& flags, const QByteArray& name) {
    if (!hasSwitch(flags, name)) {
        flags += (flags.isEmpty() ? "" : " ");
        flags += name;
    }
}

}  // namespace

void configureEngine() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").simplified();
    // A page hidden to the tray keeps its timers and sockets at full rate.
    addSwitch(flags, "--disable-background-timer-throttling");
    addSwitch(flags, "--disable-renderer-backgrounding");
    // The two zygote processes exist to start sandboxed processes; without the sandbox they
    // only hold a copy of the engine's relocated data each (about 9 MB together), and the
    // renderer starts as well without them. The engine refuses this switch under the sandbox,
    // so it is added only when the sandbox is plainly off.
    if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0 ||
        hasSwitch(flags, "--no-sandbox")) {
        addSwitch(flags, "--no-zygote");
    }
    // V8's lite mode runs JavaScript in its interpreter only: no machine code is generated at
    // run time (so there is no WebAssembly, which the interface does not use). The interface's
    // code is mostly run once or rarely (drawing, answering events), and the renderer keeps
    // about 6 MB less with a busy room open, with no measurable cost to its start. The engine
    // reads one --js-flags switch: a user's own wins.
    if (!hasValuedSwitch(flags, "--js-flags")) {
        addSwitch(flags, "--js-flags=--lite-mode");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    // With the GPU switched off (virtual displays, remote sessions) OpenGL would only be
    // Mesa's software rasteriser, which costs tens of megabytes for nothing: the view then
    // draws with Qt Quick's own software renderer and no GL stack is loaded at all.
    if (hasSwitch(flags, "--disable-gpu")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        }
    }

    // The engine's report of its graphics set-up at every start is for debugging only.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

QWebEngineProfile* createAppProfile(QObject* parent) {
    auto* profile = new QWebEngineProfile(QStringLiteral("zephro"), parent);
    const zephro_lib::PolicySources sources{
        appOrigin().toStdString(),
        std::string(deployment::kPrimaryOrigin),
        std::string(deployment::kFallbackNodeHost),
        std::string(deployment::kWebFontStylesheetOrigin),
        std::string(deployment::kWebFontFileOrigin),
    };
    profile->installUrlSchemeHandler(
        kAppScheme, new AssetSchemeHandler(zephro_lib::embeddedAssets(),
                                           zephro_lib::contentSecurityPolicy(sources), profile));
    return profile;
}

}  // namespace zephro
