#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace zephro_lib {

using Json = nlohmann::json;

struct CommandError {
    std::string message;
};

// A command answers a JSON value or refuses with an error.
using CommandOutcome = std::variant<Json, CommandError>;

// Called exactly once per dispatched command, on whatever thread finished the work.
using Reply = std::function<void(CommandOutcome)>;

// The validated argument object of one call.
class CommandArguments {
public:
    explicit CommandArguments(Json object) : object_(std::move(object)) {}

    // A text argument the command's spec declares; validation guarantees it is there.
    const std::string& text(std::string_view key) const;

private:
    Json object_;
};

using CommandHandler = std::function<void(const CommandArguments&, Reply)>;

// Adapts a command that computes its answer at once.
CommandHandler answerNow(std::function<Json(const CommandArguments&)> compute);

struct CommandSpec {
    std::string name;
    // Keys that must be present and hold JSON text. Other keys are ignored.
    std::vector<std::string> textArguments;
    // Empty for a command of the catalogue that this build does not offer yet: it is refused.
    CommandHandler handler;
};

// Routes page calls to the command table, refusing unknown names and malformed arguments
// before any handler runs. A handler that throws is turned into a refusal.
class CommandDispatcher {
public:
    explicit CommandDispatcher(std::vector<CommandSpec> table);

    // `argumentsJson` is the page's argument object as JSON text; "null" or "" stand for none.
    void dispatch(std::string_view name, std::string_view argumentsJson, const Reply& reply) const;

private:
    std::map<std::string, CommandSpec, std::less<>> commands_;
};

// A command's answer as JSON text; invalid UTF-8 in texts becomes U+FFFD.
std::string toJsonText(const Json& value);

}  // namespace zephro_lib
