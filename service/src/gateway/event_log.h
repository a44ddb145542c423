#pragma once

#include "common/json.h"
#include "db/connection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zephro::gateway {

enum class Retention {
    resync,     // numbered, and replayed by "Resync"
    live_only,  // delivered to connected sockets only, without a number (typing marks)
};

// The durable event stream every service process reads. An event is written in the same
// transaction as the change it announces, so an announced change is always stored.
//
// Events are numbered by one sequence shared by all users: the ev_id a user sees is the
// event's id, so each user's numbers only ever rise (with gaps where others' events lie).
// One row per event, whatever its audience, keeps a message to a large server cheap to
// write; a numbering per user would cost one scattered index entry per recipient.
class EventLog {
public:
    // The stream keeps the newest `capacity` replayable events for resync; live-only events
    // do not count against it.
    explicit EventLog(std::int64_t capacity) : capacity_(capacity) {}

    void publish(db::WriteTx& tx, const std::vector<std::string>& audience, const Json& event,
                 Retention retention = Retention::resync) const;
    // An instruction to every service process rather than an event for users: it goes to no
    // socket and is never replayed; each process's hub hands it to its control handler.
    void publish_control(db::WriteTx& tx, const Json& instruction) const;

    // The user's replayable events numbered above `after_ev_id` and no later than
    // `up_to_event`, as frames; too_old when some of them were already dropped.
    struct Replay {
        bool too_old = false;
        std::vector<std::string> frames;
    };
    static Replay replay(db::Session& sql, const std::string& user_id, std::int64_t after_ev_id,
                         std::int64_t up_to_event);

    // Reading the stream in order, for the tailer.
    struct Event {
        std::int64_t id;
        std::string frame;  // with its ev_id when replayable; the instruction of a control event
        std::vector<std::string> audience;
        bool control = false;
    };
    static std::vector<Event> read_after(db::Session& sql, std::int64_t after_event,
                                         std::int64_t max_events);
    static std::int64_t latest_event_id(db::Session& sql);
    // Deletes live-only events (and control events) written before the given time: every
    // process has read them by then.
    static void drop_live_events(db::WriteTx& tx, std::int64_t older_than_ms);

private:
    void write_row(db::WriteTx& tx, const std::string& audience, bool replayable, bool control,
                   const Json& payload) const;

    std::int64_t capacity_;
};

// The frame of an event: its JSON with "ev_id" in front (none when ev_id is 0).
std::string frame_with_ev_id(const std::string& payload, std::int64_t ev_id);

}  // namespace zephro::gateway
