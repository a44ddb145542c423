#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "platform/http_getter.h"

namespace zephro::platform {

namespace {

bool isWebUrl(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Qt's own network stack, run to completion in a local event loop on the calling thread.
class NetworkHttpGetter final : public zephro_lib::HttpGetter {
public:
    std::optional<zephro_lib::HttpReply> get(
        const std::string& address, std::chrono::milliseconds timeLimit,
        const std::function<bool(std::string_view host)>& mayConnectTo) override {
        const QUrl url(QString::fromStdString(address));
        if (!isWebUrl(url) || !mayConnectTo(url.host().toStdString())) return std::nullopt;

        QNetworkAccessManager network;
        network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Zephro"));
        QNetworkReply* reply = network.get(request);  // owned by `network`

        bool stopped = false;  // timed out, or redirected somewhere it may not go
        QObject::connect(
            reply, &QNetworkReply::redirected, reply,
            [reply, &stopped, &mayConnectTo, from = url](const QUrl& target) {
                const bool downgrade = from.scheme() == QLatin1String("https") &&
                                       target.scheme() != QLatin1String("https");
                if (isWebUrl(target) && !downgrade && mayConnectTo(target.host().toStdString())) {
                    emit reply->redirectAllowed();
                } else {
                    stopped = true;
                    reply->abort();
                }
            });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &stopped] {
            stopped = true;
            reply->abort();
        });
        deadline.start(timeLimit);
        if (!reply->isFinished()) loop.exec();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<zephro_lib::HttpReply> answer;
        if (!stopped && status.isValid()) {
            answer = zephro_lib::HttpReply{status.toInt(), reply->readAll().toStdString()};
        }
        return answer;
    }
};

}  // namespace

std::unique_ptr<zephro_lib::HttpGetter> makeHttpGetter() {
    return std::make_unique<NetworkHttpGetter>();
}

}  // namespace zephro::platform
