/*
 * Performs blocking HTTP(S) GET requests with Qt's network stack for the HttpGetter interface. get
 * and download both go through run, which builds the request, checks every redirect against the
 * caller's host rule, enforces the time limit, and spins a local event loop until the reply
 * finishes. get keeps the whole body, while download hands each chunk of a 200 reply to a
 * DownloadSink as it arrives. A stopped, refused or broken-off request yields nothing.
 */
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "platform/http_getter.h"

namespace zephro::platform {

namespace {

// Only valid http and https URLs pass, both for the first address and for each redirect target.
bool isWebUrl(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

using HostRule = std::function<bool(std::string_view host)>;

// Qt's own network stack, run to completion in a local event loop on the calling thread.
class NetworkHttpGetter final : public zephro_lib::HttpGetter {
public:
    std::optional<zephro_lib::HttpReply> get(const std::string& address,
                                             std::chrono::milliseconds timeLimit,
                                             const HostRule& mayConnectTo) override {
        // Stays empty when run never calls back: a refused host, a timeout, a blocked redirect, or
        // no HTTP status.
        std::optional<zephro_lib::HttpReply> answer;
        // Without an onData callback the body is read only once the reply has finished, so get
        // holds all of it in memory.
        run(address, timeLimit, mayConnectTo, nullptr, [&](QNetworkReply& reply, int status) {
            answer = zephro_lib::HttpReply{status, reply.readAll().toStdString()};
        });
        return answer;
    }

    std::optional<int> download(const std::string& address, std::chrono::milliseconds timeLimit,
                                const HostRule& mayConnectTo,
                                zephro_lib::DownloadSink& sink) override {
        bool started = false;
        const auto deliver = [&](QNetworkReply& reply) {
            const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A non-200 body is not passed to the sink, but the request continues, so its final
            // status can still be reported.
            if (status.toInt() != 200) return true;  // not the package: nothing to keep
            if (!started) {
                started = true;
                const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
                // Content-Length becomes the sink's expected size; when the header is absent the
                // size is unknown.
                sink.started(length.isValid() ? std::optional<std::uint64_t>(length.toULongLong())
                                              : std::nullopt);
            }
            const QByteArray chunk = reply.readAll();
            // An empty read is not a failure; false from the sink stops the request.
            return chunk.isEmpty() || sink.received({chunk.constData(), std::size_t(chunk.size())});
        };
        std::optional<int> answer;
        run(address, timeLimit, mayConnectTo, deliver, [&](QNetworkReply& reply, int status) {
            // Drains data that arrived after the last readyRead; if the sink refuses it, no status
            // is reported.
            if (!deliver(reply)) return;
            if (status == 200 && !started) sink.started(0);  // an empty body
            answer = status;
        });
        return answer;
    }

private:
    // Sends the request and waits for its end. `onData` (optional) takes the body as it
    // arrives and may stop the request; `onFinished` hears the final status of a request that
    // was not stopped.
    static void run(const std::string& address, std::chrono::milliseconds timeLimit,
                    const HostRule& mayConnectTo, const std::function<bool(QNetworkReply&)>& onData,
                    const std::function<void(QNetworkReply&, int status)>& onFinished) {
        const QUrl url(QString::fromStdString(address));
        if (!isWebUrl(url) || !mayConnectTo(url.host().toStdString())) return;

        QNetworkAccessManager network;
        // With this policy Qt waits for redirectAllowed before following a redirect, so each
        // target is checked below first.
        network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Zephro"));
        QNetworkReply* reply = network.get(request);  // owned by `network`

        bool stopped = false;  // timed out, redirected somewhere it may not go, or refused data
        const auto stop = [reply, &stopped] {
            stopped = true;
            reply->abort();
        };
        QObject::connect(
            reply, &QNetworkReply::redirected, reply,
            [reply, stop, &mayConnectTo, from = url](const QUrl& target) {
                // A redirect from https to any other scheme is a downgrade and stops the request;
                // http to https is allowed.
                const bool downgrade = from.scheme() == QLatin1String("https") &&
                                       target.scheme() != QLatin1String("https");
                if (isWebUrl(target) && !downgrade && mayConnectTo(target.host().toStdString())) {
                    emit reply->redirectAllowed();
                } else {
                    stop();
                }
            });
        if (onData) {
            // Chunks go to onData as they arrive, so a download's body is never held whole in
            // memory.
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, stop, &onData] {
                if (!onData(*reply)) stop();
            });
        }
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        // A timeout aborts through stop, which also marks the request as stopped so its partial
        // result is discarded.
        QObject::connect(&deadline, &QTimer::timeout, reply, stop);
        deadline.start(timeLimit);
        // A reply that has already finished would never emit finished again, and exec would then
        // wait until the deadline.
        if (!reply->isFinished()) loop.exec();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // For downloads, errors below ContentAccessDenied are connection or proxy failures that
        // cut the body off, so no status is reported. HTTP errors such as 404 still report their
        // status.
        const bool brokenOff = onData && reply->error() != QNetworkReply::NoError &&
                               reply->error() < QNetworkReply::ContentAccessDenied;
        // Without a status there was no HTTP answer at all, and nothing is reported.
        if (!stopped && !brokenOff && status.isValid()) onFinished(*reply, status.toInt());
    }
};

}  // namespace

std::unique_ptr<zephro_lib::HttpGetter> makeHttpGetter() {
    return std::make_unique<NetworkHttpGetter>();
}

}  // namespace zephro::platform
