/*
 * Unpacks the portable application's gzip-compressed tar archive and plans where an update goes.
 * unpackPortableArchive reads 512-byte headers in turn, checks each checksum, joins a ustar prefix
 * to the name and keeps entries only below the archive's root folder. It creates directories and
 * writes regular files with their data and padding. Errors come back as text, and nothing means
 * success. checkPortableFolder then looks for the executable and the marker, and planInstall names
 * a staging folder beside the application folder.
 */
#include "core/updates/portable_folder.h"

#include <zlib.h>

#include <array>
#include <fstream>
#include <memory>
#include <vector>

namespace zephro_lib::updates {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = 512;
constexpr std::string_view kStagingPrefix = ".zephro-update-";

// Lets unique_ptr close the gzip stream on each return of unpackPortableArchive.
struct GzipCloser {
    void operator()(gzFile file) const { gzclose(file); }
};
using GzipFile = std::unique_ptr<std::remove_pointer_t<gzFile>, GzipCloser>;

bool readExactly(gzFile file, char* into, std::size_t size) {
    while (size > 0) {
        // gzread takes an unsigned count, so reads are capped at 1 MiB; 0 at end of data or -1 on
        // error both fail.
        const int count =
            gzread(file, into, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 20)));
        if (count <= 0) return false;
        into += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

std::string_view field(const std::array<char, kBlock>& header, std::size_t offset,
                       std::size_t size) {
    std::string_view text(header.data() + offset, size);
    // Fields are NUL-padded; one that fills its width has no NUL and is kept whole.
    return text.substr(0, text.find('\0'));
}

std::optional<std::uint64_t> octal(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text.substr(first, last - first + 1)) {
        // Tested before multiplying, so value * 8 + 7 fits in 64 bits; spaces count only at the
        // ends, and "0000644" reads 420.
        if (c < '0' || c > '7' || value > (UINT64_MAX >> 3)) return std::nullopt;
        value = value * 8 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

bool checksumMatches(const std::array<char, kBlock>& header) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
        // The sum counts header bytes unsigned, with the checksum field itself taken as eight
        // spaces.
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    }
    return octal(field(header, 148, 8)) == sum;
}

// The path below the archive's root folder ("" for the root itself), or nothing when the
// name leaves the root or has empty, "." or ".." parts.
std::optional<fs::path> pathInsideRoot(std::string_view name) {
    // A directory name loses its trailing slash, so the root given as "R/" or "R" maps to the
    // empty path, where R is kArchiveRoot.
    if (name.ends_with('/')) name.remove_suffix(1);
    if (name == kArchiveRoot) return fs::path();
    if (!name.starts_with(kArchiveRoot) || name.substr(kArchiveRoot.size(), 1) != "/") {
        return std::nullopt;
    }
    name.remove_prefix(kArchiveRoot.size() + 1);
    fs::path path;
    while (true) {
        const auto slash = name.find('/');
        const auto part = name.substr(0, slash);
        // Empty, "." and ".." parts are refused, so "R//a" and "R/a/../b" never join into a path.
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        path /= fs::path(std::string(part));
        if (slash == std::string_view::npos) return path;
        name.remove_prefix(slash + 1);
    }
}

std::optional<std::string> writeFile(gzFile archive, const fs::path& target, std::uint64_t size,
                                     bool executable) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(1 << 16);
    std::uint64_t left = size;
    while (left > 0 && out) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        if (!readExactly(archive, buffer.data(), count)) return "the archive ends inside a file";
        out.write(buffer.data(), static_cast<std::streamsize>(count));
        left -= count;
    }
    out.close();
    if (!out) return "cannot write " + target.string();
    // Files are padded to whole blocks.
    const auto padding = static_cast<std::size_t>((kBlock - size % kBlock) % kBlock);
    std::array<char, kBlock> skip{};
    if (padding > 0 && !readExactly(archive, skip.data(), padding)) {
        return "the archive ends inside a file";
    }
    std::error_code error;
    // Permissions are replaced, not added: 0755 when the entry's owner-execute bit is set,
    // otherwise 0644.
    fs::permissions(target, executable ? fs::perms(0755) : fs::perms(0644),
                    fs::perm_options::replace, error);
    if (error) return "cannot set the permissions of " + target.string();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> unpackPortableArchive(const fs::path& archive,
                                                 const fs::path& destination) {
    GzipFile file(gzopen(archive.c_str(), "rb"));
    if (!file) return "cannot open " + archive.string();
    bool sawRoot = false;
    std::array<char, kBlock> header{};
    while (true) {
        if (!readExactly(file.get(), header.data(), kBlock)) return "the archive is cut short";
        // Nothing after the first block whose name starts with NUL is read.
        if (header[0] == '\0') break;  // the end-of-archive blocks
        if (!checksumMatches(header)) return "the archive is damaged";

        std::string name(field(header, 0, 100));
        const auto magic = field(header, 257, 6);
        // ustar keeps long paths in two parts: the 155-byte prefix at offset 345 goes before the
        // name, joined with a slash.
        if (magic.starts_with("ustar") && !field(header, 345, 155).empty()) {
            name = std::string(field(header, 345, 155)) + "/" + name;
        }
        const auto inside = pathInsideRoot(name);
        if (!inside) return "the archive holds a file outside its folder: " + name;
        // An unreadable mode counts as 0 and gives 0644; only the size must parse.
        const auto mode = octal(field(header, 100, 8)).value_or(0);
        const auto size = octal(field(header, 124, 12));
        if (!size) return "the archive is damaged";
        const auto target = destination / *inside;

        switch (header[156]) {
            case '5': {
                std::error_code error;
                // The root entry stands for destination itself, which is not created here.
                if (!inside->empty()) fs::create_directory(target, error);
                if (error) return "cannot create " + target.string();
                sawRoot = true;
                break;
            }
            // Type '0' and the older NUL type are regular files; one named as the root itself is
            // refused.
            case '0':
            case '\0':
                if (inside->empty()) return "the archive's folder is a file";
                if (auto problem = writeFile(file.get(), target, *size, (mode & 0100) != 0)) {
                    return problem;
                }
                sawRoot = true;
                break;
            default:
                return "the archive holds a link or a special file: " + name;
        }
    }
    // An archive of end blocks only never sets sawRoot and is refused.
    if (!sawRoot) return "the archive is empty";
    return std::nullopt;
}

std::optional<std::string> checkPortableFolder(const fs::path& folder) {
    std::error_code error;
    const auto executable = folder / kExecutableName;
    if (!fs::is_regular_file(executable, error) ||
        (fs::status(executable, error).permissions() & fs::perms::owner_exec) == fs::perms::none) {
        return "the package has no executable " + std::string(kExecutableName);
    }
    if (!fs::is_regular_file(folder / kPortableMarker, error)) {
        return "the package is not a portable application folder (no " +
               std::string(kPortableMarker) + ")";
    }
    return std::nullopt;
}

std::variant<InstallPlan, InstallRefusal> planInstall(const InstallSite& site,
                                                      std::string_view tag) {
    // Refusals come in order (system package, not portable, not writable), with messages in
    // Russian for the user.
    if (site.systemPackage) {
        return InstallRefusal{
            "Zephro установлен системным менеджером пакетов: обновите его через менеджер "
            "пакетов (например, apt)."};
    }
    if (!site.portable) {
        return InstallRefusal{"Zephro запущен не из переносимой папки приложения (" +
                              site.appFolder.string() +
                              "): эту копию нельзя обновить автоматически."};
    }
    if (!site.writable) {
        return InstallRefusal{"Нет прав на запись в папку приложения " + site.appFolder.string() +
                              ": обновление не установлено."};
    }
    const auto parent = site.appFolder.parent_path();
    // Tag "v2" gives the sibling ".zephro-update-v2" beside the application folder.
    return InstallPlan{site.appFolder, parent / (std::string(kStagingPrefix) + std::string(tag))};
}

// Any sibling whose name starts with the staging prefix counts, whatever tag follows.
bool isLeftoverOfInstall(std::string_view siblingName) {
    return siblingName.starts_with(kStagingPrefix);
}

}  // namespace zephro_lib::updates
