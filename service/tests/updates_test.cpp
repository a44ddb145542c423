// The update manifest and its packages: the manifest's form, a package signed with minisign
// that verifies once downloaded, and nothing served beyond what the manifest names.
#include "support/service_fixture.h"

#include <cstdlib>
#include <fstream>

namespace zephro::testing {
namespace {

// Binary mode keeps bytes such as NUL and 0xFF unchanged. The temporary stream flushes and closes
// at the end of the statement.
void write_file(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

// Reads the whole file in binary, byte for byte, through stream iterators.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the command through the shell with all output discarded. Callers only compare the status
// against zero.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class Updates : public ServiceFixture {
protected:
    // The directories are created before the base SetUp, so updates_dir_ already names a real
    // directory whenever configure is asked for the service's config.
    void SetUp() override {
        updates_dir_ = make_temp_dir();
        keys_dir_ = make_temp_dir();
        ServiceFixture::SetUp();
    }

    // Runs in the reverse order of SetUp: the base teardown first, then the directories are
    // removed.
    void TearDown() override {
        ServiceFixture::TearDown();
        std::filesystem::remove_all(updates_dir_);
        std::filesystem::remove_all(keys_dir_);
    }

    void configure(ServiceConfig& config) override { config.updates_dir = updates_dir_; }

    // A package signed with a throwaway minisign key, as a release would be.
    void publish_signed_package(const std::string& name, const std::string& content) {
        write_file(updates_dir_ / name, content);
        // -G makes a new key pair, and -W writes the secret key without a password, so nothing
        // prompts.
        ASSERT_EQ(run("minisign -G -W -p " + public_key().string() + " -s " +
                      (keys_dir_ / "release.key").string()),
                  0);
        ASSERT_EQ(run("minisign -S -s " + (keys_dir_ / "release.key").string() + " -m " +
                      (updates_dir_ / name).string() + " -t 'zephro " + name + "'"),
                  0);
    }

    std::filesystem::path public_key() const { return keys_dir_ / "release.pub"; }

    HttpResult fetch(const std::string& target) { return http_request(port(), "GET", target); }

    std::filesystem::path updates_dir_;
    std::filesystem::path keys_dir_;
};

TEST_F(Updates, TheManifestNamesASignedPackageThatVerifies) {
    EXPECT_EQ(fetch("/updates/latest.json").status, 404);  // nothing published yet

    const std::string package = "zephro-0.7.23-x64-setup.exe";
    // The content is 100005 bytes and contains NUL and 0xFF. Any truncation at a NUL or any text
    // conversion would show up in the body or Content-Length checks.
    const std::string content = std::string("MZ\x90\0\xff", 5) + std::string(100000, 'z');
    publish_signed_package(package, content);
    write_file(updates_dir_ / "latest.json",
               to_text(Json{{"version", "0.7.23"},
                            {"notes", "Исправления\nи улучшения"},
                            {"pub_date", "2025-03-01T12:00:00Z"},
                            {"platforms", {{"windows-x86_64", {{"url", package}}}}}}));

    const auto manifest = fetch("/updates/latest.json");
    ASSERT_EQ(manifest.status, 200) << manifest.body;
    // The service is expected to turn the relative url into an absolute one under /updates/ and to
    // fill in the signature from the .minisig file's contents.
    const std::string url = "http://127.0.0.1:" + std::to_string(port()) + "/updates/" + package;
    const std::string signature = read_file(updates_dir_ / (package + ".minisig"));
    EXPECT_EQ(
        manifest.json,
        (Json{{"version", "0.7.23"},
              {"notes", "Исправления\nи улучшения"},
              {"pub_date", "2025-03-01T12:00:00Z"},
              {"platforms", {{"windows-x86_64", {{"url", url}, {"signature", signature}}}}}}));

    const auto download = fetch("/updates/" + package);
    ASSERT_EQ(download.status, 200);
    EXPECT_EQ(download.body, content);
    EXPECT_EQ(download.headers.at("content-length"), std::to_string(content.size()));
    // These files go in keys_dir_, so they never appear in the served directory.
    const auto downloaded = keys_dir_ / "downloaded.exe";
    const auto served_signature = keys_dir_ / "downloaded.exe.minisig";
    write_file(downloaded, download.body);
    // Verifies with the signature taken from the served manifest, not the file on disk, so what
    // the service sent is what gets checked.
    write_file(served_signature,
               manifest.json["platforms"]["windows-x86_64"]["signature"].get<std::string>());
    EXPECT_EQ(run("minisign -V -p " + public_key().string() + " -m " + downloaded.string() +
                  " -x " + served_signature.string()),
              0);
    // Appending bytes must make verification fail, which shows the signature covers the served
    // content.
    write_file(downloaded, download.body + "tampered");
    EXPECT_NE(run("minisign -V -p " + public_key().string() + " -m " + downloaded.string() +
                  " -x " + served_signature.string()),
              0);

    // Only the packages the manifest names are served.
    write_file(updates_dir_ / "private.txt", "not for download");
    // A file the manifest does not name is not served, the .minisig itself is not served, and
    // encoded dot-dot paths do not escape the directory.
    EXPECT_EQ(fetch("/updates/private.txt").status, 404);
    EXPECT_EQ(fetch("/updates/" + package + ".minisig").status, 404);
    EXPECT_EQ(fetch("/updates/..%2Flatest.json").status, 404);
    EXPECT_EQ(fetch("/updates/%2E%2E").status, 404);
}

TEST_F(Updates, APublisherMayLeaveOutNotesDateAndInlineSignatures) {
    write_file(updates_dir_ / "zephro.exe", "package");
    write_file(
        updates_dir_ / "latest.json",
        to_text(Json{{"version", "0.8.0"},
                     {"platforms",
                      {{"windows-x86_64",
                        {{"url", "https://cdn.example/zephro-0.8.0.exe"},
                         {"signature", "untrusted comment: x\nRWQ\ntrusted comment: y\nZZ"}}}}},
                     {"extra", "dropped"}}));
    // Missing notes come back as "" and a missing pub_date is filled with a UTC time. The unknown
    // "extra" key is dropped. An absolute url and an inline signature pass through as given.
    const auto manifest = fetch("/updates/latest.json");
    ASSERT_EQ(manifest.status, 200) << manifest.body;
    EXPECT_EQ(manifest.json["notes"], "");
    EXPECT_TRUE(manifest.json["pub_date"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(manifest.json["platforms"]["windows-x86_64"]["url"],
              "https://cdn.example/zephro-0.8.0.exe");
    EXPECT_FALSE(manifest.json.contains("extra"));
    EXPECT_EQ(manifest.headers.at("cache-control"), "no-cache");
    // The manifest points at a remote url, so the local zephro.exe is not named and stays hidden.
    EXPECT_EQ(fetch("/updates/zephro.exe").status, 404);  // not named by the manifest
}

TEST_F(Updates, AFaultyManifestIsNotServed) {
    write_file(updates_dir_ / "zephro.exe", "package");
    // The cases, in order: not an object, no version, no platforms, a local package with no
    // signature given and no .minisig beside it, a package that does not exist, a path outside the
    // directory, and a remote url whose signature is not in minisign form.
    const Json faulty[] = {
        Json::array(),
        {{"platforms", {{"windows-x86_64", {{"url", "zephro.exe"}}}}}},  // no version
        {{"version", "1.0"}, {"platforms", Json::object()}},
        {{"version", "1.0"}, {"platforms", {{"windows-x86_64", {{"url", "zephro.exe"}}}}}},
        {{"version", "1.0"}, {"platforms", {{"windows-x86_64", {{"url", "missing.exe"}}}}}},
        {{"version", "1.0"},
         {"platforms", {{"windows-x86_64", {{"url", "../zephro.exe"}, {"signature", "x"}}}}}},
        {{"version", "1.0"},
         {"platforms",
          {{"windows-x86_64", {{"url", "https://cdn.example/z.exe"}, {"signature", "garbage"}}}}}},
    };
    for (const auto& manifest : faulty) {
        write_file(updates_dir_ / "latest.json", to_text(manifest));
        const auto reply = fetch("/updates/latest.json");
        // Each bad manifest gets 503 with an error message rather than being passed on. Unparsable
        // JSON is treated the same way.
        EXPECT_EQ(reply.status, 503) << to_text(manifest);
        EXPECT_TRUE(reply.json.contains("error"));
    }
    write_file(updates_dir_ / "latest.json", "{not json");
    EXPECT_EQ(fetch("/updates/latest.json").status, 503);
}

class WithoutUpdates : public ServiceFixture {};

TEST_F(WithoutUpdates, TheManifestAddressAnswersNotFound) {
    // Without an updates directory configured, the answer is 404 rather than the 503 a faulty
    // manifest gets.
    EXPECT_EQ(http_request(port(), "GET", "/updates/latest.json").status, 404);
    EXPECT_EQ(http_request(port(), "GET", "/updates/zephro.exe").status, 404);
}

}  // namespace
}  // namespace zephro::testing
