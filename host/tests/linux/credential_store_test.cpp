// The credential store against a real Secret Service (run under with_keyring.sh) and without
// any (run with an unreachable session bus).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QEventLoop>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/credential_store.h"
#include "platform/linux/private_file.h"

namespace {

namespace fs = std::filesystem;
using zephro::platform::CredentialStore;

// Runs a callback-style store call to completion: the lambda saves the answer and stops the loop.
// The loop is entered only when no answer has arrived yet, because a callback that fires
// synchronously calls quit before exec, and exec would then wait forever. The callback must be
// called at some point, or exec never returns.
template <typename T>
T awaitAnswer(const std::function<void(std::function<void(T)>)>& start) {
    std::optional<T> answer;
    QEventLoop loop;
    start([&](T value) {
        answer = std::move(value);
        loop.quit();
    });
    if (!answer) loop.exec();
    return *answer;
}

class CredentialStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep each test's fallback folder apart; anything left
        // by an interrupted run is removed before the store is made on that folder.
        directory_ = fs::temp_directory_path() /
                     ("zephro-credentials-" + std::to_string(::getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        store_ = zephro::platform::makeCredentialStore(directory_.string());
    }
    void TearDown() override { fs::remove_all(directory_); }

    std::optional<std::string> read() {
        return awaitAnswer<std::optional<std::string>>(
            [this](auto done) { store_->readToken(std::move(done)); });
    }
    bool write(const std::string& token) {
        return awaitAnswer<bool>([&](auto done) { store_->writeToken(token, std::move(done)); });
    }
    // The file the store uses when no Secret Service answers; the tests below also write it
    // directly, as a save made without a keyring would.
    fs::path fallbackFile() const { return directory_ / "credentials"; }

    fs::path directory_;
    std::unique_ptr<CredentialStore> store_;
};

using CredentialStoreWithKeyring = CredentialStoreTest;
using CredentialStoreWithoutKeyring = CredentialStoreTest;

TEST_F(CredentialStoreWithKeyring, KeepsTheTokenInTheSecretService) {
    // The keyring path must print nothing: stderr is captured here and compared with an empty
    // string at the end.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(write("token-1"));
    EXPECT_EQ(read(), "token-1");
    EXPECT_FALSE(fs::exists(fallbackFile()));

    // Writing an empty token clears it, after which read answers nothing rather than an empty
    // string.
    EXPECT_TRUE(write(""));
    EXPECT_EQ(read(), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CredentialStoreWithKeyring, MovesATokenSavedWithoutKeyringIntoIt) {
    ASSERT_TRUE(zephro::platform::linux_backend::writePrivateFile(
        fallbackFile().string(), R"({"zephro-token":"old-token"})"));
    EXPECT_EQ(read(), "old-token");  // nothing in the keyring yet: the file answers

    // Saving while the keyring answers puts the token there and deletes the file.
    EXPECT_TRUE(write("new-token"));
    EXPECT_FALSE(fs::exists(fallbackFile()));
    EXPECT_EQ(read(), "new-token");
    // The keyring lives outside the temporary folder, so TearDown cannot clear it; each keyring
    // test clears its token itself.
    EXPECT_TRUE(write(""));
}

TEST_F(CredentialStoreWithKeyring, ATokenSavedWithoutKeyringIsTheNewest) {
    ASSERT_TRUE(write("keyring-token"));
    // A later save found no credential store and went to the file.
    ASSERT_TRUE(zephro::platform::linux_backend::writePrivateFile(
        fallbackFile().string(), R"({"zephro-token":"newer-token"})"));
    // With a token in both places, the file wins.
    EXPECT_EQ(read(), "newer-token");
    EXPECT_TRUE(write(""));
    EXPECT_EQ(read(), std::nullopt);
}

TEST_F(CredentialStoreWithoutKeyring, FallsBackToAFileOnlyTheUserCanRead) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(), std::nullopt);
    EXPECT_TRUE(write("secret-token-value"));
    EXPECT_EQ(read(), "secret-token-value");

    // The file must be readable only by its owner (mode 0600), and its folder must grant nothing
    // to group or others.
    struct stat info {};
    ASSERT_EQ(::stat(fallbackFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    ASSERT_EQ(::stat(directory_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0);

    EXPECT_TRUE(write(""));
    EXPECT_FALSE(fs::exists(fallbackFile()));
    EXPECT_EQ(read(), std::nullopt);

    const std::string warnings = testing::internal::GetCapturedStderr();
    // Over the whole test exactly one warning line is printed; it names the fallback file and
    // never contains the token.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
    EXPECT_NE(warnings.find(fallbackFile().string()), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("secret-token-value"), std::string::npos);
}

TEST_F(CredentialStoreWithoutKeyring, AnUnreadableFileMeansNoToken) {
    fs::create_directories(directory_);
    // A file that is not JSON counts as no token; stderr is captured only to keep the warning out
    // of the test output.
    std::ofstream(fallbackFile()) << "not json";
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(), std::nullopt);
    testing::internal::GetCapturedStderr();
}

}  // namespace

int main(int argc, char* argv[]) {
    // QEventLoop, used by awaitAnswer, needs an application object to exist before any test runs.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
