#pragma once

#include "common/json.h"
#include "db/statement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zephro {

// Custom roles: named, coloured labels the owner hands to members. They grant nothing.
struct RoleRecord {
    std::string id;
    std::string server_id;
    std::string name;
    std::string color;  // "#" and six hex digits, or empty
};

constexpr std::size_t max_role_name_length = 32;
constexpr std::size_t max_roles_per_server = 100;

// Trimmed, 1 to 32 characters; 400 otherwise.
std::string validated_role_name(const std::string& name);
// "#" followed by six hexadecimal digits, or empty; 400 otherwise.
std::string validated_color(const std::string& color);

// The server's roles in their order (that of creation).
std::vector<RoleRecord> server_roles(db::Session& sql, const std::string& server_id);
std::optional<RoleRecord> find_role(db::Session& sql, const std::string& server_id,
                                    const std::string& role_id);
Json role_json(const RoleRecord& role);  // id, name, color

// A member's name colour given by their roles: the colour of the first of their roles, in the
// server's role order, that has one; empty when none has.
std::string role_color(const std::vector<const RoleRecord*>& member_roles_in_order);

}  // namespace zephro
