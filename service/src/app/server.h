#pragma once

#include "config/options.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zephro::app {

// One running zephro-service node: database, workers, event stream, HTTP and WebSocket.
class Server {
public:
    explicit Server(ServiceConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Prepares the data directory and the database, binds the address and starts serving.
    // A readable error text when any of that is impossible.
    std::optional<std::string> start();
    void stop();

    std::uint16_t port() const;
    // This node's public origin, as /api/nodes announces it.
    const std::string& node_url() const;

private:
    struct Parts;
    ServiceConfig config_;
    std::unique_ptr<Parts> parts_;
};

// Runs PRAGMA integrity_check on the database of a data directory; the check's report, or
// none when the database is sound.
std::optional<std::string> check_integrity(const ServiceConfig& config);

}  // namespace zephro::app
