/*
 * Validates custom role names and colours, loads a server's roles and picks the colour a member's
 * name shows. Roles are read with one column list and decoded by index in read_role. role_color
 * takes roles the caller has already put in order and returns the first colour that is set.
 */
#include "domain/roles.h"

#include "common/api_error.h"
#include "common/text.h"
#include "db/statement.h"

#include <algorithm>
#include <cctype>

namespace zephro {

std::string validated_role_name(const std::string& name) {
    // The trimmed name is both measured and returned, so surrounding spaces are never stored.
    // Length counts UTF-8 characters.
    const std::string trimmed(trim(name));
    const std::size_t length = utf8_length(trimmed);
    if (length == 0 || length > max_role_name_length) {
        throw ApiError(400, "Название роли должно содержать от 1 до " +
                                std::to_string(max_role_name_length) + " символов");
    }
    return trimmed;
}

std::string validated_color(const std::string& color) {
    // Length is checked in bytes: #1a2B3c passes and keeps its case, while #12345 fails. Taking
    // unsigned char keeps isxdigit defined for bytes above 127.
    const bool well_formed =
        color.empty() || (color.size() == 7 && color[0] == '#' &&
                          std::all_of(color.begin() + 1, color.end(),
                                      [](unsigned char c) { return std::isxdigit(c) != 0; }));
    if (!well_formed) {
        throw ApiError(400, "Цвет должен быть в виде #RRGGBB или пустым");
    }
    return color;
}

namespace {

RoleRecord read_role(db::Statement& q) {
    return RoleRecord{q.getColumn(0).getString(), q.getColumn(1).getString(),
                      q.getColumn(2).getString(), q.getColumn(3).getString()};
}

}  // namespace

std::vector<RoleRecord> server_roles(db::Session& sql, const std::string& server_id) {
    db::Statement q(sql,
                    "SELECT id, server_id, name, color FROM roles WHERE server_id = ? "
                    "ORDER BY position");
    q.bind(1, server_id);
    std::vector<RoleRecord> roles;
    while (q.executeStep()) roles.push_back(read_role(q));
    return roles;
}

std::optional<RoleRecord> find_role(db::Session& sql, const std::string& server_id,
                                    const std::string& role_id) {
    // Matching on server_id as well means a role id from another server is not found.
    db::Statement q(sql,
                    "SELECT id, server_id, name, color FROM roles WHERE id = ? AND "
                    "server_id = ?");
    q.bind(1, role_id);
    q.bind(2, server_id);
    if (!q.executeStep()) return std::nullopt;
    return read_role(q);
}

Json role_json(const RoleRecord& role) {
    return Json{{"id", role.id}, {"name", role.name}, {"color", role.color}};
}

std::string role_color(const std::vector<const RoleRecord*>& member_roles_in_order) {
    for (const RoleRecord* role : member_roles_in_order) {
        // Roles without a colour are skipped, so a later role that has one can still decide.
        if (!role->color.empty()) return role->color;
    }
    return "";
}

}  // namespace zephro
