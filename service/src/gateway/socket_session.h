#pragma once

#include "common/json_reader.h"
#include "common/rate_limiter.h"
#include "config/options.h"
#include "db/worker_pool.h"
#include "domain/records.h"
#include "gateway/event_log.h"
#include "gateway/hub.h"
#include "gateway/session_sockets.h"
#include "http/http_server.h"
#include "rooms/room_registry.h"
#include "rooms/room_seats.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace zephro::gateway {

// What every socket session shares.
struct SocketContext {
    db::WorkerPool& pool;
    std::function<void(std::function<void()>)> post_to_io;
    Hub& hub;
    rooms::RoomRegistry& rooms;
    const EventLog& events;
    std::string node_id;
    const std::optional<MediaServerConfig>& media_server;  // voice through LiveKit when set
    RateLimiter& message_rate;                             // per user, shared with REST
    RateLimiter& typing_rate;                              // per user; marks over it are dropped
    std::size_t max_sockets_per_user;
    std::chrono::milliseconds session_lifetime;
    std::unordered_map<std::string, std::size_t> sockets_by_user = {};  // I/O thread only
    SessionSockets sockets_by_token = {};
};

// One WebSocket on "/ws". After "Identify" it is a realtime gateway connection, receiving the
// user's events; once it sends "JoinRoom" it is a room socket instead (membership, voice
// signalling and channel chat; with a media server, a voice join also gets "VoiceToken"). A
// user who loses access to the room (kicked, banned, timed out, channel deleted) is taken out
// of it and must join again; once its token is revoked or expires, the socket closes. Frames are
// handled one at a time, in order: database work runs on a worker (a lone write on the group
// writer) and the next frame waits for it.
// Lives on the I/O thread.
class SocketSession : public http::WsHandler, public std::enable_shared_from_this<SocketSession> {
public:
    SocketSession(SocketContext& context, std::shared_ptr<http::WsConnection> socket);

    void on_text(std::string text) override;
    void on_closed() override;

private:
    using IoStep = std::function<void()>;
    using Refusal = std::function<IoStep(const std::string& message)>;
    struct JoinedRoom {
        std::string id;
        bool voice = false;
    };

    void handle_next();
    // Each frame handler returns true when its work goes on on a database worker; the next
    // frame then waits for finish_frame.
    bool handle(const std::string& type, const JsonReader& frame);
    void finish_frame();

    // Runs work on a database worker, then the step it returns on the I/O thread. A refusal
    // (ApiError) or failure becomes the step `refused` returns for its text. False when the
    // workers are too busy to take it (the refusal step has then run already).
    bool on_database(std::function<IoStep(db::Connection&)> work, Refusal refused);
    // The same for work that is one write: it goes straight to the group writer, and its step
    // runs once its commit is durable.
    bool on_write(std::function<IoStep(db::WriteTx&)> work, Refusal refused);
    // The step that answers a frame whose work failed.
    static IoStep refusal(std::exception_ptr failure, const Refusal& refused);
    // Runs the step on the I/O thread and goes on with the next frame.
    void finish_on_io(IoStep step);

    bool identify(const JsonReader& frame);
    bool resync(const JsonReader& frame);
    bool change_presence(const JsonReader& frame, const std::string& type);
    bool message_read(const JsonReader& frame);
    bool typing(const JsonReader& frame);
    bool join_room(const JsonReader& frame);
    bool leave_room();
    bool relay(const std::string& type, const JsonReader& frame);
    bool chat(const std::string& type, const JsonReader& frame);

    void send(const Json& frame);
    void send_error(const std::string& message);
    Refusal error_reply();  // a refusal answered with an "Error" frame
    IoStep deny(const char* type, const std::string& message);
    void cleanup();

    SocketContext& context_;
    std::shared_ptr<http::WsConnection> socket_;
    const std::string connection_id_;
    std::deque<std::string> pending_;
    bool busy_ = false;
    bool closed_ = false;

    std::optional<UserRecord> user_;
    std::string token_digest_;  // of the token the socket identified with
    bool counted_ = false;      // in sockets_by_user
    bool subscribed_ = false;
    std::int64_t subscribed_after_ = 0;  // events up to this one can be resynced
    bool presence_attached_ = false;
    std::optional<JoinedRoom> room_;
};

}  // namespace zephro::gateway
