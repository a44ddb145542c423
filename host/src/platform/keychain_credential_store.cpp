#include <qt6keychain/keychain.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <iostream>

#include "platform/credential_store.h"
#include "platform/linux/private_file.h"

namespace zephro::platform {

namespace {

constexpr auto kService = "zephro";
constexpr auto kTokenKey = "zephro-token";

// The token lives in the system's credential store through qtkeychain (the Secret Service on
// Linux, the Credential Manager on Windows). Where no store answers, it goes to a file only the
// user can read, and one line on standard error says so (never the token itself).
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(std::string fallbackDirectory)
        : fallbackPath_(std::move(fallbackDirectory) + "/credentials") {}

private:
    void read(TokenCallback done) override {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(kTokenKey);
        QObject::connect(job, &QKeychain::Job::finished, [this, job, done = std::move(done)] {
            if (job->error() == QKeychain::NoError) {
                done(job->textData().toStdString());
            } else if (job->error() == QKeychain::EntryNotFound) {
                // Stored while no credential store answered, perhaps.
                done(readFallback());
            } else {
                warnFallback(job->errorString());
                done(readFallback());
            }
        });
        job->start();
    }

    void write(const std::string& token, DoneCallback done) override {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setKey(kTokenKey);
        job->setTextData(QString::fromStdString(token));
        QObject::connect(job, &QKeychain::Job::finished,
                         [this, job, token, done = std::move(done)] {
                             if (job->error() == QKeychain::NoError) {
                                 linux_backend::removeFile(fallbackPath_);
                                 done(true);
                             } else {
                                 warnFallback(job->errorString());
                                 done(writeFallback(token));
                             }
                         });
        job->start();
    }

    void remove(DoneCallback done) override {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(kTokenKey);
        QObject::connect(job, &QKeychain::Job::finished, [this, job, done = std::move(done)] {
            const bool storeCleared =
                job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
            const bool fileCleared = linux_backend::removeFile(fallbackPath_);
            if (!storeCleared) warnFallback(job->errorString());
            done(fileCleared);
        });
        job->start();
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
        if (warned_) return;
        warned_ = true;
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
