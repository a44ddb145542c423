#pragma once

#include <QWebEngineScript>

namespace zephro {

// The script that gives the page window.__ZEPHRO_HOST__ and hands external links to the host,
// injected into the main frame before any page script runs.
QWebEngineScript hostBridgeScript();

}  // namespace zephro
