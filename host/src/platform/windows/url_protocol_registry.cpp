#include "platform/windows/url_protocol_registry.h"

namespace zephro::platform::windows {

std::vector<RegistryValue> urlProtocolRegistryPlan(std::string_view executablePath) {
    const std::string key(kProtocolKey);
    std::string quotedPath = "\"";
    quotedPath.append(executablePath).append("\"");
    return {
        {key, "", "URL:Zephro Protocol"},
        {key, "URL Protocol", ""},
        {key + "\\DefaultIcon", "", quotedPath + ",0"},
        {key + "\\shell\\open\\command", "", quotedPath + " \"%1\""},
    };
}

}  // namespace zephro::platform::windows
