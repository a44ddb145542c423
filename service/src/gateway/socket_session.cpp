/*
 * Runs one client WebSocket of the gateway on the I/O thread. Frames are queued and handled one at
 * a time, and each handler returns whether it handed work to the database pool. While that work
 * runs, `busy_` holds back later frames. The pool's result is an IoStep posted back through
 * finish_on_io, which runs it unless the socket closed, and finish_frame then resumes the queue.
 * Until an Identify succeeds, any other frame closes the socket. After it, the socket is counted,
 * indexed by token and subscribed to the hub until it joins a room; cleanup undoes all of this.
 */
#include "gateway/socket_session.h"

#include "auth/token_store.h"
#include "auth/tokens.h"
#include "common/api_error.h"
#include "common/clock.h"
#include "common/ids.h"
#include "domain/access.h"
#include "domain/chat.h"
#include "domain/moderation.h"
#include "domain/presence.h"
#include "domain/ranks.h"
#include "domain/validation.h"
#include "domain/voice.h"
#include "media/livekit_token.h"

#include <iostream>

namespace zephro::gateway {

namespace {

// Caps frames waiting behind a pending database step; once 256 are queued, the next frame closes
// the socket.
constexpr std::size_t max_pending_frames = 256;
constexpr std::size_t max_presence_text = 128;
constexpr std::uint16_t policy_violation = 1008;

// Sent when the pool refuses work or the database reports it is busy.
const char* const busy_text = "Сервер занят, повторите попытку";

}  // namespace

SocketSession::SocketSession(SocketContext& context, std::shared_ptr<http::WsConnection> socket)
    : context_(context), socket_(std::move(socket)), connection_id_(new_id()) {}

void SocketSession::on_text(std::string text) {
    if (closed_) return;
    if (pending_.size() >= max_pending_frames) {
        socket_->close(policy_violation, "too many frames");
        return;
    }
    pending_.push_back(std::move(text));
    if (!busy_) handle_next();
}

void SocketSession::on_closed() {
    // With a step in flight, cleanup waits: finish_frame sees closed_ and calls it once the step
    // is done.
    closed_ = true;
    pending_.clear();
    if (!busy_) cleanup();
}

void SocketSession::handle_next() {
    // Frames that finish at once (handler returned false) are handled in this same loop; the first
    // one queued to the pool stops it until finish_frame resumes it.
    while (!busy_ && !closed_ && !pending_.empty()) {
        const std::string text = std::move(pending_.front());
        pending_.pop_front();
        try {
            const auto frame = JsonReader::parse(text);
            const auto type = frame.optional_string("type");
            if (!type) throw ApiError(400, "Поле «type» обязательно");
            // An ApiError from parsing or checking a frame becomes an Error reply, and the loop
            // goes on with the next frame.
            busy_ = handle(*type, frame);
        } catch (const ApiError& error) {
            send_error(error.what());
        }
    }
}

bool SocketSession::handle(const std::string& type, const JsonReader& frame) {
    if (!user_) {
        if (type == "Identify") return identify(frame);
        socket_->close(policy_violation, "identify first");
        return false;
    }
    if (type == "Resync") return resync(frame);
    const bool presence = type == "SetStatus" || type == "SetActivity" || type == "SetCustomStatus";
    // Like messages, these become events kept for resync: they share the message rate.
    if ((presence || type == "MessageRead") && context_.message_rate.take(user_->id)) {
        send_error(too_many_messages_text);
        return false;
    }
    if (presence) return change_presence(frame, type);
    if (type == "MessageRead") return message_read(frame);
    if (type == "Typing") return typing(frame);
    if (type == "JoinRoom") return join_room(frame);
    if (type == "LeaveRoom") return leave_room();
    if (type == "ChatMessage" || type == "EditMessage" || type == "DeleteMessage") {
        return chat(type, frame);
    }
    if (type == "Offer" || type == "Answer" || type == "IceCandidate") return relay(type, frame);
    if (type == "Identify") {
        send_error("Соединение уже идентифицировано");
    } else {
        send_error("Неизвестный тип сообщения: " + type);
    }
    return false;
}

void SocketSession::finish_frame() {
    busy_ = false;
    // The socket closed while the step ran: the cleanup deferred by on_closed happens here.
    if (closed_) return cleanup();
    handle_next();
}

bool SocketSession::on_database(std::function<IoStep(db::Connection&)> work, Refusal refused) {
    auto self = shared_from_this();
    // The lambda holds `self`, so the session outlives the queued work even if every other owner
    // lets go.
    const bool queued = context_.pool.submit(
        [self, work = std::move(work), refused = std::move(refused)](db::Connection& db) {
            IoStep step;
            try {
                step = work(db);
            } catch (...) {
                // Any exception becomes a refusal step, so finish_on_io always runs and busy_ is
                // always cleared.
                step = refusal(std::current_exception(), refused);
            }
            self->finish_on_io(std::move(step));
        });
    if (!queued) {
        // A refused submission replies at once on this thread; returning false leaves busy_ unset,
        // so handle_next moves on.
        if (auto step = refused(busy_text)) step();
    }
    return queued;
}

bool SocketSession::on_write(std::function<IoStep(db::WriteTx&)> work, Refusal refused) {
    auto self = shared_from_this();
    // The step is shared between the transaction body and the completion callback, which reads it
    // only when no failure was reported.
    auto step = std::make_shared<IoStep>();
    const bool queued = context_.pool.writer().submit(
        [step, work = std::move(work)](db::WriteTx& tx) { *step = work(tx); },
        [self, step, refused = std::move(refused)](std::exception_ptr failure) {
            self->finish_on_io(failure ? refusal(failure, refused) : std::move(*step));
        });
    if (!queued) {
        if (auto step = refused(busy_text)) step();
    }
    return queued;
}

SocketSession::IoStep SocketSession::refusal(std::exception_ptr failure, const Refusal& refused) {
    try {
        // ApiError messages go to the client as they are; busy errors get the busy text; anything
        // else is logged and answered with a generic message.
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        return refused(error.what());
    } catch (const std::exception& error) {
        if (db::is_busy_error(error)) return refused(busy_text);
        std::cerr << "zephro-service: socket frame failed: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "zephro-service: socket frame failed\n";
    }
    return refused("Внутренняя ошибка сервера");
}

void SocketSession::finish_on_io(IoStep step) {
    context_.post_to_io([self = shared_from_this(), step = std::move(step)] {
        // The step is skipped once closed, but finish_frame always runs, so the queue and any
        // deferred cleanup go on.
        if (step && !self->closed_) step();
        self->finish_frame();
    });
}

void SocketSession::send(const Json& frame) {
    if (!closed_) socket_->send(to_text(frame));
}

void SocketSession::send_error(const std::string& message) {
    send(Json{{"type", "Error"}, {"message", message}});
}

SocketSession::Refusal SocketSession::error_reply() {
    // Captures `this` bare: the steps run from finish_on_io, whose task holds the session, or at
    // once on refusal.
    return [this](const std::string& message) -> IoStep {
        return [this, message] { send_error(message); };
    };
}

SocketSession::IoStep SocketSession::deny(const char* type, const std::string& message) {
    return [this, type, message] { send(Json{{"type", type}, {"message", message}}); };
}

bool SocketSession::identify(const JsonReader& frame) {
    // A missing token becomes empty, which skips the lookup and ends in the "invalid token" close.
    const std::string token = frame.optional_string("token").value_or("");
    return on_database(
        [this, token](db::Connection& db) -> IoStep {
            const auto user_id = token.empty()
                                     ? std::nullopt
                                     : auth::user_for_token(db, token, context_.session_lifetime);
            auto& sql = db.sql();
            auto user = user_id ? find_user(sql, *user_id) : std::nullopt;
            if (!user) return [this] { socket_->close(policy_violation, "invalid token"); };
            Json voice = global_voice_state(sql, user->id);
            return [this, user = std::move(*user), voice = std::move(voice),
                    digest = auth::token_digest(token)] {
                auto& sockets = context_.sockets_by_user[user.id];
                if (sockets >= context_.max_sockets_per_user) {
                    if (sockets == 0) context_.sockets_by_user.erase(user.id);
                    return socket_->close(policy_violation, "too many connections");
                }
                ++sockets;
                counted_ = true;
                token_digest_ = digest;
                context_.sockets_by_token.add(token_digest_, socket_);
                socket_->admit();
                user_ = user;
                // Live events after this id come from the hub; Resync replays only up to it, so
                // nothing is sent twice or lost between the two.
                subscribed_after_ = context_.hub.subscribe(user_->id, socket_);
                subscribed_ = true;
                send(Json{{"type", "Identified"}});
                send(voice);
            };
        },
        [this](const std::string&) -> IoStep {
            // Any refusal while identifying closes the socket rather than sending an Error, as
            // there is no identified session to reply within.
            return [this] { socket_->close(1011, "try again"); };
        });
}

bool SocketSession::resync(const JsonReader& frame) {
    const std::int64_t last_seq = frame.required_integer("last_seq");
    // Presence is attached once per connection, by the first Resync or presence change, whichever
    // comes first.
    const bool attach = !presence_attached_;
    presence_attached_ = true;
    const std::string user_id = user_->id;
    const std::int64_t upto = subscribed_after_;
    // Called before the query so that live events dispatched during the replay are held, not sent
    // ahead of it.
    context_.hub.begin_resync(user_id, socket_.get(), last_seq);
    // Whatever the replay's outcome, the events held back meanwhile follow it.
    const auto then_live = [this, user_id](IoStep step) -> IoStep {
        return [this, user_id, step = std::move(step)] {
            if (step) step();
            context_.hub.end_resync(user_id, socket_.get());
        };
    };
    return on_database(
        [this, attach, user_id, last_seq, upto, then_live](db::Connection& db) -> IoStep {
            if (attach) {
                db.write([&](db::WriteTx& tx) {
                    attach_presence(tx, context_.events, user_id, context_.node_id, connection_id_);
                });
            }
            // Replays from last_seq up to the subscription point; later events reach the socket
            // from the hub's held frames.
            auto replay = db.read(
                [&](db::Session& sql) { return EventLog::replay(sql, user_id, last_seq, upto); });
            return then_live([this, replay = std::move(replay)] {
                // Even when the history is too old, end_resync still sends what was held.
                if (replay.too_old) return send(Json{{"type", "ResyncTooOld"}});
                for (const auto& frame : replay.frames) socket_->send(frame);
                send(Json{{"type", "ResyncDone"}});
            });
        },
        [this, then_live](const std::string& message) {
            return then_live(error_reply()(message));
        });
}

bool SocketSession::change_presence(const JsonReader& frame, const std::string& type) {
    PresenceChange change;
    if (type == "SetStatus") {
        const std::string status = frame.required_string("status");
        if (status != "online" && status != "dnd" && status != "offline") {
            throw ApiError(400, "Статус должен быть «online», «dnd» или «offline»");
        }
        change.status = status;
    } else {
        const char* field = type == "SetActivity" ? "activity" : "custom_status";
        // An empty result means the text is over 128 characters, reported with that limit.
        auto text = limited_text(frame.optional_string(field).value_or(""), max_presence_text);
        if (!text) {
            throw ApiError(400, "Текст длиннее " + std::to_string(max_presence_text) + " символов");
        }
        (type == "SetActivity" ? change.activity : change.custom_status) = std::move(*text);
    }
    const bool attach = !presence_attached_;
    presence_attached_ = true;
    const std::string user_id = user_->id;
    return on_write(
        [this, attach, user_id, change](db::WriteTx& tx) -> IoStep {
            // The new value first, so that coming online announces it.
            zephro::change_presence(tx, context_.events, user_id, change);
            if (attach) {
                attach_presence(tx, context_.events, user_id, context_.node_id, connection_id_);
            }
            // No step to run on the I/O thread: clients learn of the change from the published
            // events.
            return nullptr;
        },
        error_reply());
}

bool SocketSession::message_read(const JsonReader& frame) {
    const std::string room_id = frame.required_string("channel_id");
    const std::int64_t timestamp = frame.required_integer("timestamp");
    const std::string user_id = user_->id;
    return on_write(
        [this, room_id, timestamp, user_id](db::WriteTx& tx) -> IoStep {
            const auto room = require_room_access(tx.sql(), room_id, user_id);
            context_.events.publish(tx, room.audience(tx.sql()),
                                    Json{{"type", "MessageRead"},
                                         {"channel_id", room_id},
                                         {"user_id", user_id},
                                         {"timestamp", timestamp}});
            return nullptr;
        },
        error_reply());
}

bool SocketSession::typing(const JsonReader& frame) {
    const std::string room_id = frame.required_string("channel_id");
    // Over the limit, typing is dropped without any reply.
    if (context_.typing_rate.take(user_->id)) return false;  // clients send one every few seconds
    const std::string user_id = user_->id;
    return on_write(
        [this, room_id, user_id](db::WriteTx& tx) -> IoStep {
            auto& sql = tx.sql();
            const auto room = require_room_access(sql, room_id, user_id);
            const auto user = find_user(sql, user_id);
            auto audience = room.audience(sql);
            // The typist is left out of the audience, so they do not get their own typing notice.
            std::erase(audience, user_id);
            context_.events.publish(tx, audience,
                                    Json{{"type", "Typing"},
                                         {"channel_id", room_id},
                                         {"user_id", user_id},
                                         {"name", user->nickname},
                                         {"avatar", user->avatar},
                                         {"at", now_ms()}},
                                    Retention::live_only);
            return nullptr;
        },
        error_reply());
}

bool SocketSession::join_room(const JsonReader& frame) {
    const std::string room_id = frame.required_string("room_id");
    const std::string user_id = user_->id;
    // Taken here on the I/O thread, where room_ lives; the pool thread only sees the copied flag.
    const bool leaving_voice = room_ && room_->voice;
    return on_database(
        [this, room_id, user_id, leaving_voice](db::Connection& db) -> IoStep {
            return db.write([&](db::WriteTx& tx) -> IoStep {
                auto& sql = tx.sql();
                const auto channel = find_channel(sql, room_id);
                if (!channel) throw ApiError(404, "Канал не найден");
                const auto membership = find_membership(sql, channel->server_id, user_id);
                const bool voice = channel->type == "voice";
                if (!membership) {
                    // Refusals return a typed VoiceDenied or ChatDenied frame rather than a
                    // generic Error.
                    return deny(voice ? "VoiceDenied" : "ChatDenied", "Нет доступа к этому каналу");
                }
                if (voice && !rank_at_least(membership->role, channel->speak_role)) {
                    return deny("VoiceDenied", "У вас нет прав говорить в этом канале");
                }
                const std::int64_t now = now_ms();
                if (voice && timed_out(membership->timeout_until, now)) {
                    return deny("VoiceDenied", timeout_notice(membership->timeout_until, now));
                }
                // The old voice seat is freed in the same transaction before another is taken.
                if (leaving_voice) rooms::free_seat(tx, context_.events, connection_id_);
                if (voice) {
                    join_voice(tx, context_.events, *channel, user_id, context_.node_id,
                               connection_id_);
                } else if (leaving_voice) {
                    leave_voice(tx, context_.events, user_id, connection_id_);
                }
                // Text rooms do not list their readers.
                rooms::SeatTaken seat{Json::array()};
                if (voice) {
                    seat = rooms::take_seat(
                        tx, context_.events,
                        {connection_id_, room_id, channel->server_id, user_id, context_.node_id});
                }
                const auto user = find_user(sql, user_id);
                std::optional<std::string> token;
                if (voice && context_.media_server) {
                    token = media::livekit_access_token(
                        *context_.media_server,
                        {room_id, user->id, user->nickname, user->avatar, user->avatar_frame},
                        now / 1000);
                }
                return [this, room_id, server_id = channel->server_id, voice, token,
                        seat = std::move(seat)] {
                    // The old room is left in the registry only once the join succeeded, on the
                    // I/O thread.
                    if (room_) context_.rooms.leave(room_->id, socket_.get());
                    if (subscribed_) {
                        // From now on a room socket: gateway events go to the gateway socket.
                        context_.hub.unsubscribe(user_->id, socket_.get());
                        subscribed_ = false;
                    }
                    room_ = JoinedRoom{room_id, voice};
                    // The token first: a client on the media server ignores the mesh's users.
                    if (token) {
                        send(Json{{"type", "VoiceToken"},
                                  {"url", context_.media_server->url},
                                  {"token", *token}});
                    }
                    send(Json{{"type", "RoomUsers"}, {"users", seat.room_users}});
                    // A weak pointer, so the registry does not keep the session alive; if it still
                    // lives, eviction clears room_.
                    auto evicted = [weak = weak_from_this()] {
                        if (auto self = weak.lock()) self->room_.reset();
                    };
                    context_.rooms.join(room_id, server_id, voice,
                                        rooms::Participant{socket_, user_->id, seat.seen_up_to,
                                                           std::move(evicted)});
                };
            });
        },
        [this](const std::string& message) { return deny("ChatDenied", message); });
}

bool SocketSession::leave_room() {
    // Not in a room: nothing to do and no database work.
    if (!room_) return false;
    context_.rooms.leave(room_->id, socket_.get());
    const bool voice = room_->voice;
    room_.reset();
    // Only voice rooms keep a seat and voice state in the database.
    if (!voice) return false;
    const std::string user_id = user_->id;
    return on_write(
        [this, user_id](db::WriteTx& tx) -> IoStep {
            rooms::free_seat(tx, context_.events, connection_id_);
            leave_voice(tx, context_.events, user_id, connection_id_);
            return nullptr;
        },
        [](const std::string&) -> IoStep { return nullptr; });
}

bool SocketSession::relay(const std::string& type, const JsonReader& frame) {
    if (!room_) {
        send_error("Сначала войдите в комнату");
        return false;
    }
    const std::string target = frame.required_string("target");
    const char* payload_field = type == "IceCandidate" ? "candidate" : "sdp";
    // The sender is always the identified user, whatever the frame claims.
    Json relayed{{"type", type},
                 {"sender", user_->id},
                 {payload_field, frame.required_string(payload_field)}};
    const auto local = context_.rooms.relay(room_->id, socket_.get(), target, to_text(relayed));
    // Local delivery or a text room ends here; only a voice target on another node goes through
    // the stream.
    if (local != rooms::RoomRegistry::Relayed::target_elsewhere || !room_->voice) return false;
    // Not on this node: the target's node, if it holds a seat in the room, picks it up from
    // the stream. Nobody to send it to is no answer at all, as for a target here.
    return on_write(
        [this, target, relayed = std::move(relayed)](db::WriteTx& tx) -> IoStep {
            rooms::relay_to_other_nodes(tx, context_.events, connection_id_, target, relayed);
            return nullptr;
        },
        [](const std::string&) -> IoStep { return nullptr; });
}

bool SocketSession::chat(const std::string& type, const JsonReader& frame) {
    if (!room_) {
        send(Json{{"type", "ChatDenied"}, {"message", "Сначала войдите в канал"}});
        return false;
    }
    const std::string room_id = room_->id;
    const std::string user_id = user_->id;
    // Only edits and deletes name a message; the text comes from "text" or "new_text", and a
    // delete has none.
    const std::string message_id = type == "ChatMessage" ? "" : frame.required_string("message_id");
    const std::string text = type == "ChatMessage"   ? frame.required_string("text")
                             : type == "EditMessage" ? frame.required_string("new_text")
                                                     : "";
    const std::string reply_to =
        type == "ChatMessage" ? frame.optional_string("reply_to").value_or("") : "";
    // Deletes are not counted against the message rate.
    if (type != "DeleteMessage" && context_.message_rate.take(user_->id)) {
        send(Json{{"type", "ChatDenied"}, {"message", too_many_messages_text}});
        return false;
    }
    return on_write(
        [this, type, room_id, user_id, message_id, text, reply_to](db::WriteTx& tx) -> IoStep {
            const auto room = require_room_access(tx.sql(), room_id, user_id);
            if (type == "ChatMessage") {
                send_message(tx, context_.events, room, user_id, text, reply_to);
            } else if (type == "EditMessage") {
                edit_message(tx, context_.events, room, user_id, message_id, text);
            } else {
                delete_message(tx, context_.events, room, user_id, message_id);
            }
            return nullptr;
        },
        [this](const std::string& message) { return deny("ChatDenied", message); });
}

void SocketSession::cleanup() {
    // socket_ is reset below, so a second call returns here.
    if (!socket_) return;
    if (counted_) {
        const auto it = context_.sockets_by_user.find(user_->id);
        // counted_ is set only after identify incremented the count, so each decrement matches one
        // increment.
        if (--it->second == 0) context_.sockets_by_user.erase(it);
        counted_ = false;
        context_.sockets_by_token.remove(token_digest_, socket_.get());
    }
    if (subscribed_) context_.hub.unsubscribe(user_->id, socket_.get());
    subscribed_ = false;
    const bool in_voice = room_ && room_->voice;
    if (room_) context_.rooms.leave(room_->id, socket_.get());
    room_.reset();
    socket_.reset();
    // Nothing to record when the connection never attached presence nor held a voice seat.
    if (!in_voice && !presence_attached_) return;
    const std::string user_id = user_->id;
    const bool queued =
        context_.pool.submit([self = shared_from_this(), in_voice, user_id](db::Connection& db) {
            db.write([&](db::WriteTx& tx) {
                if (in_voice) {
                    rooms::free_seat(tx, self->context_.events, self->connection_id_);
                    leave_voice(tx, self->context_.events, user_id, self->connection_id_);
                }
                detach_presence(tx, self->context_.events, self->connection_id_);
            });
        });
    // If the pool refuses, the end of the connection is only logged and the database is not
    // updated.
    if (!queued) {
        std::cerr << "zephro-service: could not record the end of a connection of " << user_id
                  << "\n";
    }
}

}  // namespace zephro::gateway
