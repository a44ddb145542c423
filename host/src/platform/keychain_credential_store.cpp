#include <qt6keychain/keychain.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <iostream>

#include "platform/credential_store.h"
#include "platform/linux/private_file.h"

namespace zephro::platform {

namespace {

constexpr auto kService = "zephro";
constexpr auto kTokenKey = "zephro-token";

// A locked keyring with nobody to unlock it never answers; after this long the store counts as
// absent for that call.
constexpr std::chrono::seconds kStoreTimeLimit{10};

enum class StoreAnswer { Done, NotFound, Unavailable };

// Runs a keychain job and reports its answer once: when it finishes or when time runs out.
void runJob(QKeychain::Job* job, std::function<void(StoreAnswer, QString reason)> done) {
    auto settled = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, [job, settled, done] {
        if (std::exchange(*settled, true)) return;
        switch (job->error()) {
            case QKeychain::NoError:
                done(StoreAnswer::Done, {});
                break;
            case QKeychain::EntryNotFound:
                done(StoreAnswer::NotFound, {});
                break;
            default:
                done(StoreAnswer::Unavailable, job->errorString());
        }
    });
    QTimer::singleShot(kStoreTimeLimit, job, [settled, done] {
        if (std::exchange(*settled, true)) return;
        done(StoreAnswer::Unavailable, QStringLiteral("no answer within %1 s")
                                           .arg(std::chrono::seconds(kStoreTimeLimit).count()));
    });
    job->start();
}

// The token lives in the system's credential store through qtkeychain (the Secret Service on
// Linux, the Credential Manager on Windows). Where no store answers, it goes to a file only the
// user can read, and one line on standard error says so (never the token itself).
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(std::string fallbackDirectory)
        : fallbackPath_(std::move(fallbackDirectory) + "/credentials") {}

private:
    void read(TokenCallback done) override {
        // A file copy exists only while the last save found no credential store (a save into
        // the store removes it), so it is the newest token: answer with it at once rather than
        // wait on a store that may never answer.
        if (auto saved = readFallback()) {
            done(std::move(saved));
            return;
        }
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(kTokenKey);
        runJob(job, [this, job, done = std::move(done)](StoreAnswer answer, QString reason) {
            if (answer == StoreAnswer::Done) {
                done(job->textData().toStdString());
                return;
            }
            if (answer == StoreAnswer::Unavailable) warnFallback(reason);
            done(std::nullopt);
        });
    }

    void write(const std::string& token, DoneCallback done) override {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setKey(kTokenKey);
        job->setTextData(QString::fromStdString(token));
        runJob(job, [this, token, done = std::move(done)](StoreAnswer answer, QString reason) {
            if (answer == StoreAnswer::Done) {
                linux_backend::removeFile(fallbackPath_);  // a stale copy from an earlier run
                done(true);
                return;
            }
            warnFallback(reason);
            done(writeFallback(token));
        });
    }

    void remove(DoneCallback done) override {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(kTokenKey);
        runJob(job, [this, done = std::move(done)](StoreAnswer answer, QString reason) {
            if (answer == StoreAnswer::Unavailable) warnFallback(reason);
            done(linux_backend::removeFile(fallbackPath_));
        });
    }

    std::optional<std::string> readFallback() const {
        const auto contents = linux_backend::readFile(fallbackPath_);
        if (!contents) return std::nullopt;
        const QJsonValue token =
            QJsonDocument::fromJson(QByteArray::fromStdString(*contents)).object().value(kTokenKey);
        if (!token.isString() || token.toString().isEmpty()) return std::nullopt;
        return token.toString().toStdString();
    }

    bool writeFallback(const std::string& token) const {
        const QJsonObject contents{{kTokenKey, QString::fromStdString(token)}};
        return linux_backend::writePrivateFile(
            fallbackPath_, QJsonDocument(contents).toJson(QJsonDocument::Compact).toStdString());
    }

    void warnFallback(const QString& reason) {
        if (std::exchange(warned_, true)) return;
        std::cerr << "zephro: no credential store answered (" << reason.toStdString()
                  << "); keeping the sign-in token in " << fallbackPath_
                  << ", readable only by you\n";
    }

    std::string fallbackPath_;
    bool warned_ = false;
};

}  // namespace

std::unique_ptr<CredentialStore> makeCredentialStore(const std::string& fallbackDirectory) {
    return std::make_unique<KeychainCredentialStore>(fallbackDirectory);
}

}  // namespace zephro::platform
