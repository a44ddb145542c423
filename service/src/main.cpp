// zephro-service: command line, start-up and shutdown on SIGINT or SIGTERM.
#include "app/server.h"
#include "config/options.h"

#include <sodium.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

zephro::EnvLookup process_environment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

}  // namespace

int main(int argc, char** argv) {
    // Skips argv[0], the program name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = zephro::parse_command_line(args, process_environment());
    if (const auto* error = std::get_if<zephro::CommandLineError>(&parsed)) {
        std::cerr << "zephro-service: " << error->message << "\n"
                  << "Try `zephro-service --help`.\n";
        // Exit status 2 marks a usage error, and 1 marks a failure after the command line was
        // accepted.
        return 2;
    }
    const auto& command = std::get<zephro::ParsedCommandLine>(parsed);
    if (command.command == zephro::Command::help) {
        std::cout << zephro::usage_text();
        return 0;
    }
    // libsodium must be initialised before the integrity check or the server uses it. A negative
    // result means it could not be.
    if (sodium_init() < 0) {
        std::cerr << "zephro-service: libsodium could not be initialised\n";
        return 1;
    }
    if (command.command == zephro::Command::check_integrity) {
        // A report is returned only when the check found problems, and the service then exits with
        // status 1.
        if (const auto report = zephro::app::check_integrity(command.config)) {
            std::cerr << "zephro-service: database check failed:\n" << *report;
            return 1;
        }
        std::cout << "ok\n";
        return 0;
    }

    // Every thread started from here on leaves these signals to sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocking the signals before `server.start()` lets every thread it creates inherit the mask,
    // so SIGINT and SIGTERM reach only `sigwait` and never interrupt another thread.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // With SIGPIPE ignored, writing to a socket the peer has closed fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    zephro::app::Server server(command.config);
    if (const auto error = server.start()) {
        std::cerr << "zephro-service: " << *error << "\n";
        return 1;
    }
    std::cout << "zephro-service: listening on " << server.node_url() << " (data in "
              << command.config.data_dir.string() << ")" << std::endl;

    int received = 0;
    // Blocks the main thread until SIGINT or SIGTERM arrives, then shuts the server down and exits
    // with status 0.
    sigwait(&signals, &received);
    std::cout << "zephro-service: stopping" << std::endl;
    server.stop();
    return 0;
}
