#pragma once

#include "common/json.h"
#include "db/connection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zephro::gateway {

enum class Retention {
    resync,     // numbered by the recipient's ev_id and replayed by "Resync"
    live_only,  // delivered to connected sockets only (typing marks)
};

// The durable event stream every service process reads. Events are written in the same
// transaction as the change they announce, so an announced change is always stored.
class EventLog {
public:
    // Each user's log keeps at least `per_user_limit` events for resync.
    explicit EventLog(std::int64_t per_user_limit) : per_user_limit_(per_user_limit) {}

    void publish(db::WriteTx& tx, const std::vector<std::string>& audience, const Json& event,
                 Retention retention = Retention::resync) const;

    // The user's events numbered above `after_ev_id` and written no later than body
    // `up_to_body`, as frames; too_old when some of them were already dropped.
    struct Replay {
        bool too_old = false;
        std::vector<std::string> frames;
    };
    Replay replay(SQLite::Database& sql, const std::string& user_id, std::int64_t after_ev_id,
                  std::int64_t up_to_body) const;

    // Reading the stream in order, for the tailer.
    struct Recipient {
        std::string user_id;
        std::int64_t ev_id;  // 0 for live-only events
    };
    struct Body {
        std::int64_t id;
        std::string payload;
        std::vector<Recipient> recipients;
    };
    static std::vector<Body> read_after(SQLite::Database& sql, std::int64_t after_body,
                                        std::int64_t max_bodies);
    static std::int64_t latest_body_id(SQLite::Database& sql);

    // Drops live-only deliveries and unreferenced bodies older than `older_than` (ms epoch).
    static void prune(SQLite::Database& sql, std::int64_t older_than);

private:
    std::int64_t per_user_limit_;
};

// The frame sent to one user: the event with its ev_id (none when 0).
std::string frame_with_ev_id(const std::string& payload, std::int64_t ev_id);

}  // namespace zephro::gateway
