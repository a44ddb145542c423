// Two nodes on one database; one dies by kill -9 in the middle of a burst of messages. Every
// message it announced before dying must be stored, as the surviving node shows.
#include "support/service_fixture.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

extern char** environ;

namespace zephro::testing {
namespace {

std::uint16_t free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// zephro-service in a process of its own, so that it can be killed outright.
class ServiceProcess {
public:
    ServiceProcess(const db::DatabaseLocation& database, const std::filesystem::path& data_dir)
        : port_(free_port()) {
        std::vector<std::string> args = {ZEPHRO_SERVICE_BINARY,
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port_),
                                         "--password-hash-cost",
                                         "test",
                                         "--messages-per-second",
                                         "1000000"};
        if (database.is_postgresql()) {
            args.insert(args.end(), {"--database", database.postgresql_url});
        } else {
            args.insert(args.end(), {"--data", data_dir.string()});
        }
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed) throw std::runtime_error("cannot start " + args[0]);
        for (int i = 0; i < 200; ++i) {
            try {
                if (http_request(port_, "GET", "/api/health").status == 200) return;
            } catch (const std::exception&) {
                // not listening yet
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill();
        throw std::runtime_error("the second node did not start");
    }
    ~ServiceProcess() { kill(); }

    std::uint16_t port() const { return port_; }

    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    std::uint16_t port_;
    pid_t pid_ = 0;
};

class NodeCrash : public ServiceFixture {};

TEST_F(NodeCrash, MessagesAnnouncedBeforeANodeIsKilledAreKeptByTheOther) {
    const auto owner = register_user("owner");
    const Json server = create_server(owner);
    const std::string channel = text_channel(server);
    std::vector<TestUser> senders;
    for (int s = 0; s < 3; ++s) {
        senders.push_back(register_user("sender" + std::to_string(s)));
        join_server(server, owner, senders.back());
    }

    ServiceProcess doomed(database().location(), data_dir());
    const auto on_doomed = [&](const TestUser& user) {
        auto socket = std::make_unique<WsClient>(doomed.port());
        socket->send(Json{{"type", "Identify"}, {"token", user.token}});
        if (!socket->receive_type("Identified")) throw std::runtime_error("not identified");
        return socket;
    };
    auto watcher = on_doomed(owner);
    std::vector<std::unique_ptr<WsClient>> rooms;
    for (const auto& sender : senders) {
        rooms.push_back(on_doomed(sender));
        rooms.back()->send(Json{{"type", "JoinRoom"}, {"room_id", channel}});
        ASSERT_TRUE(rooms.back()->receive_type("RoomUsers"));
    }

    // 600 messages in flight (200 a socket stays under its queue limit); the node dies once
    // it has announced 100 of them.
    for (int i = 0; i < 200; ++i) {
        for (std::size_t s = 0; s < rooms.size(); ++s) {
            rooms[s]->send(Json{{"type", "ChatMessage"},
                                {"text", std::to_string(s) + ":" + std::to_string(i)}});
        }
    }
    std::set<std::string> announced;
    while (announced.size() < 100) {
        const auto event = watcher->receive_type("ChatMessage", std::chrono::seconds(10));
        ASSERT_TRUE(event) << "after " << announced.size();
        announced.insert((*event)["id"].get<std::string>());
    }
    doomed.kill();
    // What reached the watcher before the kill was announced by the node too.
    while (const auto frame = watcher->receive(std::chrono::milliseconds(200))) {
        if ((*frame)["type"] == "ChatMessage") announced.insert((*frame)["id"].get<std::string>());
    }
    ASSERT_LT(announced.size(), 600u) << "the node finished the burst before it was killed";

    std::set<std::string> stored;
    for (const auto& message : room_history(channel, owner)) stored.insert(message["id"]);
    std::vector<std::string> lost;
    std::ranges::set_difference(announced, stored, std::back_inserter(lost));
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << announced.size() << " announced lost";
}

}  // namespace
}  // namespace zephro::testing
