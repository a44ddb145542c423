/*
 * Renders chat notifications as toast XML and picks the application id they are shown under.
 * toastXml passes every piece of caller text through escapeXml, whether it lands in element
 * content or in the src attribute. toastAttributionId decides from the executable's directory
 * alone and is independent of the XML.
 */
#include "platform/windows/toast_xml.h"

#include <array>
#include <cstdint>

namespace zephro::platform::windows {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// True for C0 control bytes other than tab, line feed and carriage return; bytes 0x80 and above
// pass, so multi-byte UTF-8 sequences are copied through untouched.
bool isForbiddenInXml(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

}  // namespace

std::string escapeXml(std::string_view text) {
    std::string escaped;
    // Reserves only the input size; each escape grows the result, e.g. "a&b" (3 bytes) becomes
    // "a&amp;b" (7).
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                if (isForbiddenInXml(static_cast<unsigned char>(c))) {
                    escaped += kReplacementCharacter;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

std::string toastXml(const ToastContent& content) {
    std::string xml = "<toast><visual><binding template=\"ToastGeneric\">";
    xml += "<text id=\"1\">" + escapeXml(content.title) + "</text>";
    xml += "<text id=\"2\">" + escapeXml(content.body) + "</text>";
    if (content.imagePath) {
        xml += "<image placement=\"appLogoOverride\" hint-crop=\"circle\" src=\"" +
               escapeXml(*content.imagePath) + "\" alt=\"avatar\"/>";
    }
    xml += "</binding></visual><audio src=\"ms-winsoundevent:Notification.IM\"/></toast>";
    return xml;
}

std::string toastAttributionId(std::string_view executableDirectory,
                               std::string_view appIdentifier) {
    // Matches only at the very end and with exact case, so "C:\src\target\debug" gets PowerShell's
    // id while "C:\src\target\debug\sub" or a trailing separator keeps appIdentifier.
    static constexpr std::array<std::string_view, 4> kDevelopmentDirectories = {
        "target\\debug", "target/debug", "target\\release", "target/release"};
    for (const std::string_view ending : kDevelopmentDirectories) {
        if (executableDirectory.ends_with(ending)) return std::string(kPowerShellAppId);
    }
    return std::string(appIdentifier);
}

}  // namespace zephro::platform::windows
