#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Turns a chat sender's avatar (a data URL or a web address) into an image file a desktop
// notification can show. No window system and no network code in here: the fetch goes through
// `HttpGetter`, so tests drive it with a local server or a fake.
namespace zephro_lib {

struct HttpReply {
    int status = 0;
    std::string body;
};

// Receives a download's body as it arrives.
class DownloadSink {
public:
    virtual ~DownloadSink() = default;

    // Once, before the first chunk; the size when the server announced one.
    virtual void started(std::optional<std::uint64_t> contentLength) = 0;
    // False stops the download (the chunk could not be kept).
    virtual bool received(std::string_view chunk) = 0;
};

class HttpGetter {
public:
    virtual ~HttpGetter() = default;

    // One GET request with the user agent "Zephro", over within `timeLimit` all told. Before it
    // connects anywhere, first or after a redirect, it asks `mayConnectTo` with the host name as
    // its URL parser reads it and stops on a no. Nothing on a transport failure, a time-out or a
    // refused host; otherwise the final status and the whole body.
    virtual std::optional<HttpReply> get(
        const std::string& url, std::chrono::milliseconds timeLimit,
        const std::function<bool(std::string_view host)>& mayConnectTo) = 0;

    // The same request for a large body: a 200 answer's body goes to `sink` as it arrives, and
    // the final status is answered; any other status delivers nothing to the sink. Nothing on a
    // transport failure, a time-out, a refused host or a sink that stopped.
    virtual std::optional<int> download(
        const std::string& url, std::chrono::milliseconds timeLimit,
        const std::function<bool(std::string_view host)>& mayConnectTo, DownloadSink& sink) = 0;
};

inline constexpr std::chrono::milliseconds kAvatarFetchLimit{4000};
inline constexpr std::chrono::seconds kToastImageLifetime{3600};
inline constexpr std::string_view kToastImagePrefix = "zephro-toast-";

// Image bytes and the file extension they are saved under.
struct AvatarImage {
    std::string bytes;
    std::string extension;
};

// The image of a "data:image/<subtype>;base64,<payload>" URL, or nothing when the text is not
// one or its payload is not strict standard Base64 (padding required).
std::optional<AvatarImage> decodeAvatarDataUrl(std::string_view text);

// Whether the avatar host may be contacted: no IPv6 literal (bracketed or not), "localhost", or
// IPv4 address that is unspecified, broadcast, loopback, private or link-local. IPv4 literals are
// read as URL parsers read them ("127.1", "0x7f.1", "2130706433" all name the loopback address).
// `host` is as it appears in the URL, in any letter case.
bool isAvatarHostAllowed(std::string_view host);

// The host of an http(s) URL as a URL parser finds it: after "//", up to the first "/", "?",
// "#" or "\", without user information or port, trimmed and lower-cased. Empty when none.
std::string urlHost(std::string_view url);

// The extension a web avatar is saved under: the text after the URL's last ".", cut before the
// first "/" or "?", when it is one of jpeg, webp, png, jpg, gif, bmp; otherwise "png".
std::string webAvatarExtension(std::string_view url);

// Where the image of one toast goes: "zephro-toast-<pid>-<milliseconds since 1970>.<ext>".
std::string toastImageFileName(std::uint64_t processId, std::chrono::milliseconds sinceEpoch,
                               std::string_view extension);

struct ToastImageContext {
    std::filesystem::path directory;  // the system's temporary directory
    std::uint64_t processId;
    std::chrono::system_clock::time_point now;
};

// The whole conversion: decodes or fetches the avatar, writes it to a new file in the context's
// directory, then removes files of earlier toasts last modified over an hour ago. The path of
// the file, or nothing when there is no image to show. Blocks on the network: run it off the
// event loop.
std::optional<std::filesystem::path> prepareToastImage(std::string_view avatar, HttpGetter& http,
                                                       const ToastImageContext& context);

// Removes toast images other than `keep` last modified more than an hour before `now`. Errors
// are ignored.
void removeStaleToastImages(const std::filesystem::path& directory,
                            const std::filesystem::path& keep,
                            std::chrono::system_clock::time_point now);

}  // namespace zephro_lib
