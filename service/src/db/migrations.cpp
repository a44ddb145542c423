#include "db/migrations.h"

#include <array>
#include <regex>
#include <string>

namespace zephro::db {

namespace {

// Append new migrations at the end; never edit one that has shipped.
constexpr std::array<const char*, 4> migrations = {
    R"sql(
CREATE TABLE users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    nickname TEXT NOT NULL,
    nickname_key TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    avatar TEXT NOT NULL DEFAULT '',
    avatar_frame TEXT NOT NULL DEFAULT '',
    banner TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'online',
    activity TEXT NOT NULL DEFAULT '',
    custom_status TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL
);
CREATE INDEX users_nickname ON users (nickname_key);

CREATE TABLE tokens (
    hash BLOB PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL
) WITHOUT ROWID;

CREATE TABLE friendships (
    user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    friend_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, friend_id)
) WITHOUT ROWID;

CREATE TABLE friend_requests (
    from_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    to_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (from_id, to_id)
) WITHOUT ROWID;
CREATE INDEX friend_requests_to ON friend_requests (to_id, created_at);

CREATE TABLE servers (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    icon TEXT NOT NULL DEFAULT '',
    banner TEXT NOT NULL DEFAULT '',
    owner_id TEXT NOT NULL REFERENCES users (id),
    created_at INTEGER NOT NULL
);

CREATE TABLE members (
    server_id TEXT NOT NULL REFERENCES servers (id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    role TEXT NOT NULL DEFAULT 'member',
    joined_at INTEGER NOT NULL,
    PRIMARY KEY (server_id, user_id)
) WITHOUT ROWID;
CREATE INDEX members_user ON members (user_id, joined_at);

CREATE TABLE channels (
    id TEXT PRIMARY KEY,
    server_id TEXT NOT NULL REFERENCES servers (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('text', 'voice')),
    write_role TEXT NOT NULL DEFAULT 'member',
    speak_role TEXT NOT NULL DEFAULT 'member',
    slowmode INTEGER NOT NULL DEFAULT 0,
    position INTEGER NOT NULL
);
CREATE INDEX channels_server ON channels (server_id, position);

-- room_id is a channel id or a direct-message room id ("dm_a_b").
CREATE TABLE messages (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    room_id TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    text TEXT NOT NULL,
    reply_to TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL,
    edited_at INTEGER
);
CREATE INDEX messages_room ON messages (room_id, seq);
CREATE INDEX messages_room_author ON messages (room_id, user_id, created_at);

CREATE TABLE reactions (
    message_id TEXT NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
    emoji TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    UNIQUE (message_id, emoji, user_id)
);

CREATE TABLE pins (
    channel_id TEXT NOT NULL REFERENCES channels (id) ON DELETE CASCADE,
    message_id TEXT NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
    pinned_by TEXT NOT NULL,
    pinned_at INTEGER NOT NULL,
    PRIMARY KEY (channel_id, message_id)
) WITHOUT ROWID;

CREATE TABLE server_invites (
    id TEXT PRIMARY KEY,
    server_id TEXT NOT NULL REFERENCES servers (id) ON DELETE CASCADE,
    from_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    to_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    UNIQUE (server_id, to_id)
);
CREATE INDEX server_invites_to ON server_invites (to_id, created_at);

CREATE TABLE invite_links (
    code TEXT PRIMARY KEY,
    server_id TEXT NOT NULL UNIQUE REFERENCES servers (id) ON DELETE CASCADE,
    created_by TEXT NOT NULL,
    max_uses INTEGER NOT NULL,
    uses INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);

-- Running service processes; a node whose heartbeat stops is cleaned up by the others.
CREATE TABLE nodes (
    id TEXT PRIMARY KEY,
    heartbeat_at INTEGER NOT NULL
);

-- Live gateway connections; a user is online while one of them is on a live node.
CREATE TABLE presence (
    connection_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    node_id TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX presence_user ON presence (user_id);
CREATE INDEX presence_node ON presence (node_id);

CREATE TABLE voice_states (
    user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
    room_id TEXT NOT NULL REFERENCES channels (id) ON DELETE CASCADE,
    node_id TEXT NOT NULL,
    connection_id TEXT NOT NULL
);
CREATE INDEX voice_states_node ON voice_states (node_id);

-- The realtime event stream, shared by every service process on this database and read by
-- each in id order. An event's id is its ev_id. `audience` lists its recipients as
-- ",id1,id2,"; live-only events (typing marks) are not replayed by "Resync".
CREATE TABLE events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    audience TEXT NOT NULL,
    replayable INTEGER NOT NULL,
    payload TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
)sql",
    R"sql(
-- A member's own look on the server and the end of a time-out (0 = none).
ALTER TABLE members ADD COLUMN nick TEXT NOT NULL DEFAULT '';
ALTER TABLE members ADD COLUMN color TEXT NOT NULL DEFAULT '';
ALTER TABLE members ADD COLUMN timeout_until INTEGER NOT NULL DEFAULT 0;

-- expires_at 0 = for ever. target_rank is the rank the user held when banned: who may lift
-- the ban follows the same rule as who may impose it.
CREATE TABLE bans (
    server_id TEXT NOT NULL REFERENCES servers (id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    target_rank TEXT NOT NULL,
    reason TEXT NOT NULL DEFAULT '',
    expires_at INTEGER NOT NULL,
    created_by TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (server_id, user_id)
) WITHOUT ROWID;

-- Custom roles: coloured labels in the order they were created.
CREATE TABLE roles (
    id TEXT PRIMARY KEY,
    server_id TEXT NOT NULL REFERENCES servers (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    color TEXT NOT NULL DEFAULT '',
    position INTEGER NOT NULL
);
CREATE INDEX roles_server ON roles (server_id, position);

CREATE TABLE member_roles (
    server_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    role_id TEXT NOT NULL REFERENCES roles (id) ON DELETE CASCADE,
    PRIMARY KEY (server_id, user_id, role_id),
    FOREIGN KEY (server_id, user_id) REFERENCES members (server_id, user_id) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE INDEX member_roles_role ON member_roles (role_id);

-- The server's log of management actions; names are kept as they were at the time.
CREATE TABLE server_log (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    server_id TEXT NOT NULL REFERENCES servers (id) ON DELETE CASCADE,
    actor_name TEXT NOT NULL,
    action TEXT NOT NULL,
    target_name TEXT NOT NULL DEFAULT '',
    detail TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL
);
CREATE INDEX server_log_server ON server_log (server_id, seq);

-- Events for the service processes themselves (taking users out of rooms they may no longer
-- be in), handled by every process and sent to no socket.
ALTER TABLE events ADD COLUMN control INTEGER NOT NULL DEFAULT 0;
)sql",
    R"sql(
-- A sign-in token expires when unused for a while; each use moves last_used_at on.
ALTER TABLE tokens ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0;
UPDATE tokens SET last_used_at = created_at;

-- Resync keeps a number of replayable events; live-only ones (typing marks) do not count
-- against it and are dropped soon after every process has read them.
CREATE INDEX events_replayable ON events (id) WHERE replayable = 1;
CREATE INDEX events_live ON events (created_at) WHERE replayable = 0;

-- Pictures (avatars, icons, banners) stored once and served under /api/images/{id}; users
-- and servers keep the picture's address, so no event or page carries image bytes.
CREATE TABLE images (
    id TEXT PRIMARY KEY,
    mime TEXT NOT NULL,
    bytes BLOB NOT NULL,
    created_at INTEGER NOT NULL
);
)sql",
    R"sql(
-- Each node renews its lease with every heartbeat; a node past its lease is taken for dead.
ALTER TABLE nodes ADD COLUMN lease_until INTEGER NOT NULL DEFAULT 0;
UPDATE nodes SET lease_until = heartbeat_at + 20000;

-- Room sockets in voice rooms, on whichever node holds them: who a joiner is told is there,
-- whom signalling may reach across nodes, and who leaves when a node dies.
CREATE TABLE room_seats (
    socket_id TEXT PRIMARY KEY,
    room_id TEXT NOT NULL REFERENCES channels (id) ON DELETE CASCADE,
    server_id TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    node_id TEXT NOT NULL,
    joined_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX room_seats_room ON room_seats (room_id, user_id);
CREATE INDEX room_seats_server ON room_seats (server_id, user_id);
CREATE INDEX room_seats_node ON room_seats (node_id);
)sql",
};

// The migrations are written in SQLite's words; PostgreSQL gets the same schema with its own
// names for the same column types.
std::string in_dialect(const std::string& sql, Engine engine) {
    if (engine == Engine::sqlite) return sql;
    static const std::array<std::pair<std::regex, const char*>, 4> renames = {{
        {std::regex(R"(\bINTEGER PRIMARY KEY AUTOINCREMENT\b)"),
         "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {std::regex(R"(\bINTEGER\b)"), "BIGINT"},
        {std::regex(R"(\bBLOB\b)"), "BYTEA"},
        {std::regex(R"(\)\s*WITHOUT ROWID)"), ")"},
    }};
    std::string out = sql;
    for (const auto& [pattern, replacement] : renames)
        out = std::regex_replace(out, pattern, replacement);
    return out;
}

// SQLite keeps the version in the file header; PostgreSQL in a table of its own.
int schema_version(Session& sql) {
    if (sql.engine() == Engine::sqlite) {
        Statement q(sql, "PRAGMA user_version");
        q.executeStep();
        return q.getColumn(0).getInt();
    }
    sql.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    Statement q(sql, "SELECT coalesce(max(version), 0) FROM schema_version");
    q.executeStep();
    return q.getColumn(0).getInt();
}

void set_schema_version(Session& sql, std::size_t version) {
    if (sql.engine() == Engine::sqlite) {
        sql.exec("PRAGMA user_version = " + std::to_string(version));
        return;
    }
    sql.exec("DELETE FROM schema_version");
    Statement insert(sql, "INSERT INTO schema_version (version) VALUES (?)");
    insert.bind(1, static_cast<std::int64_t>(version));
    insert.exec();
}

}  // namespace

void migrate(Session& sql) {
    for (std::size_t target = 1; target <= migrations.size(); ++target) {
        sql.begin_write();
        try {
            if (static_cast<std::size_t>(schema_version(sql)) < target) {
                sql.exec(in_dialect(migrations[target - 1], sql.engine()));
                set_schema_version(sql, target);
            }
            sql.commit();
        } catch (...) {
            sql.rollback();
            throw;
        }
    }
}

}  // namespace zephro::db
