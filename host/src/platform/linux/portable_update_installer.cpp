// Linux: the portable application folder is swapped for the new one with
// renameat2(RENAME_EXCHANGE), after every new file and folder has been flushed to disk.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QProcess>

#include <iostream>

#include "core/updates/portable_folder.h"
#include "platform/update_installer.h"

namespace zephro::platform {

namespace {

namespace fs = std::filesystem;
using namespace zephro_lib::updates;

// Opens `path` with `flags` and fsyncs it; true only when both the fsync and the close succeed.
// For a folder, the fsync makes its entries durable.
bool flush(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed;
}

// Every file and folder under `folder`, and the folder itself, reach the disk.
bool flushTree(const fs::path& folder) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // Folders are opened with O_DIRECTORY, files plainly; the top folder itself is flushed
        // last, after everything under it.
        const bool isFolder = it->is_directory(error);
        if (!flush(it->path(), isFolder ? O_RDONLY | O_DIRECTORY : O_RDONLY)) return false;
    }
    // An error while walking counts as failure, so a partly visited tree is never reported as
    // flushed.
    return !error && flush(folder, O_RDONLY | O_DIRECTORY);
}

// The folder and its parent must both allow writing and entering, since the swap renames entries
// in the parent; errors from exists read as a missing marker.
InstallSite inspect(const fs::path& appFolder) {
    std::error_code error;
    return {appFolder, fs::exists(appFolder / kSystemPackageMarker, error),
            fs::exists(appFolder / kPortableMarker, error),
            ::access(appFolder.c_str(), W_OK | X_OK) == 0 &&
                ::access(appFolder.parent_path().c_str(), W_OK | X_OK) == 0};
}

// Staging folders of installs that a crash or a power cut interrupted.
void removeLeftovers(const fs::path& parent) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        // isLeftoverOfInstall decides which names are leftovers; errors while listing or removing
        // are ignored, so a stale folder that cannot be removed does not block the install.
        if (isLeftoverOfInstall(entry.path().filename().string())) {
            fs::remove_all(entry.path(), error);
        }
    }
}

bool exchange(const fs::path& a, const fs::path& b) {
    // RENAME_EXCHANGE swaps the two names atomically: both must exist, and the application folder
    // is never missing.
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace

std::optional<std::string> installRefusal(const fs::path& appFolder) {
    std::error_code error;
    // canonical resolves links, so staging and the swap happen beside the real folder, not beside
    // a link to it.
    const auto folder = fs::canonical(appFolder, error);
    if (error) return "Папка приложения не найдена: " + appFolder.string();
    // Only a refusal matters here, so the text "check" is passed where an install passes its
    // process id.
    const auto planned = planInstall(inspect(folder), "check");
    if (const auto* refusal = std::get_if<InstallRefusal>(&planned)) return refusal->message;
    return std::nullopt;
}

std::optional<std::string> installVerifiedPackage(const fs::path& package,
                                                  const fs::path& appFolder) {
    std::error_code error;
    const auto folder = fs::canonical(appFolder, error);
    if (error) return "Папка приложения не найдена: " + appFolder.string();
    const auto planned = planInstall(inspect(folder), std::to_string(::getpid()));
    if (const auto* refusal = std::get_if<InstallRefusal>(&planned)) return refusal->message;
    const auto& plan = std::get<InstallPlan>(planned);

    removeLeftovers(folder.parent_path());
    // create_directory returns false for a folder that already exists, so an existing staging path
    // is refused rather than reused.
    if (!fs::create_directory(plan.staging, error) || error) {
        return "Не удалось подготовить папку для обновления рядом с " + folder.string();
    }
    // Every failing return below removes the staging folder. Before the exchange it holds the new
    // files; after it, the old ones.
    const auto discardStaging = [&] { fs::remove_all(plan.staging, error); };

    auto problem = unpackPortableArchive(package, plan.staging);
    if (!problem) problem = checkPortableFolder(plan.staging);
    if (problem) {
        std::cerr << "[updater] " << *problem << '\n';
        discardStaging();
        return "Не удалось распаковать обновление (пакет повреждён или на диске нет места): "
               "файлы приложения не изменены.";
    }
    // The new tree reaches the disk before the swap, so after a crash the application folder never
    // names unwritten files.
    if (!flushTree(plan.staging)) {
        discardStaging();
        return "Не удалось записать обновление на диск (нет места?): файлы приложения не "
               "изменены.";
    }
    if (!exchange(plan.staging, folder)) {
        discardStaging();
        return "Не удалось заменить папку приложения: файлы приложения не изменены.";
    }
    // The old files now sit under the staging name; the running process keeps its open copy.
    flush(folder.parent_path(), O_RDONLY | O_DIRECTORY);
    discardStaging();
    return std::nullopt;
}

bool startDetached(const fs::path& executable) {
    // Runs the executable with no arguments, as a process not tied to this one.
    return QProcess::startDetached(QString::fromStdString(executable.string()), {});
}

}  // namespace zephro::platform
