/*
 * Tests how an update archive is unpacked into a portable folder, and which install sites
 * planInstall accepts. The PortableArchive fixture builds a source/zephro tree with an executable,
 * a portable marker file and a resource. archive() packs a chosen folder with GNU tar in ustar
 * format and gzip. Each unpack goes into a new numbered folder, so cases never see each other's
 * files. The tests check four things: a good archive unpacks with its permissions kept; links,
 * names with .., extra top-level folders, truncated archives and missing archives are refused; a
 * folder without the marker fails checkPortableFolder; and only a writable portable site that no
 * package manager owns gets an install plan.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/updates/portable_folder.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace zephro_lib::updates;

// Archives made by GNU tar, as `make package` makes them, in a temporary folder.
class PortableArchive : public ScratchFolderTest {
protected:
    void SetUp() override {
        // The base SetUp must run first so that scratch() names an existing folder.
        ScratchFolderTest::SetUp();
        dir_ = scratch();
        fs::create_directories(dir_ / "source/zephro/resources");
        write("source/zephro/zephro", "#!/bin/sh\n");
        // 0755 gives the file the owner-execute bit, which the first test expects to survive
        // unpacking.
        fs::permissions(dir_ / "source/zephro/zephro", fs::perms(0755));
        // The marker checkPortableFolder looks for. The last case of the second test deletes it to
        // see the check fail.
        write("source/zephro/zephro-portable.txt", "portable\n");
        write("source/zephro/resources/icon.png", std::string(3000, 'i'));
    }
    void write(const std::string& name, const std::string& contents) {
        ScratchFolderTest::write(dir_ / name, contents);
    }

    // Archives source/`folder` with tar's extra `options`.
    fs::path archive(const std::string& options, const std::string& folder = "zephro") {
        const auto file = dir_ / "package.tar.gz";
        // -C makes entry names start at the packed folder, for example
        // "zephro/resources/icon.png". Options come before the folder names, and tar's error
        // output is discarded.
        const std::string command = "tar --format=ustar -czf '" + file.string() + "' -C '" +
                                    (dir_ / "source").string() + "' " + options + " " + folder +
                                    " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }

    fs::path freshFolder() {
        // Numbered 1, 2, 3 and so on, so each call gets a folder that did not exist before.
        const auto folder = dir_ / ("unpacked-" + std::to_string(++unpacked_));
        fs::create_directory(folder);
        return folder;
    }

    fs::path dir_;
    int unpacked_ = 0;
};

TEST_F(PortableArchive, UnpacksTheApplicationFolderWithItsExecutable) {
    const auto folder = freshFolder();
    // The archive's top folder is not kept: its contents land directly in the target folder, so
    // "zephro" here is the executable itself.
    ASSERT_EQ(unpackPortableArchive(archive(""), folder), std::nullopt);

    EXPECT_EQ(checkPortableFolder(folder), std::nullopt);
    EXPECT_EQ(fs::file_size(folder / "resources/icon.png"), 3000u);
    // The execute bit stays on the executable and is not added to the plain marker file.
    EXPECT_NE(fs::status(folder / "zephro").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(folder / "zephro-portable.txt").permissions() & fs::perms::owner_exec,
              fs::perms::none);
}

TEST_F(PortableArchive, RefusesArchivesThatReachOutsideOrAreIncomplete) {
    // The link points outside the tree. It is removed right after packing, so later archives do
    // not include it.
    fs::create_symlink("/etc/passwd", dir_ / "source/zephro/link");
    const auto withLink = archive("");
    fs::remove(dir_ / "source/zephro/link");
    fs::create_directories(dir_ / "source/other");
    write("source/other/x", "x");

    const struct {
        const char* name;
        fs::path archive;
    } cases[] = {
        {"a symbolic link", withLink},
        {"a name with ..", archive("--transform='s,^zephro/resources,zephro/../escaped,'")},
        {"a file outside the root folder", archive("", "zephro other")},
    };
    for (const auto& c : cases) {
        EXPECT_NE(unpackPortableArchive(c.archive, freshFolder()), std::nullopt) << c.name;
    }
    // None of the refused archives wrote the escaped entry next to the unpack folders.
    EXPECT_FALSE(fs::exists(dir_ / "escaped"));

    // Cut short: the copy ends in the middle of the compressed stream.
    const auto whole = archive("");
    const auto cut = dir_ / "cut.tar.gz";
    fs::copy_file(whole, cut);
    // Half the file size cuts the gzip stream partway through.
    fs::resize_file(cut, fs::file_size(whole) / 2);
    EXPECT_NE(unpackPortableArchive(cut, freshFolder()), std::nullopt);
    EXPECT_NE(unpackPortableArchive(dir_ / "missing.tar.gz", freshFolder()), std::nullopt);

    fs::remove(dir_ / "source/zephro/zephro-portable.txt");
    const auto folder = freshFolder();
    ASSERT_EQ(unpackPortableArchive(archive(""), folder), std::nullopt);
    // The unpack itself succeeds without the marker, and only checkPortableFolder rejects the
    // result.
    EXPECT_NE(checkPortableFolder(folder), std::nullopt) << "no portable marker";
}

TEST(InstallPlan, ReplacesOnlyAWritablePortableFolder) {
    const fs::path app = "/home/ann/apps/zephro";
    const struct {
        const char* name;
        InstallSite site;
        // Read against the case names, the site's three flags are: owned by a package manager,
        // portable, and writable.
        const char* refusal;  // a part of the message, or null when planned
    } cases[] = {
        {"portable and writable", {app, false, true, true}, nullptr},
        {"the package manager's", {app, true, false, true}, "менеджер"},
        {"the package manager's, even when writable", {app, true, true, true}, "менеджер"},
        {"not a portable folder", {app, false, false, true}, "переносимой"},
        {"not writable", {app, false, true, false}, "Нет прав"},
    };
    for (const auto& c : cases) {
        const auto plan = planInstall(c.site, "42");
        if (c.refusal) {
            const auto* refusal = std::get_if<InstallRefusal>(&plan);
            ASSERT_TRUE(refusal) << c.name;
            // Only a fragment of the refusal message is compared, so its wording can change around
            // the fragment.
            EXPECT_NE(refusal->message.find(c.refusal), std::string::npos) << refusal->message;
        } else {
            const auto* planned = std::get_if<InstallPlan>(&plan);
            ASSERT_TRUE(planned) << c.name;
            // The staging folder is placed next to the application folder, in the same parent
            // directory.
            EXPECT_EQ(planned->staging.parent_path(), app.parent_path());
            // The staging folder's name is one isLeftoverOfInstall recognises, and the application
            // folder's own name is not.
            EXPECT_TRUE(isLeftoverOfInstall(planned->staging.filename().string()));
            EXPECT_FALSE(isLeftoverOfInstall("zephro"));
        }
    }
}

}  // namespace
