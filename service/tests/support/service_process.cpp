/*
 * Runs the service binary as a child process listening on a loopback port, and kills it when the
 * object is destroyed. The constructor passes either a database URL or a data directory, plus any
 * extra arguments. It spawns the child with its stdout sent into a pipe and parses the port from
 * the first line. kill() sends SIGKILL, reaps the child and closes the pipe; because it resets
 * pid_ and output_, a second call does nothing.
 */
#include "support/service_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <stdexcept>

// environ is passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace zephro::testing {

ServiceProcess::ServiceProcess(const ServiceConfig& config,
                               const std::vector<std::string>& extra_args) {
    // Port 0 lets the OS pick the port. A database URL takes the place of the data directory.
    std::vector<std::string> args = {ZEPHRO_SERVICE_BINARY, "--listen", "127.0.0.1:0"};
    if (!config.database_url.empty()) {
        args.insert(args.end(), {"--database", config.database_url});
    } else {
        args.insert(args.end(), {"--data", config.data_dir.string()});
    }
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::vector<char*> argv;
    // argv points into the strings in args, which outlive the posix_spawn call.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and the unused read end is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has already closed its write end, so the read end reaches EOF once the child
    // exits.
    if (spawned != 0) {
        ::close(out[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
    // Its first line: "zephro-service: listening on http://127.0.0.1:PORT (…)". The pipe stays
    // open while it runs, so that later output does not end it.
    output_ = ::fdopen(out[0], "r");
    // fgets reads at most 511 characters, and the zeroed buffer makes text empty if nothing was
    // read.
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, output_) != nullptr;
    const std::string text = line;
    std::smatch port;
    if (!read || !std::regex_search(text, port, std::regex(R"(127\.0\.0\.1:(\d+))"))) {
        // A constructor that throws gets no destructor call, so the child is killed and the pipe
        // closed here first.
        kill();
        throw std::runtime_error("the service process did not start: " + text);
    }
    port_ = static_cast<std::uint16_t>(std::stoi(port[1]));
}

ServiceProcess::~ServiceProcess() { kill(); }

void ServiceProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (output_) std::fclose(output_);
    output_ = nullptr;
}

}  // namespace zephro::testing
