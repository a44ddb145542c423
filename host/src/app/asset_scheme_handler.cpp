/*
 * Answers each request on the app's scheme from the embedded asset catalog. Only GET requests from
 * the app origin get through; the URL path becomes a catalog key, and the matching asset is
 * decompressed and sent back with its MIME type. HTML is first rewritten to carry the stored
 * policy. Each failure maps to its own job error: a refused method, origin or path gives
 * RequestDenied, an unknown key gives UrlNotFound and a failed decompression gives RequestFailed.
 */
#include "app/asset_scheme_handler.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

#include "app/web_engine_setup.h"
#include "core/content_security_policy.h"

namespace zephro {

AssetSchemeHandler::AssetSchemeHandler(std::span<const zephro_lib::EmbeddedAsset> assets,
                                       std::string policy, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), catalog_(assets), policy_(std::move(policy)) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || !isAppOrigin(url)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The path is taken still percent-encoded, and a path the key function rejects is denied
    // rather than reported as missing.
    const auto key = zephro_lib::assetKeyFromUrlPath(url.path(QUrl::FullyEncoded).toStdString());
    if (!key) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const zephro_lib::EmbeddedAsset* asset = catalog_.resolve(*key);
    if (!asset) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    std::optional<std::string> bytes = zephro_lib::decompressAsset(*asset);
    if (!bytes) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // Only HTML gets the policy; every other type is served exactly as decompressed.
    if (asset->mimeType == "text/html") {
        bytes = zephro_lib::withContentSecurityPolicy(*bytes, policy_);
    }
    // The buffer is parented to the job, so Qt frees it together with the job.
    auto* body = new QBuffer(job);
    body->setData(QByteArray::fromStdString(*bytes));
    job->reply(QByteArray(asset->mimeType.data(), static_cast<qsizetype>(asset->mimeType.size())),
               body);
}

}  // namespace zephro
