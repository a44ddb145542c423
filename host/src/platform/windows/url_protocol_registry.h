#pragma once

#include <string>
#include <string_view>
#include <vector>

// The zephro:// protocol's entries in the current user's registry hive. Pure data, so it is
// tested on any system; the Windows backend writes it at every start.
namespace zephro::platform::windows {

// One string value (REG_SZ) under HKEY_CURRENT_USER; an empty name is the key's default value.
struct RegistryValue {
    std::string key;
    std::string name;
    std::string data;
};

inline constexpr std::string_view kProtocolKey = "Software\\Classes\\zephro";

// The values that make zephro:// links start `executablePath` with the link as its argument, in
// the order they are written: the protocol key's two values, then its icon, then its command.
std::vector<RegistryValue> urlProtocolRegistryPlan(std::string_view executablePath);

}  // namespace zephro::platform::windows
