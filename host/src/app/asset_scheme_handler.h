#pragma once

#include <QWebEngineUrlSchemeHandler>

#include <span>
#include <string>

#include "core/embedded_assets.h"

namespace zephro {

// Serves the embedded interface files; HTML documents carry the content security policy.
// Nothing here touches the file system.
class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    AssetSchemeHandler(std::span<const zephro_lib::EmbeddedAsset> assets, std::string policy,
                       QObject* parent);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    zephro_lib::AssetCatalog catalog_;
    std::string policy_;
};

}  // namespace zephro
