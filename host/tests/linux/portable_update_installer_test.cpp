// The Linux folder swap on a real file system, with archives made by GNU tar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/updates/portable_folder.h"
#include "platform/update_installer.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using zephro::platform::installRefusal;
using zephro::platform::installVerifiedPackage;

class PortableInstall : public ScratchFolderTest {
protected:
    // Builds an old release at apps/zephro, with a file only it has, and packs a new release into
    // package.tar.gz so that the archive's single top entry is the folder zephro. If tar fails,
    // the test stops here.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        root_ = scratch();
        app_ = root_ / "apps/zephro";
        makeFolder(app_, "old");
        write(app_ / "only-in-the-old-release.txt", "old");
        makeFolder(root_ / "new/zephro", "new");
        const std::string command = "tar --format=ustar -czf '" + package().string() + "' -C '" +
                                    (root_ / "new").string() + "' zephro";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Each release has an executable script that prints its release name, plus the portable
    // marker; without that marker installRefusal refuses the folder, as the last test shows.
    static void makeFolder(const fs::path& folder, const std::string& release) {
        fs::create_directories(folder);
        write(folder / "zephro", "#!/bin/sh\necho " + release + "\n");
        fs::permissions(folder / "zephro", fs::perms(0755));
        write(folder / zephro_lib::updates::kPortableMarker, "portable\n");
    }
    fs::path package() const { return root_ / "package.tar.gz"; }
    // Names of everything in the folder that holds the app, used to check that no temporary or
    // backup folders are left next to it.
    std::vector<std::string> besideTheFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(app_.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path root_;
    fs::path app_;
};

TEST_F(PortableInstall, SwapsInTheNewFolderAndLeavesNothingBehind) {
    fs::create_directory(app_.parent_path() / ".zephro-update-123");  // an interrupted install

    // An answer of nullopt means success. The old-only file must be gone, so the folder is
    // replaced rather than merged, and the leftover update folder is cleared too.
    ASSERT_EQ(installVerifiedPackage(package(), app_), std::nullopt);

    EXPECT_EQ(read(app_ / "zephro"), "#!/bin/sh\necho new\n");
    EXPECT_FALSE(fs::exists(app_ / "only-in-the-old-release.txt"));
    EXPECT_EQ(besideTheFolder(), std::vector<std::string>{"zephro"});
}

TEST_F(PortableInstall, LeavesTheFolderAsItWasWhenItMayNotOrCannotInstall) {
    const auto unchanged = [&] {
        EXPECT_EQ(read(app_ / "zephro"), "#!/bin/sh\necho old\n");
        EXPECT_TRUE(fs::exists(app_ / "only-in-the-old-release.txt"));
        EXPECT_EQ(besideTheFolder(), std::vector<std::string>{"zephro"});
    };

    // A damaged package: cut in half.
    fs::resize_file(package(), fs::file_size(package()) / 2);
    // A cut archive must fail with a message containing a fixed fragment, leaving the old release
    // untouched.
    const auto damaged = installVerifiedPackage(package(), app_);
    ASSERT_NE(damaged, std::nullopt);
    EXPECT_NE(damaged->find("не изменены"), std::string::npos) << *damaged;
    unchanged();

    // Installed by the package manager.
    write(app_ / zephro_lib::updates::kSystemPackageMarker, "deb\n");
    const auto refusal = installRefusal(app_);
    ASSERT_NE(refusal, std::nullopt);
    EXPECT_NE(refusal->find("менеджер"), std::string::npos) << *refusal;
    // The system package marker wins over the portable one: the install answers with exactly the
    // refusal text and changes nothing.
    EXPECT_EQ(installVerifiedPackage(package(), app_), refusal);
    unchanged();

    // Not a portable folder (a build tree, say).
    fs::remove(app_ / zephro_lib::updates::kSystemPackageMarker);
    fs::remove(app_ / zephro_lib::updates::kPortableMarker);
    EXPECT_NE(installRefusal(app_), std::nullopt);
    EXPECT_EQ(read(app_ / "zephro"), "#!/bin/sh\necho old\n");
}

}  // namespace
