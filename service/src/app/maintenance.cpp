/*
 * Keeps this node registered in the shared nodes table and cleans up after nodes that stop
 * renewing their lease. start() inserts this node's row with a lease. A background thread then
 * renews that lease every heartbeat period, retires nodes whose lease ran out or that left rows
 * behind with no nodes row, and trims old live events. On a separate period the same thread sweeps
 * expired sign-in tokens. Each job runs in its own write transaction on the single connection this
 * object owns, and errors are logged so the thread keeps going. stop() joins the thread and then
 * retires this node the same way a dead node is retired.
 */
#include "app/maintenance.h"

#include "auth/token_store.h"
#include "common/clock.h"
#include "db/statement.h"
#include "domain/presence.h"
#include "domain/voice.h"
#include "rooms/room_seats.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

namespace zephro::app {

namespace {

// Far longer than any live process takes to read the stream (it polls every 10 ms).
constexpr std::int64_t live_event_retention_ms = 60'000;
// A node renews its lease a few times within it, and at least this often.
constexpr auto longest_heartbeat = std::chrono::seconds(5);
// With a 20 s node timeout the heartbeat is 20 / 4 = 5 s. With a 60 s timeout it would be 15 s,
// but longest_heartbeat caps it at 5 s.
constexpr int heartbeats_per_lease = 4;

// How long a socket of an expired token may stay open: a minute at most, and for short test
// lifetimes a small share of the lifetime.
std::chrono::milliseconds session_sweep_period(std::chrono::milliseconds lifetime) {
    using namespace std::chrono_literals;
    // A one-hour lifetime gives 360 s, clamped to 60 s. A 2 s test lifetime gives 200 ms. A 500 ms
    // lifetime gives 50 ms, which is raised to 100 ms.
    return std::clamp<std::chrono::milliseconds>(lifetime / 10, 100ms, 60s);
}

// Reads the first column of every row into a vector before returning, so the statement is finished
// before the caller writes to the same tables.
std::vector<std::string> column_values(db::Session& sql, const std::string& query,
                                       const std::string& bound) {
    db::Statement q(sql, query);
    q.bind(1, bound);
    std::vector<std::string> values;
    while (q.executeStep()) values.push_back(q.getColumn(0).getString());
    return values;
}

// Ends everything a node held: its users' gateway connections, voice states and room seats.
void retire_node(db::WriteTx& tx, const gateway::EventLog& events, const std::string& node_id) {
    // Presence is detached first, then voice states, then room seats, and the nodes row is deleted
    // last, all inside the caller's transaction, so a failure anywhere leaves every row of the
    // node in place.
    auto& sql = tx.sql();
    for (const auto& connection :
         column_values(sql, "SELECT connection_id FROM presence WHERE node_id = ?", node_id)) {
        detach_presence(tx, events, connection);
    }
    // Voice rows are collected in full before leave_voice runs, because leave_voice writes to the
    // table being read.
    db::Statement voice(sql, "SELECT user_id, connection_id FROM voice_states WHERE node_id = ?");
    voice.bind(1, node_id);
    std::vector<std::pair<std::string, std::string>> states;
    while (voice.executeStep()) {
        states.emplace_back(voice.getColumn(0).getString(), voice.getColumn(1).getString());
    }
    for (const auto& [user_id, connection_id] : states) {
        leave_voice(tx, events, user_id, connection_id);
    }
    rooms::free_seats_of_node(tx, events, node_id);
    db::Statement remove(sql, "DELETE FROM nodes WHERE id = ?");
    remove.bind(1, node_id);
    remove.exec();
}

}  // namespace

Maintenance::Maintenance(db::Database& database, const gateway::EventLog& events,
                         std::string node_id, std::chrono::milliseconds node_timeout,
                         std::chrono::milliseconds session_lifetime)
    : connection_(database.connect()),
      events_(events),
      node_id_(std::move(node_id)),
      lease_(node_timeout),
      heartbeat_(std::min<std::chrono::milliseconds>(node_timeout / heartbeats_per_lease,
                                                     longest_heartbeat)),
      session_lifetime_(session_lifetime) {}

// stop() returns at once when the thread was never started, so destroying an unstarted object
// writes nothing to the database.
Maintenance::~Maintenance() { stop(); }

void Maintenance::start() {
    // The row is written synchronously, before the thread exists, so a database error here reaches
    // the caller of start() instead of being logged.
    connection_->write([&](db::WriteTx& tx) {
        db::Statement insert(tx.sql(),
                             "INSERT INTO nodes (id, heartbeat_at, lease_until) VALUES (?, ?, ?)");
        const std::int64_t now = now_ms();
        insert.bind(1, node_id_);
        insert.bind(2, now);
        insert.bind(3, now + lease_.count());
        insert.exec();
    });
    thread_ = std::thread([this] {
        using Clock = std::chrono::steady_clock;
        const auto sweep = session_sweep_period(session_lifetime_);
        auto next_round = Clock::now() + heartbeat_;
        auto next_sweep = Clock::now() + sweep;
        std::unique_lock lock(mutex_);
        // wait_until returns true only once stopping_ is set, which ends the loop. A timeout or a
        // spurious wake returns false, and the body then checks which deadline has passed. The
        // lock is released while jobs run, so stop() can set stopping_ without waiting for a round
        // to finish.
        while (!wake_.wait_until(lock, std::min(next_round, next_sweep),
                                 [this] { return stopping_; })) {
            lock.unlock();
            if (Clock::now() >= next_round) {
                round();
                // Each deadline is measured from the end of its job, so a slow round pushes the
                // next one back instead of letting rounds pile up.
                next_round = Clock::now() + heartbeat_;
            }
            if (Clock::now() >= next_sweep) {
                sweep_sessions();
                next_sweep = Clock::now() + sweep;
            }
            lock.lock();
        }
    });
}

// stopping_ is set under the mutex before notify_one, so the thread sees it whether it is already
// waiting or about to wait.
void Maintenance::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // A failed sign-off is only logged. Other nodes' rounds retire this node once its lease
    // expires.
    try {
        connection_->write([&](db::WriteTx& tx) { retire_node(tx, events_, node_id_); });
    } catch (const std::exception& error) {
        std::cerr << "zephro-service: could not sign this node off: " << error.what() << "\n";
    }
}

void Maintenance::round() {
    try {
        connection_->write([&](db::WriteTx& tx) {
            auto& sql = tx.sql();
            const std::int64_t now = now_ms();
            // This node's own lease is renewed first in the same transaction, so with a positive
            // lease it never appears in the silent list of its own round.
            db::Statement beat(sql,
                               "UPDATE nodes SET heartbeat_at = ?, lease_until = ? WHERE id = ?");
            beat.bind(1, now);
            beat.bind(2, now + lease_.count());
            beat.bind(3, node_id_);
            beat.exec();
            // Nodes that went silent, and any left without a row at all.
            db::Statement silent(
                sql,
                "SELECT id FROM nodes WHERE lease_until < ? UNION "
                "SELECT node_id FROM presence WHERE node_id NOT IN (SELECT id FROM nodes) UNION "
                "SELECT node_id FROM voice_states WHERE node_id NOT IN (SELECT id FROM nodes) "
                "UNION "
                "SELECT node_id FROM room_seats WHERE node_id NOT IN (SELECT id FROM nodes)");
            // UNION removes duplicates, so a node with both an expired lease and orphaned rows is
            // retired only once.
            silent.bind(1, now);
            std::vector<std::string> dead;
            while (silent.executeStep()) dead.push_back(silent.getColumn(0).getString());
            for (const auto& node : dead) retire_node(tx, events_, node);
            // Live events older than one minute are dropped in the same transaction as the
            // heartbeat.
            gateway::EventLog::drop_live_events(tx, now - live_event_retention_ms);
        });
    } catch (const std::exception& error) {
        std::cerr << "zephro-service: maintenance round failed: " << error.what() << "\n";
    }
}

// Runs in a transaction separate from round(), so a failed sweep never undoes a heartbeat.
void Maintenance::sweep_sessions() {
    try {
        connection_->write(
            [&](db::WriteTx& tx) { auth::sweep_expired_tokens(tx, events_, session_lifetime_); });
    } catch (const std::exception& error) {
        std::cerr << "zephro-service: sweeping expired sessions failed: " << error.what() << "\n";
    }
}

}  // namespace zephro::app
