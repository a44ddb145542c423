/*
 * Checks, on a temporary home, that registering the program as the URL handler writes a desktop
 * entry under the data folder and points the scheme's handler line in mimeapps.list at that entry,
 * leaving every other line as it was. Running again from a new place rewrites the entry. A
 * repeated identical call writes nothing, which the test proves by setting both files' times an
 * hour back and finding them unchanged afterwards. The icon repair for an existing desktop
 * shortcut is checked the same way.
 */
#include "platform/linux/desktop_integration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/linux/desktop_entry.h"

namespace {

using namespace zephro::platform::linux_backend;

// A file that cannot be opened yields an empty array, so a missing file compares as empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a helper returns from the helper only; the calling test goes on.
void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(UrlHandlerRegistration, FollowsTheExecutableStartedLastAndKeepsOtherAssociations) {
    QTemporaryDir home;
    const QString data = home.filePath("data");
    const QString config = home.filePath("config");
    ASSERT_TRUE(QDir().mkpath(config));
    write(config + "/mimeapps.list",
          "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/zephro=old.desktop\n"
          "\n[Added Associations]\nimage/png=viewer.desktop;\n");

    // Arguments: executable, icon beside it or none, data folder, config folder. The Exec value
    // quotes the path and ends in %u so the opened URL is passed on.
    registerUrlHandler({"/opt/zephro/zephro", "/opt/zephro/zephro-icon.png", data, config});
    const QString entry = data + "/applications/zephro.desktop";
    EXPECT_EQ(keyFileValue(contents(entry).toStdString(), kDesktopEntryGroup, "Exec"),
              "\"/opt/zephro/zephro\" %u");
    EXPECT_EQ(contents(config + "/mimeapps.list"),
              "[Default Applications]\ntext/html=firefox.desktop\n"
              "x-scheme-handler/zephro=zephro.desktop\n"
              "\n[Added Associations]\nimage/png=viewer.desktop;\n");

    // Started from elsewhere, without an icon beside it: the entry follows.
    registerUrlHandler({"/home/ann/new place/zephro", std::nullopt, data, config});
    const std::string moved = contents(entry).toStdString();
    // Quoting keeps a path with a space as one argument; with no icon, the Icon key is left out.
    EXPECT_EQ(keyFileValue(moved, kDesktopEntryGroup, "Exec"), "\"/home/ann/new place/zephro\" %u");
    EXPECT_EQ(keyFileValue(moved, kDesktopEntryGroup, "Icon"), std::nullopt);

    // Nothing new: no file is written again.
    namespace fs = std::filesystem;
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const QString& path : {entry, config + "/mimeapps.list"}) {
        fs::last_write_time(path.toStdString(), longAgo);
    }
    registerUrlHandler({"/home/ann/new place/zephro", std::nullopt, data, config});
    for (const QString& path : {entry, config + "/mimeapps.list"}) {
        EXPECT_EQ(fs::last_write_time(path.toStdString()), longAgo) << path.toStdString();
    }
}

TEST(ShortcutIconRepair, AnswersLikeTheRepairOnWindows) {
    QTemporaryDir desktop;
    const QString shortcut = desktop.filePath("zephro.desktop");
    const QByteArray original = "[Desktop Entry]\nName=Zephro\nIcon=/old.png\n";

    // A missing shortcut counts as success and is not created.
    EXPECT_TRUE(repairShortcutIcon(shortcut, "/opt/zephro/zephro-icon.png"))
        << "no shortcut: nothing to do";
    EXPECT_FALSE(QFileInfo::exists(shortcut));

    write(shortcut, original);
    EXPECT_FALSE(repairShortcutIcon(shortcut, std::nullopt)) << "no icon beside the executable";
    EXPECT_EQ(contents(shortcut), original);

    EXPECT_TRUE(repairShortcutIcon(shortcut, "/opt/zephro/zephro-icon.png"));
    EXPECT_EQ(contents(shortcut),
              "[Desktop Entry]\nName=Zephro\nIcon=/opt/zephro/zephro-icon.png\n");

    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(shortcut.toStdString(), longAgo);
    EXPECT_TRUE(repairShortcutIcon(shortcut, "/opt/zephro/zephro-icon.png"));
    EXPECT_EQ(std::filesystem::last_write_time(shortcut.toStdString()), longAgo)
        << "already right: not written again";
}

}  // namespace
