/*
 * Fetches the update manifest, remembers the release it offers, and on request downloads that
 * package, checks its minisign signature against the build's key and hands it to the platform
 * installer. check() replaces offered_ under offeredLock_. install() proceeds only for a version
 * equal to the stored one, so a check must come first, and a later check can withdraw the offer.
 * PackageDownload streams the body into a temporary file and turns byte counts into page events.
 * requestRestart() records the executable in the shared RestartRequest before queueing the event
 * loop's exit.
 */
#include "app/update_facility.h"

#include <QCoreApplication>
#include <QTemporaryFile>

#include <chrono>
#include <fstream>
#include <iostream>

#include "app/host_bridge.h"
#include "core/toast_avatar.h"
#include "core/updates/minisign.h"
#include "core/updates/portable_folder.h"
#include "platform/update_installer.h"

namespace zephro {

namespace {

using namespace std::chrono_literals;
using zephro_lib::CommandError;
using zephro_lib::Json;
using namespace zephro_lib::updates;

// The manifest fetch gets 15 seconds; the package download may take up to 30 minutes (1,800,000
// ms).
constexpr auto kManifestTimeLimit = 15s;
constexpr auto kPackageTimeLimit = std::chrono::milliseconds(30min);
// Minimum gap between Progress events: with a chunk every 10 ms, about five chunks are summed into
// one event.
constexpr auto kProgressInterval = 50ms;

// The manifest address is a setting of the build and the package is checked against the
// build's key, so any host may serve them.
bool anyHost(std::string_view) { return true; }

// Text for the log line written when a signature is refused; the user sees only a general message.
const char* describe(SignatureCheck check) {
    switch (check) {
        case SignatureCheck::Verified:
            return "verified";
        case SignatureCheck::Malformed:
            return "the signature is not a minisign signature";
        case SignatureCheck::UnknownAlgorithm:
            return "unknown signature algorithm";
        case SignatureCheck::OtherKey:
            return "signed by another key";
        case SignatureCheck::BadSignature:
            return "the package does not match its signature";
        case SignatureCheck::BadTrustedComment:
            return "the trusted comment does not verify";
        case SignatureCheck::Unreadable:
            return "the package could not be read";
    }
    return "unknown";
}

// Writes the package to a private temporary file and reports progress to the page, a
// "Progress" event at most every 50 ms.
class PackageDownload final : public zephro_lib::DownloadSink {
public:
    PackageDownload(QTemporaryFile& file, HostEvents& events) : file_(file), events_(events) {}

    void started(std::optional<std::uint64_t> contentLength) override {
        Json payload{{"event", "Started"}};
        if (contentLength) payload["contentLength"] = *contentLength;
        events_.emitEvent(kUpdateDownloadEvent, payload);
        lastReport_ = std::chrono::steady_clock::now();
    }

    // A short write marks the download as failed and returns false; downloadVerifyInstall reads
    // writeFailed() afterwards to report a disk problem rather than a network one.
    bool received(std::string_view chunk) override {
        if (file_.write(chunk.data(), static_cast<qint64>(chunk.size())) !=
            static_cast<qint64>(chunk.size())) {
            writeFailed_ = true;
            return false;
        }
        // Bytes accumulate until 50 ms have passed since the last report, then go out as one
        // Progress event whose chunkLength is their sum.
        unreported_ += chunk.size();
        if (std::chrono::steady_clock::now() - lastReport_ >= kProgressInterval) reportProgress();
        return true;
    }

    // Sends the bytes not yet reported before Finished, so the chunkLength values add up to the
    // whole package; called only after an HTTP 200.
    void finish() {
        reportProgress();
        events_.emitEvent(kUpdateDownloadEvent, Json{{"event", "Finished"}});
    }

    bool writeFailed() const { return writeFailed_; }

private:
    void reportProgress() {
        // With nothing pending no event is sent, so a finish right after a report emits only
        // Finished.
        if (unreported_ == 0) return;
        events_.emitEvent(kUpdateDownloadEvent,
                          Json{{"event", "Progress"}, {"chunkLength", unreported_}});
        unreported_ = 0;
        lastReport_ = std::chrono::steady_clock::now();
    }

    QTemporaryFile& file_;
    HostEvents& events_;
    std::uint64_t unreported_ = 0;
    std::chrono::steady_clock::time_point lastReport_;
    bool writeFailed_ = false;
};

}  // namespace

UpdateFacility::UpdateFacility(UpdateSettings settings, zephro_lib::HttpGetter& http,
                               HostEvents& events, RestartRequest& restart)
    : settings_(std::move(settings)), http_(http), events_(events), restart_(restart) {}

zephro_lib::CommandOutcome UpdateFacility::check() {
    const auto reply = http_.get(settings_.manifestUrl, kManifestTimeLimit, anyHost);
    if (!reply) return CommandError{"the update manifest could not be fetched"};
    std::optional<OfferedRelease> offered;
    // A 404 leaves offered empty, so the stored offer is cleared and the answer is null; a failed
    // fetch or any other non-200 status returns before the lock and keeps the earlier offer.
    if (reply->status != 404) {  // 404: nothing published
        if (reply->status != 200) {
            return CommandError{"the update manifest answered HTTP " +
                                std::to_string(reply->status)};
        }
        auto reading = readManifest(reply->body, settings_.currentVersion, kThisPlatform);
        // A manifest error also keeps offered_; when the reading holds neither alternative,
        // offered stays empty and the answer is null.
        if (const auto* error = std::get_if<ManifestError>(&reading)) {
            return CommandError{error->message};
        }
        if (auto* release = std::get_if<OfferedRelease>(&reading)) offered = std::move(*release);
    }

    // The lock covers only the store, so a slow fetch never blocks install() from reading the
    // offer.
    const std::lock_guard lock(offeredLock_);
    offered_ = offered;
    if (!offered) return Json(nullptr);
    return Json{
        {"version", offered->version}, {"notes", offered->notes}, {"pub_date", offered->pubDate}};
}

zephro_lib::CommandOutcome UpdateFacility::install(const std::string& version) {
    // exchange returns the previous value: a second caller sees true and refuses without touching
    // the flag, which only the running install clears.
    if (installing_.exchange(true)) return CommandError{"Обновление уже устанавливается"};
    std::optional<OfferedRelease> release;
    {
        const std::lock_guard lock(offeredLock_);
        // Copied under the lock so the release stays valid even if a check replaces offered_
        // during the download.
        if (offered_ && offered_->version == version) release = offered_;
    }
    auto outcome =
        release ? downloadVerifyInstall(*release) : CommandError{"Обновление не найдено"};
    installing_ = false;
    return outcome;
}

zephro_lib::CommandOutcome UpdateFacility::downloadVerifyInstall(const OfferedRelease& release) {
    const auto key = decodeSigningKeySetting(settings_.signingKey);
    if (!key) {
        return CommandError{
            "В этой сборке не задан ключ подписи обновлений: обновление не "
            "установлено."};
    }
    // Refuse before the download when the folder cannot be replaced anyway.
    if (auto refusal = platform::installRefusal(settings_.appFolder)) {
        return CommandError{*refusal};
    }

    QTemporaryFile file;  // private (0600), removed when done
    if (!file.open()) return CommandError{"Не удалось создать временный файл для обновления."};
    PackageDownload download(file, events_);
    const auto status = http_.download(release.url, kPackageTimeLimit, anyHost, download);
    // A failed write is checked before the status, because the status says nothing about the disk;
    // the flush on 200 pushes buffered bytes out before the file is reopened by name below.
    if (download.writeFailed() || (status == 200 && !file.flush())) {
        return CommandError{"Не удалось сохранить обновление (нет места на диске?)."};
    }
    if (!status) return CommandError{"Не удалось скачать обновление: нет связи с сервером."};
    if (*status != 200) {
        return CommandError{"Сервер обновлений ответил ошибкой " + std::to_string(*status) + "."};
    }
    download.finish();

    std::ifstream package(file.fileName().toStdString(), std::ios::binary);
    const auto check = verifyMinisign(package, release.signature, *key);
    if (check != SignatureCheck::Verified) {
        std::cerr << "[updater] package " << release.url << " refused: " << describe(check) << '\n';
        return CommandError{"Подпись обновления не прошла проверку: обновление не установлено."};
    }
    if (auto problem =
            platform::installVerifiedPackage(file.fileName().toStdString(), settings_.appFolder)) {
        return CommandError{*problem};
    }
    return Json(nullptr);
}

// Refuses, leaving restart_ unset, when the owner-execute bit of the app folder's executable is
// clear.
bool UpdateFacility::requestRestart() {
    const auto executable = settings_.appFolder / kExecutableName;
    std::error_code error;
    if ((std::filesystem::status(executable, error).permissions() &
         std::filesystem::perms::owner_exec) == std::filesystem::perms::none) {
        return false;
    }
    restart_.executable = executable;
    // Queued so the exit happens after this call returns to the event loop; restart_ is filled
    // first so code running after the loop finds the executable.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return true;
}

}  // namespace zephro
