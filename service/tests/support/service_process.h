#pragma once

#include "config/options.h"

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zephro::testing {

// zephro-service as a process of its own on a fixture's database (another node), so that a
// test can kill it outright.
class ServiceProcess {
public:
    // Starts the service on `config`'s database (its PostgreSQL address, else its data
    // directory) with the extra options, on a free loopback port; returns once it listens.
    explicit ServiceProcess(const ServiceConfig& config,
                            const std::vector<std::string>& extra_args = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    std::uint16_t port() const { return port_; }

    // Ends it with SIGKILL, as a crash would; nothing happens once it has gone.
    void kill();

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace zephro::testing
