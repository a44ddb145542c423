// The network getter against a small HTTP server on the loopback interface, served by the same
// thread's event loop while the getter waits in its own.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "platform/http_getter.h"

namespace {

using namespace std::chrono_literals;

// Answers a request on its first readyRead with a canned reply chosen by path, then closes the
// connection; the whole request must arrive in that one read.
class LocalHttpServer {
public:
    LocalHttpServer() {
        // With no port given the system picks a free one, which url reads back through serverPort.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The socket is the context object, so the handler goes away with the socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
            }
        });
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }

    std::string lastUserAgent;

private:
    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        // The second space-separated word of the request line is the path, e.g. "/ok" from "GET
        // /ok HTTP/1.1"; value gives an empty array for a request without one.
        const QByteArray path = request.split(' ').value(1);
        for (const QByteArray& line : request.split('\n')) {
            if (line.toLower().startsWith("user-agent:")) {
                // Eleven is the length of "user-agent:"; when the header repeats, the last one
                // wins.
                lastUserAgent = line.mid(11).trimmed().toStdString();
            }
        }
        const std::string port = std::to_string(server_.serverPort());
        // /to-refused redirects to localhost on the same port, which notLocalhost refuses;
        // /to-file points outside the web.
        const std::map<QByteArray, std::string> replies = {
            {"/ok", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nimage"},
            {"/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"},
            {"/moved", "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n"},
            {"/to-refused", "HTTP/1.1 302 Found\r\nLocation: http://localhost:" + port +
                                "/ok\r\nContent-Length: 0\r\n\r\n"},
            {"/to-file",
             "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"},
        };
        const auto reply = replies.find(path);
        if (reply == replies.end()) return;  // "/slow" and anything else: no answer at all
        socket->write(reply->second.data(), static_cast<qint64>(reply->second.size()));
        socket->disconnectFromHost();
    }

    QTcpServer server_;
};

// Refuses "localhost" so that a redirect there can be told from one to 127.0.0.1.
bool notLocalhost(std::string_view host) { return host != "localhost"; }

// A get yields the final status and body after redirects, or nothing when the host check refuses a
// URL or the request does not complete.
TEST(NetworkHttpGetter, AnswersStatusAndBodyAndStopsWhereItMayNotGo) {
    LocalHttpServer server;
    const auto http = zephro::platform::makeHttpGetter();

    const struct {
        const char* path;
        std::optional<int> status;
        std::string body;
    } cases[] = {
        {"/ok", 200, "image"},    {"/missing", 404, "gone"},
        {"/moved", 200, "image"}, {"/to-refused", std::nullopt, ""},
        {"/to-file", 302, ""},  // Qt follows no redirect out of the web: the redirect is the answer
    };
    for (const auto& c : cases) {
        const auto reply = http->get(server.url(c.path), 4s, notLocalhost);
        ASSERT_EQ(reply.has_value(), c.status.has_value()) << c.path;
        if (reply) {
            EXPECT_EQ(reply->status, *c.status) << c.path;
            EXPECT_EQ(reply->body, c.body) << c.path;
        }
    }
    EXPECT_EQ(server.lastUserAgent, "Zephro");

    // The host check applies to the first URL too, not only to redirect targets.
    EXPECT_EQ(http->get(server.url("/ok"), 4s, [](std::string_view) { return false; }),
              std::nullopt)
        << "the first host is asked too";
    // A non-web scheme gives no reply.
    EXPECT_EQ(http->get("ftp://127.0.0.1/ok", 4s, notLocalhost), std::nullopt);
}

TEST(NetworkHttpGetter, RunsOnAWorkerThreadAsTheHostUsesIt) {
    LocalHttpServer server;  // served by this thread's loop while the worker waits
    const auto http = zephro::platform::makeHttpGetter();
    std::optional<zephro_lib::HttpReply> reply;
    QThreadPool workers;
    QEventLoop loop;
    // The worker blocks inside get while this thread's loop serves the request; quit is queued to
    // the loop's thread, so it takes effect only once loop.exec is running.
    workers.start([&] {
        reply = http->get(server.url("/ok"), 4s, notLocalhost);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joining the pool before reading reply makes the worker's write visible on this thread.
    workers.waitForDone();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "image");
}

// Keeps what a download delivers; refuses chunks after `capacity` bytes.
struct CollectingSink final : zephro_lib::DownloadSink {
    // The default capacity of 1 << 20 bytes (1 MiB) is far above any test body.
    explicit CollectingSink(std::size_t capacity = 1 << 20) : capacity(capacity) {}
    void started(std::optional<std::uint64_t> length) override {
        ++starts;
        contentLength = length;
    }
    bool received(std::string_view chunk) override {
        // Returning false asks the download to stop, as a full disk would.
        if (body.size() + chunk.size() > capacity) return false;
        body += chunk;
        return true;
    }
    std::size_t capacity;
    int starts = 0;
    std::optional<std::uint64_t> contentLength;
    std::string body;
};

TEST(NetworkHttpGetter, DownloadsOnlyASuccessfulBodyIntoTheSink) {
    LocalHttpServer server;
    const auto http = zephro::platform::makeHttpGetter();

    CollectingSink ok;
    // The sink sees only the response after the redirect: one start, with the 5-byte
    // Content-Length of /ok.
    EXPECT_EQ(http->download(server.url("/moved"), 4s, notLocalhost, ok), 200);
    EXPECT_EQ(ok.starts, 1);
    EXPECT_EQ(ok.contentLength, 5u);
    EXPECT_EQ(ok.body, "image");

    CollectingSink missing;
    EXPECT_EQ(http->download(server.url("/missing"), 4s, notLocalhost, missing), 404);
    // A non-success status is returned, but the sink is never started.
    EXPECT_EQ(missing.starts, 0);
    EXPECT_EQ(missing.body, "");

    CollectingSink full(2);  // a disk that fills up
    // A capacity of 2 refuses the 5-byte body, and the refused chunk turns the whole download into
    // nothing.
    EXPECT_EQ(http->download(server.url("/ok"), 4s, notLocalhost, full), std::nullopt);
}

TEST(NetworkHttpGetter, GivesUpAtTheTimeLimit) {
    LocalHttpServer server;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(zephro::platform::makeHttpGetter()->get(server.url("/slow"), 300ms, notLocalhost),
              std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - started;
    // /slow never answers, so the wait must reach the limit yet end well within 3 s.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);
}

}  // namespace

int main(int argc, char** argv) {
    // The QCoreApplication is created before any test runs, since QTcpServer, QEventLoop and the
    // getter rely on Qt's event dispatching.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
