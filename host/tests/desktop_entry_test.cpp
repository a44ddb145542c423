/*
 * Tests the Linux launcher text helpers: quoting a path for a desktop entry's Exec line, building
 * the URL handler entry, and reading or rewriting one key of a key file. Reading and writing are
 * checked as a pair, so a value written by withKeyFileValue must come back unchanged from
 * keyFileValue, spaces, tabs, backslashes and line breaks included.
 */
#include "platform/linux/desktop_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace zephro::platform::linux_backend;

// Inside the double quotes, quote, dollar, backtick and backslash each get a backslash, and a
// percent sign is doubled so it is not read as a field code; spaces and single quotes need
// nothing.
TEST(DesktopEntryExec, QuotesEveryCharacterTheLauncherWouldReadOtherwise) {
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"/opt/zephro/zephro", "\"/opt/zephro/zephro\""},
        {"/home/ann/My Apps/zephro", "\"/home/ann/My Apps/zephro\""},
        {"/home/o'brien/zephro", "\"/home/o'brien/zephro\""},
        {"/a\"b/$HOME/`id`/c\\d", "\"/a\\\"b/\\$HOME/\\`id\\`/c\\\\d\""},
        {"/tmp/100%u/zephro", "\"/tmp/100%%u/zephro\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteExecArgument(c.argument), c.quoted) << c.argument;
}

TEST(UrlHandlerDesktopEntry, HandsZephroLinksToTheExecutable) {
    // Two escaping layers stack: the Exec quoting turns one backslash into two, and writing the
    // line into the key file doubles each again, so one backslash in the path becomes four in the
    // text.
    EXPECT_EQ(urlHandlerDesktopEntry("/home/ann/My Apps/a\\b/zephro",
                                     "/home/ann/My Apps/zephro-icon.png"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Zephro\n"
              "Comment=Community messenger\n"
              // The Exec quoting first, then the key-file escape of the backslash.
              "Exec=\"/home/ann/My Apps/a\\\\\\\\b/zephro\" %u\n"
              "Icon=/home/ann/My Apps/zephro-icon.png\n"
              "Terminal=false\n"
              "NoDisplay=true\n"
              "MimeType=x-scheme-handler/zephro;\n"
              "Categories=Network;InstantMessaging;Chat;\n"
              "StartupWMClass=zephro\n");
    // With no icon path the Icon line is left out entirely.
    EXPECT_EQ(urlHandlerDesktopEntry("/opt/zephro", std::nullopt).find("Icon="), std::string::npos);
}

TEST(KeyFileValue, ReadsTheExactKeyOfTheGroupUnescaped) {
    const std::string text =
        "# Icon=/commented\n"
        "[Other]\nIcon=/other.png\n"
        "[Desktop Entry]\r\n"
        "Icon[de]=/german.png\r\n"
        "Icon = /usr/share/a\\sb\\\\c.png \r\n";
    EXPECT_EQ(keyFileValue(text, "Desktop Entry", "Icon"), "/usr/share/a b\\c.png");
    EXPECT_EQ(keyFileValue(text, "Other", "Icon"), "/other.png");
    EXPECT_EQ(keyFileValue(text, "Desktop Entry", "Name"), std::nullopt);
    EXPECT_EQ(keyFileValue(text, "Missing", "Icon"), std::nullopt);
}

TEST(WithKeyFileValue, ChangesOneKeyAndKeepsEveryOtherLine) {
    // A missing key is added after the group's last key line, before its blank separator; a
    // missing group is appended after a blank line, a file without a final newline first gets one,
    // and the rewritten line ends in a plain newline.
    const struct {
        const char* description;
        const char* before;
        const char* after;
    } cases[] = {
        {"replaces the key in its group only",
         "[Desktop Entry]\nName=Zephro\nIcon=/old.png\nIcon[de]=/de.png\n[Action "
         "new]\nIcon=/a.png\n",
         "[Desktop Entry]\nName=Zephro\nIcon=/new icon.png\nIcon[de]=/de.png\n[Action "
         "new]\nIcon=/a.png\n"},
        {"adds a missing key at the end of its group",
         "# launcher\n[Desktop Entry]\nName=Zephro\n\n[Action new]\nName=New\n",
         "# launcher\n[Desktop Entry]\nName=Zephro\nIcon=/new icon.png\n\n[Action "
         "new]\nName=New\n"},
        {"adds a missing group at the end", "[Other]\nKey=1",
         "[Other]\nKey=1\n\n[Desktop Entry]\nIcon=/new icon.png\n"},
        {"starts an empty file", "", "[Desktop Entry]\nIcon=/new icon.png\n"},
        {"keeps carriage returns of other lines", "[Desktop Entry]\r\nIcon=/old.png\r\nName=Z\r\n",
         "[Desktop Entry]\r\nIcon=/new icon.png\nName=Z\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withKeyFileValue(c.before, "Desktop Entry", "Icon", "/new icon.png"), c.after)
            << c.description;
    }
}

TEST(WithKeyFileValue, EscapesWhatItWritesSoItReadsBackTheSame) {
    const std::string value = " /odd\\path\twith\nbreaks.png";
    const std::string text =
        withKeyFileValue("[Desktop Entry]\nName=Z\n", "Desktop Entry", "Icon", value);
    EXPECT_EQ(keyFileValue(text, "Desktop Entry", "Icon"), value);
    EXPECT_EQ(keyFileValue(text, "Desktop Entry", "Name"), "Z");

    const std::string mimeApps =
        withKeyFileValue("[Added Associations]\ntext/html=firefox.desktop;\n",
                         "Default Applications", kUrlSchemeMimeType, kDesktopFileName);
    EXPECT_EQ(mimeApps,
              "[Added Associations]\ntext/html=firefox.desktop;\n\n"
              "[Default Applications]\nx-scheme-handler/zephro=zephro.desktop\n");
}

}  // namespace
