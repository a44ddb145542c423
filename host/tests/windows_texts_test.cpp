/*
 * Checks the Windows text builders: toast notification XML, the choice of toast attribution id,
 * the registry writes that register the URL protocol, PowerShell single-quote escaping, and the
 * shortcut icon repair script with its command line. Each test passes fixed strings in and
 * compares the text that comes back against fixed expectations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/powershell_scripts.h"
#include "platform/windows/toast_xml.h"
#include "platform/windows/url_protocol_registry.h"

namespace {

using namespace zephro::platform::windows;

TEST(ToastXml, EscapesTheTextsAndShowsTheAvatarAsACircle) {
    // The texts hold all five XML special characters; the control byte 0x01 is expected as U+FFFD
    // (UTF-8 EF BF BD), since XML 1.0 cannot carry it.
    const std::string xml = toastXml(
        {"Tom & \"Jerry\" <3", "it's <b>1 > 0</b>\x01!", "C:\\Temp\\zephro-toast-7-9.png"});
    EXPECT_EQ(xml,
              "<toast><visual><binding template=\"ToastGeneric\">"
              "<text id=\"1\">Tom &amp; &quot;Jerry&quot; &lt;3</text>"
              "<text id=\"2\">it&apos;s &lt;b&gt;1 &gt; 0&lt;/b&gt;\xEF\xBF\xBD!</text>"
              "<image placement=\"appLogoOverride\" hint-crop=\"circle\" "
              "src=\"C:\\Temp\\zephro-toast-7-9.png\" alt=\"avatar\"/>"
              "</binding></visual><audio src=\"ms-winsoundevent:Notification.IM\"/></toast>");

    // Without an image path no image element is written, and a newline in the body passes through
    // unescaped.
    const std::string withoutImage = toastXml({"Ann", "line one\nline two", std::nullopt});
    EXPECT_EQ(withoutImage.find("<image"), std::string::npos);
    EXPECT_NE(withoutImage.find("<text id=\"2\">line one\nline two</text>"), std::string::npos);
}

TEST(ToastAttribution, DevelopmentBuildsBorrowPowerShellsId) {
    // Only a directory that ends exactly in target\debug or target\release, with either slash and
    // in that case, counts as a development build and gets PowerShell's id; a deeper directory
    // such as deps, or a different case, keeps the given id.
    const struct {
        const char* directory;
        bool development;
    } cases[] = {
        {"C:\\Program Files\\Zephro", false},
        {"C:\\src\\zephro\\target\\debug", true},
        {"C:\\src\\zephro\\target\\release", true},
        {"/home/dev/zephro/target/debug", true},
        {"/home/dev/zephro/target/release", true},
        {"C:\\src\\zephro\\target\\release\\deps", false},
        {"C:\\src\\zephro\\Target\\Debug", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toastAttributionId(c.directory, "chat.zephro.app"),
                  c.development ? std::string(kPowerShellAppId) : "chat.zephro.app")
            << c.directory;
    }
}

TEST(UrlProtocolRegistryPlan, PointsTheProtocolAtTheExecutableWithTheLinkQuoted) {
    // The path holds a space and an apostrophe: the registry data wraps it in double quotes and
    // leaves the apostrophe alone.
    const auto plan = urlProtocolRegistryPlan("C:\\Users\\O'Brien\\Apps\\Zephro 2\\zephro.exe");
    // Four writes in this order: the protocol's display name, the empty URL Protocol value, the
    // icon as the executable's resource 0, and the open command passing the link as a quoted %1.
    const std::vector<std::vector<std::string>> expected = {
        {"Software\\Classes\\zephro", "", "URL:Zephro Protocol"},
        {"Software\\Classes\\zephro", "URL Protocol", ""},
        {"Software\\Classes\\zephro\\DefaultIcon", "",
         "\"C:\\Users\\O'Brien\\Apps\\Zephro 2\\zephro.exe\",0"},
        {"Software\\Classes\\zephro\\shell\\open\\command", "",
         "\"C:\\Users\\O'Brien\\Apps\\Zephro 2\\zephro.exe\" \"%1\""},
    };
    ASSERT_EQ(plan.size(), expected.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ((std::vector<std::string>{plan[i].key, plan[i].name, plan[i].data}), expected[i]);
    }
}

TEST(PowerShellSingleQuoted, DoublesEveryKindOfSingleQuote) {
    const struct {
        const char* text;
        // Inside PowerShell single quotes, the ASCII apostrophe and the typographic single quotes
        // U+2018, U+2019, U+201A and U+201B all end the string, so each is doubled; dollar signs,
        // backticks and double quotes stay literal.
        const char* quoted;
    } cases[] = {
        {"", "''"},
        {"C:\\Apps\\zephro-icon.ico", "'C:\\Apps\\zephro-icon.ico'"},
        {"C:\\Users\\O'Brien", "'C:\\Users\\O''Brien'"},
        {"''", "''''''"},
        {"C:\\Users\\Bob\u2019s PC", "'C:\\Users\\Bob\u2019\u2019s PC'"},
        {"\u2018x\u201Ay\u201B", "'\u2018\u2018x\u201A\u201Ay\u201B\u201B'"},
        {"$env:TEMP `n \"x\"", "'$env:TEMP `n \"x\"'"},  // nothing else is special inside
    };
    for (const auto& c : cases) EXPECT_EQ(singleQuoted(c.text), c.quoted) << c.text;
}

TEST(ShortcutIconRepairScript, SetsTheIconOfTheDesktopShortcutOnlyWhenItDiffers) {
    const std::string script =
        shortcutIconRepairScript("C:\\Users\\O'Brien\\Zephro\\zephro-icon.ico");
    // The icon location is the path plus ",0", single-quoted, so the apostrophe in the name
    // appears doubled.
    const std::string location = "'C:\\Users\\O''Brien\\Zephro\\zephro-icon.ico,0'";
    for (const std::string& fragment :
         {std::string("try { "), std::string("New-Object -ComObject WScript.Shell"),
          std::string("$shell.SpecialFolders('Desktop')"),
          std::string("Join-Path $desktop 'zephro.lnk'"), std::string("if (Test-Path $link)"),
          std::string("$shell.CreateShortcut($link)"),
          "if ($shortcut.IconLocation -ne " + location + ")",
          "$shortcut.IconLocation = " + location, std::string("$shortcut.Save()"),
          std::string("} catch { }")}) {
        EXPECT_NE(script.find(fragment), std::string::npos) << fragment;
    }
    // The comparison must come before Save(), so the shortcut is rewritten only when its icon
    // differs.
    EXPECT_LT(script.find("-ne"), script.find("Save()"));

    // The command line runs the same script without a profile and with the execution policy
    // bypassed, passed as a single -Command argument.
    const std::vector<std::string> expected = {"powershell", "-NoProfile", "-ExecutionPolicy",
                                               "Bypass",     "-Command",   script};
    EXPECT_EQ(shortcutIconRepairCommandLine("C:\\Users\\O'Brien\\Zephro\\zephro-icon.ico"),
              expected);
}

}  // namespace
