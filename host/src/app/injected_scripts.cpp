/*
 * Assembles the page's bridge script from three bundled resources: the web channel library, the
 * host bridge and the external link handler. The three are wrapped in one strict-mode function,
 * and the script is set to run in the main world at document creation, in the main frame only.
 */
#include "app/injected_scripts.h"

#include <QFile>

namespace zephro {

namespace {

QString resourceText(const QString& path) {
    QFile file(path);
    // A resource that cannot be opened ends the process through qFatal rather than yielding an
    // empty script.
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing built-in resource %s", qPrintable(path));
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QWebEngineScript hostBridgeScript() {
    // One function scope keeps QWebChannel and the bridge's own names off the page's globals.
    const QString source =
        QStringLiteral("(function () {\n'use strict';\n") +
        resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QStringLiteral("\n") +
        resourceText(QStringLiteral(":/zephro/host_bridge.js")) + QStringLiteral("\n") +
        resourceText(QStringLiteral(":/zephro/external_links.js")) + QStringLiteral("\n})();\n");
    QWebEngineScript script;
    script.setName(QStringLiteral("zephro-host-bridge"));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world shares globals with the page's own scripts, which is how the bridge's window
    // property becomes visible to them.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace zephro
