/*
 * Tests how a notification image is prepared from a user's avatar text. A data URL is decoded
 * locally. An http or https URL has its host screened and is fetched through an HttpGetter, which
 * FakeHttp replaces to record the URL, the time limit and the redirect rule. The image is written
 * into a folder under a name built from a fixed prefix, a number and the clock in milliseconds,
 * and older images with that prefix are removed along the way.
 */
#include "core/toast_avatar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zephro_lib::HttpReply;

// Answers every request with `reply` and remembers what it was asked.
class FakeHttp final : public zephro_lib::HttpGetter {
public:
    // By default every call succeeds with status 200 and a short body; a nullopt reply plays a
    // fetch that timed out or could not connect.
    explicit FakeHttp(std::optional<HttpReply> reply = HttpReply{200, "image bytes"})
        : reply_(std::move(reply)) {}

    // Keeps only the last time limit and redirect rule, which the tests read after a single call.
    std::optional<HttpReply> get(
        const std::string& url, std::chrono::milliseconds timeLimit,
        const std::function<bool(std::string_view host)>& mayConnectTo) override {
        requested.push_back(url);
        limit = timeLimit;
        redirectRule = mayConnectTo;
        return reply_;
    }

    std::optional<int> download(const std::string&, std::chrono::milliseconds,
                                const std::function<bool(std::string_view)>&,
                                zephro_lib::DownloadSink&) override {
        // Toast images must come through get; any call to download fails the test.
        ADD_FAILURE() << "toast avatars are fetched whole";
        return std::nullopt;
    }

    std::vector<std::string> requested;
    std::chrono::milliseconds limit{};
    std::function<bool(std::string_view)> redirectRule;

private:
    std::optional<HttpReply> reply_;
};

std::string fileContents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ToastImage : public testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() /
                     ("zephro-avatar-test-" + std::to_string(::getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::optional<std::filesystem::path> prepare(std::string_view avatar, FakeHttp& http) {
        // Passes the scratch folder, the number 4242 and a fixed clock, so every file name is
        // predictable.
        return zephro_lib::prepareToastImage(avatar, http, {directory_, 4242, now_});
    }

    std::filesystem::path directory_;
    // 1'700'000'000'123 ms since the epoch; the full millisecond count appears in file names, as
    // in zephro-toast-4242-1700000000123.jpg.
    const std::chrono::system_clock::time_point now_{1'700'000'000'123ms};
};

// Only the exact lowercase subtypes jpeg, png, gif and webp choose their own extension, with jpeg
// becoming jpg; gif89a also gives gif, and any other image subtype gives png. Decoding rejects
// missing padding, characters outside the alphabet, blanks inside the payload, a missing base64
// comma and a non-image type.
TEST(AvatarDataUrl, DecodesStrictBase64AndPicksTheExtensionFromTheSubtype) {
    const struct {
        const char* url;
        std::optional<std::string> bytes;
        const char* extension;
    } cases[] = {
        {"data:image/jpeg;base64,/9j/4A==", std::string("\xFF\xD8\xFF\xE0"), "jpg"},
        {"data:image/png;base64,aGk=", "hi", "png"},
        {"data:image/gif;base64,aGk=", "hi", "gif"},
        {"data:image/gif89a;base64,aGk=", "hi", "gif"},
        {"data:image/webp;base64,aGk=", "hi", "webp"},
        {"data:image/svg+xml;base64,aGk=", "hi", "png"},
        {"data:image/jpg;base64,aGk=", "hi", "png"},
        {"data:image/JPEG;base64,aGk=", "hi", "png"},
        {"data:image/png;base64, \n aGk= \t", "hi", "png"},  // blanks around the payload
        {"data:image/png;base64,aG k=", std::nullopt, ""},   // but not inside it
        {"data:image/png;base64,aGk", std::nullopt, ""},     // padding required
        {"data:image/png;base64,aGk*", std::nullopt, ""},
        {"data:image/png;base64,aGl=", std::nullopt, ""},  // stray bits after the last byte
        {"data:image/png;base64_aGk=", std::nullopt, ""},
        {"data:text/png;base64,aGk=", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto image = zephro_lib::decodeAvatarDataUrl(c.url);
        ASSERT_EQ(image.has_value(), c.bytes.has_value()) << c.url;
        if (image) {
            EXPECT_EQ(image->bytes, *c.bytes) << c.url;
            EXPECT_EQ(image->extension, c.extension) << c.url;
        }
    }
}

// urlHost picks the host out of the URL and isAvatarHostAllowed judges it. Loopback, private,
// link-local, unspecified and broadcast addresses are refused, while neighbours just outside the
// private ranges pass. Localhost is refused in any case, with a trailing dot or as a parent
// domain, and so is any bracketed IPv6 literal and an empty host. Text before @ is user
// information, and ?, # or a backslash end the host, so the address before them is the one judged.
TEST(AvatarHost, RefusesLocalAndPrivateAddressesInEveryFormAParserAccepts) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://cdn.example.com/a.png", true},
        {"http://8.8.8.8/a.png", true},
        {"http://172.15.0.1/", true},
        {"http://172.32.0.1/", true},
        {"http://192.169.0.1/", true},
        {"http://169.253.0.1/", true},
        {"http://1.2.3.4.example.com/", true},
        {"http://localhost@cdn.example.com/", true},  // user information, not the host
        {"http://127.0.0.1/a.png", false},
        {"http://127.8.9.10:8080/a.png", false},
        {"http://192.168.1.5/a.png", false},
        {"http://10.0.0.1/", false},
        {"http://172.16.0.1/", false},
        {"http://172.31.255.255/", false},
        {"http://169.254.169.254/latest", false},
        {"http://0.0.0.0/", false},
        {"http://255.255.255.255/", false},
        {"http://localhost/a.png", false},
        {"http://LocalHost:3001/a.png", false},
        {"http://localhost./", false},
        {"http://app.localhost/", false},
        {"https://[::1]/a.png", false},
        {"https://[2001:db8::1]:443/a.png", false},
        {"http:///a.png", false},
        {"http://:80/a.png", false},
        // Spellings of the loopback address that resolvers and URL parsers accept.
        {"http://127.1/", false},
        {"http://0x7f.0.0.1/", false},
        {"http://0177.0.0.1/", false},
        {"http://2130706433/", false},
        {"http://127.0.0.1./", false},
        {"http://%31%32%37.0.0.1/", false},
        {"http://evil.example@127.0.0.1/", false},
        {"http://127.0.0.1?@evil.example/", false},
        {"http://127.0.0.1#@evil.example/", false},
        {"http://127.0.0.1\\@evil.example/", false},
        {"http://1.2.3.4.5/", false},  // a number last but no address: no resolver looks it up
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zephro_lib::isAvatarHostAllowed(zephro_lib::urlHost(c.url)), c.allowed) << c.url;
    }
}

// The query is dropped and a trailing slash ignored before the text after the last dot is taken;
// with a fragment the result is png. Anything that is not a known lowercase image type gives png,
// including the host's com when the path has no dot. Unlike data URLs, jpeg stays jpeg.
TEST(WebAvatarExtension, TakesTheTextAfterTheLastDotWhenItIsAnImageType) {
    const struct {
        const char* url;
        const char* extension;
    } cases[] = {
        {"https://cdn.example.com/u/avatar.webp?size=64", "webp"},
        {"https://cdn.example.com/u/avatar.jpeg", "jpeg"},
        {"https://cdn.example.com/u/avatar.bmp/", "bmp"},
        {"https://cdn.example.com/u/avatar", "png"},  // the last dot is the host's: "com"
        {"https://localhost/u/avatar", "png"},
        {"https://cdn.example.com/u/avatar.PNG", "png"},
        {"https://cdn.example.com/u/avatar.gif#x", "png"},
        {"https://cdn.example.com/u/avatar.", "png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zephro_lib::webAvatarExtension(c.url), c.extension) << c.url;
    }
}

TEST_F(ToastImage, WritesADataUrlAvatarUnderItsOwnName) {
    FakeHttp http;
    // A data URL never reaches the network; the name joins the prefix, 4242, the clock's
    // 1700000000123 ms, and jpg from the jpeg subtype.
    const auto path = prepare("data:image/jpeg;base64,/9j/4A==", http);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, directory_ / "zephro-toast-4242-1700000000123.jpg");
    EXPECT_EQ(fileContents(*path), "\xFF\xD8\xFF\xE0");
    EXPECT_TRUE(http.requested.empty());
}

TEST_F(ToastImage, GivesNoImageForTextThatIsNoUsableAvatar) {
    FakeHttp http;
    // Refused text includes an empty string, a scheme only, an unpadded or empty payload, a
    // non-http scheme, a leading space, an uppercase scheme and local hosts; none is fetched and
    // no file is written.
    for (const char* avatar : {"", "https:", "data:image/png;base64,aGk", "data:image/png;base64,",
                               "ftp://cdn.example.com/a.png", " https://cdn.example.com/a.png",
                               "HTTPS://cdn.example.com/a.png", "http://127.0.0.1/a.png",
                               "http://192.168.0.10/a.png", "http://localhost/a.png"}) {
        EXPECT_EQ(prepare(avatar, http), std::nullopt) << avatar;
    }
    EXPECT_TRUE(http.requested.empty()) << "refused hosts are never contacted";
    EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

TEST_F(ToastImage, FetchesAWebAvatarWithinFourSecondsAndRefusesTheSameHostsOnRedirects) {
    FakeHttp http(HttpReply{200, "webp bytes"});
    const auto path = prepare("https://cdn.example.com/u/avatar.webp?size=64", http);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->filename(), "zephro-toast-4242-1700000000123.webp");
    EXPECT_EQ(fileContents(*path), "webp bytes");
    EXPECT_EQ(http.requested,
              std::vector<std::string>{"https://cdn.example.com/u/avatar.webp?size=64"});
    // The fetch is limited to 4000 ms, and redirects are screened by the same host rule, which
    // here also refuses a bare IPv6 loopback and the short loopback spelling.
    EXPECT_EQ(http.limit, 4000ms);
    EXPECT_TRUE(http.redirectRule("media.example.org"));
    for (const char* host : {"127.0.0.1", "localhost", "10.1.2.3", "[::1]", "::1", "127.1"}) {
        EXPECT_FALSE(http.redirectRule(host)) << host;
    }

    // The extension comes from the URL, not the bytes: a URL without one gives .png even though
    // the body is the same webp reply.
    EXPECT_EQ(prepare("https://cdn.example.com/avatar", http)->extension(), ".png");
}

TEST_F(ToastImage, GivesNoImageWhenTheFetchFailsOrIsNotASuccess) {
    const struct {
        const char* description;
        std::optional<HttpReply> reply;
    } cases[] = {
        {"not found", HttpReply{404, "<html>missing</html>"}},
        {"server error", HttpReply{500, ""}},
        {"redirect not followed", HttpReply{302, ""}},
        {"empty image", HttpReply{200, ""}},
        {"slower than the limit, or no connection", std::nullopt},
    };
    // Any status but 200, an empty body, or no reply gives no image and leaves the folder empty; a
    // 302 counts as a failure here.
    for (const auto& c : cases) {
        FakeHttp http(c.reply);
        EXPECT_EQ(prepare("https://cdn.example.com/a.png", http), std::nullopt) << c.description;
    }
    EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

TEST_F(ToastImage, GivesNoImageWithAClockBefore1970OrAnUnwritableDirectory) {
    FakeHttp http;
    // A time 5 s before the epoch gives no image, and so does a directory that does not exist.
    EXPECT_EQ(
        zephro_lib::prepareToastImage("data:image/png;base64,aGk=", http,
                                      {directory_, 1, std::chrono::system_clock::time_point(-5s)}),
        std::nullopt);
    EXPECT_EQ(zephro_lib::prepareToastImage("data:image/png;base64,aGk=", http,
                                            {directory_ / "missing", 1, now_}),
              std::nullopt);
}

TEST_F(ToastImage, RemovesOnlyToastImagesOlderThanAnHour) {
    // Gives a file an age by setting its time to now_ minus that age, converted from the system
    // clock to the file clock.
    const auto touch = [this](const std::string& name, std::chrono::seconds age) {
        std::ofstream(directory_ / name) << "x";
        std::filesystem::last_write_time(directory_ / name,
                                         std::chrono::file_clock::from_sys(now_ - age));
    };
    // Two hours and 3601 s are over the hour, so those files go; the 59 min file stays, as does a
    // two-hour file without the zephro-toast- prefix.
    touch("zephro-toast-1-100.png", 2h);
    touch("zephro-toast-9-100.gif", 3601s);
    touch("zephro-toast-2-200.png", 59min);
    touch("other-2-200.png", 2h);

    FakeHttp http;
    // The cleanup runs as part of prepare, with no separate call.
    const auto written = prepare("data:image/png;base64,aGk=", http);
    ASSERT_TRUE(written);

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other-2-200.png", "zephro-toast-2-200.png",
                                              "zephro-toast-4242-1700000000123.png"}));

    // The file a toast has just written is never removed, whatever its time says.
    touch("zephro-toast-4242-1700000000123.png", 5h);
    zephro_lib::removeStaleToastImages(directory_, *written, now_);
    EXPECT_TRUE(std::filesystem::exists(*written));
}

}  // namespace
