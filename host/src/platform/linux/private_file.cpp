/*
 * Small file helpers built on POSIX calls. writePrivateFile writes a 0600 file atomically: it
 * writes a temporary beside the target, syncs it and renames it over the target. readFile reads a
 * whole file and removeFile deletes one. FileDescriptor closes its descriptor on every return path
 * unless closeNow already did.
 */
#include "platform/linux/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zephro::platform::linux_backend {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes once and reports the result, which the destructor cannot; fd_ becomes -1 so the
    // destructor does not close again.
    bool closeNow() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const std::string& contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        // A write interrupted by a signal is retried; a zero return counts as failure, so the loop
        // cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool writePrivateFile(const std::string& path, const std::string& contents) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path directory = fs::path(path).parent_path();
    // Only the deepest folder gets 0700; parents created along the way keep the default mode.
    // Errors are ignored here and surface as a failed open below.
    if (!directory.empty() && !fs::exists(directory, error)) {
        fs::create_directories(directory, error);
        fs::permissions(directory, fs::perms::owner_all, error);
    }

    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0) return false;
    // fchmod undoes any narrowing of 0600 by the umask; the fsync before the rename makes the
    // renamed file hold the whole contents after a crash.
    const bool written = ::fchmod(file.get(), 0600) == 0 && writeAll(file.get(), contents) &&
                         ::fsync(file.get()) == 0 && file.closeNow();
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // Reads the file byte for byte in binary mode; an empty file gives an empty string, not
    // nullopt.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A file that is already missing counts as removed.
bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

}  // namespace zephro::platform::linux_backend
