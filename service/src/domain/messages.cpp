/*
 * Stores and reads chat messages and shapes them for clients. Every read goes through one shared
 * SELECT that joins each message with its author's current profile, and read_message decodes it by
 * column index. history_page pages backward by seq and adds reactions for the whole page, fetched
 * in one query by reactions_of. insert_message checks the reply target, writes the row and reads
 * it back, so callers also get seq and the profile fields. The remaining functions build the JSON
 * for history pages and realtime events.
 */
#include "domain/messages.h"

#include "common/api_error.h"
#include "common/clock.h"
#include "common/ids.h"
#include "common/text.h"
#include "db/statement.h"

#include <algorithm>
#include <map>

namespace zephro {

namespace {

// Ends with a space so callers can append a WHERE clause directly. read_message decodes these ten
// columns by position, so the two must change together.
constexpr const char* message_select =
    "SELECT m.seq, m.id, m.room_id, m.user_id, m.text, m.reply_to, m.created_at, u.nickname, "
    "u.avatar, u.avatar_frame FROM messages m JOIN users u ON u.id = m.user_id ";

MessageRecord read_message(db::Statement& q) {
    return MessageRecord{q.getColumn(0).getInt64(),  q.getColumn(1).getString(),
                         q.getColumn(2).getString(), q.getColumn(3).getString(),
                         q.getColumn(4).getString(), q.getColumn(5).getString(),
                         q.getColumn(6).getInt64(),  q.getColumn(7).getString(),
                         q.getColumn(8).getString(), q.getColumn(9).getString()};
}

struct Reaction {
    std::string emoji;
    std::int64_t count = 0;
    bool me = false;
    Json users = Json::array();
};

// Reactions of several messages at once: message id → reactions map.
std::map<std::string, Json> reactions_of(db::Session& sql,
                                         const std::vector<std::string>& message_ids,
                                         const std::string& viewer_id) {
    std::map<std::string, Json> result;
    // An empty list would produce IN (), so it returns early with no entries.
    if (message_ids.empty()) return result;
    std::string placeholders;
    // One placeholder per id, comma separated: three ids give ?,?,?.
    for (std::size_t i = 0; i < message_ids.size(); ++i) placeholders += i ? ",?" : "?";
    db::Statement q(sql,
                    "SELECT r.message_id, r.emoji, r.user_id, u.nickname, u.avatar "
                    "FROM reactions r JOIN users u ON u.id = r.user_id "
                    "WHERE r.message_id IN (" +
                        placeholders + ") ORDER BY r.created_at, r.emoji, r.user_id");
    for (std::size_t i = 0; i < message_ids.size(); ++i) {
        q.bind(static_cast<int>(i + 1), message_ids[i]);
    }
    // Per message, emojis in the order of their first reaction.
    std::map<std::string, std::vector<Reaction>> grouped;
    while (q.executeStep()) {
        auto& list = grouped[q.getColumn(0).getString()];
        const std::string emoji = q.getColumn(1).getString();
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const Reaction& r) { return r.emoji == emoji; });
        // New emojis are appended, so the vector keeps the order in which each emoji first appears
        // in the created_at ordered rows.
        if (it == list.end()) it = list.insert(list.end(), Reaction{emoji});
        const std::string user_id = q.getColumn(2).getString();
        ++it->count;
        // me stays true once any row of this emoji belongs to the viewer.
        it->me = it->me || user_id == viewer_id;
        it->users.push_back(Json{{"id", user_id},
                                 {"name", q.getColumn(3).getString()},
                                 {"avatar", q.getColumn(4).getString()}});
    }
    for (auto& [message_id, list] : grouped) {
        Json map = Json::object();
        for (auto& reaction : list) {
            Json users = Json::array();
            // Only the last max_reactors_listed users, the latest reactors, are kept, while count
            // stays the full total: 30 reactors give skip 5, listing users 6 to 30 with count 30.
            const std::size_t skip = reaction.users.size() > max_reactors_listed
                                         ? reaction.users.size() - max_reactors_listed
                                         : 0;
            for (std::size_t i = skip; i < reaction.users.size(); ++i) {
                users.push_back(std::move(reaction.users[i]));
            }
            map[reaction.emoji] = Json{{"emoji", reaction.emoji},
                                       {"count", reaction.count},
                                       {"me", reaction.me},
                                       {"users", std::move(users)}};
        }
        // Messages with no reactions get no entry; the caller falls back to an empty object.
        result.emplace(message_id, std::move(map));
    }
    return result;
}

}  // namespace

std::string validated_message_text(const std::string& text) {
    // Blankness is judged on the trimmed text, but the text is returned and stored untrimmed.
    if (trim(text).empty()) throw ApiError(400, "Сообщение не может быть пустым");
    // The limit counts UTF-8 characters, not bytes: 4000 Cyrillic letters, 8000 bytes, still pass.
    if (utf8_length(text) > max_message_length) {
        throw ApiError(400,
                       "Сообщение длиннее " + std::to_string(max_message_length) + " символов");
    }
    return text;
}

std::optional<MessageRecord> find_message(db::Session& sql, const std::string& id) {
    db::Statement q(sql, std::string(message_select) + "WHERE m.id = ?");
    q.bind(1, id);
    if (!q.executeStep()) return std::nullopt;
    return read_message(q);
}

MessageRecord insert_message(db::Session& sql, const RoomAccess& room, const std::string& author_id,
                             const std::string& text, const std::string& reply_to) {
    if (!reply_to.empty()) {
        const auto answered = find_message(sql, reply_to);
        // A reply must point to an existing message in the same room; a missing target and a
        // target in another room get the same 400.
        if (!answered || answered->room_id != room.room_id) {
            throw ApiError(400, "Сообщение, на которое вы отвечаете, не найдено");
        }
    }
    const std::string id = new_id();
    db::Statement insert(sql,
                         "INSERT INTO messages (id, room_id, user_id, text, reply_to, "
                         "created_at) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, id);
    insert.bind(2, room.room_id);
    insert.bind(3, author_id);
    insert.bind(4, text);
    insert.bind(5, reply_to);
    // created_at comes from the server clock in milliseconds, not from the client.
    insert.bind(6, now_ms());
    insert.exec();
    // Reading the row back fills seq and the author's name, avatar and frame from the join; the
    // dereference relies on the new row being visible in this session.
    return *find_message(sql, id);
}

HistoryPage history_page(db::Session& sql, const std::string& room_id, const std::string& viewer_id,
                         std::int64_t limit, const std::optional<std::string>& before) {
    // Without before, INT64_MAX makes seq < ? match every message, so the page starts at the
    // newest.
    std::int64_t before_seq = INT64_MAX;
    if (before) {
        const auto anchor = find_message(sql, *before);
        if (!anchor || anchor->room_id != room_id) {
            throw ApiError(400, "Сообщение «before» не найдено в этой комнате");
        }
        before_seq = anchor->seq;
    }
    db::Statement q(sql, std::string(message_select) +
                             "WHERE m.room_id = ? AND m.seq < ? ORDER BY m.seq DESC LIMIT ?");
    q.bind(1, room_id);
    q.bind(2, before_seq);
    // One extra row is fetched only to learn whether older messages exist. With limit 50, 51 rows
    // mean has_more, and the 51st, the oldest, is dropped.
    q.bind(3, limit + 1);
    std::vector<MessageRecord> newest_first;
    while (q.executeStep()) newest_first.push_back(read_message(q));

    HistoryPage page;
    page.has_more = static_cast<std::int64_t>(newest_first.size()) > limit;
    if (page.has_more) newest_first.pop_back();
    std::vector<std::string> ids;
    for (const auto& message : newest_first) ids.push_back(message.id);
    // Reactions for the whole page come from one query rather than one query per message.
    auto reactions = reactions_of(sql, ids, viewer_id);

    page.messages = Json::array();
    // Iterating in reverse turns the newest-first rows into the page's oldest-first order.
    for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) {
        auto found = reactions.find(it->id);
        page.messages.push_back(message_json(
            *it, found == reactions.end() ? Json::object() : std::move(found->second)));
    }
    return page;
}

Json message_fields(const MessageRecord& message) {
    return Json{{"id", message.id},
                {"user_id", message.user_id},
                {"name", message.name},
                {"avatar", message.avatar},
                {"avatar_frame", message.avatar_frame},
                {"text", message.text},
                {"timestamp", message.created_at}};
}

Json message_json(const MessageRecord& message, Json reactions) {
    Json json = message_fields(message);
    // History objects add reply_to and reactions to the shared fields. Realtime events build their
    // own shape.
    json["reply_to"] = message.reply_to;
    json["reactions"] = std::move(reactions);
    return json;
}

Json chat_message_event(const MessageRecord& message) {
    // Unlike history objects, the event names the room channel_id, carries a type tag and has no
    // reactions.
    return Json{{"type", "ChatMessage"},         {"id", message.id},
                {"user_id", message.user_id},    {"name", message.name},
                {"avatar", message.avatar},      {"avatar_frame", message.avatar_frame},
                {"text", message.text},          {"timestamp", message.created_at},
                {"channel_id", message.room_id}, {"reply_to", message.reply_to}};
}

Json message_edited_event(const std::string& message_id, const std::string& room_id,
                          const std::string& new_text) {
    return Json{{"type", "MessageEdited"},
                {"message_id", message_id},
                {"channel_id", room_id},
                {"new_text", new_text}};
}

Json message_deleted_event(const std::string& message_id, const std::string& room_id) {
    return Json{{"type", "MessageDeleted"}, {"message_id", message_id}, {"channel_id", room_id}};
}

}  // namespace zephro
