/*
 * Builds a name-keyed table of command specs and, for each page call, checks the name, the handler
 * and the argument JSON before running the handler. Every refusal is answered through the same
 * Reply.
 */
#include "core/command_dispatcher.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace zephro_lib {

// at() and get_ref throw for a missing key or a non-string; dispatch checks only the keys listed
// in textArguments.
const std::string& CommandArguments::text(std::string_view key) const {
    return object_.at(std::string(key)).get_ref<const std::string&>();
}

CommandHandler answerNow(std::function<Json(const CommandArguments&)> compute) {
    return [compute = std::move(compute)](const CommandArguments& arguments, const Reply& reply) {
        reply(compute(arguments));
    };
}

CommandDispatcher::CommandDispatcher(std::vector<CommandSpec> table) {
    for (CommandSpec& spec : table) {
        std::string name = spec.name;
        // The name is copied first because spec is moved into the map; a repeated name throws
        // invalid_argument and aborts construction.
        if (!commands_.emplace(name, std::move(spec)).second) {
            throw std::invalid_argument("command listed twice: " + name);
        }
    }
}

namespace {

CommandError refusal(std::string_view command, std::string_view reason) {
    return CommandError{std::string(command) + ": " + std::string(reason)};
}

}  // namespace

void CommandDispatcher::dispatch(std::string_view name, std::string_view argumentsJson,
                                 const Reply& reply) const {
    const auto found = commands_.find(name);
    if (found == commands_.end()) {
        reply(CommandError{"unknown command: " + std::string(name)});
        return;
    }
    const CommandSpec& spec = found->second;
    if (!spec.handler) {
        reply(refusal(name, "not available in this version"));
        return;
    }

    Json arguments = Json::object();
    if (!argumentsJson.empty()) {
        // Parsing without exceptions marks bad text as discarded; the literal "null" becomes an
        // empty object, like empty text, while any other non-object such as "[1]" or "3" is
        // refused below.
        arguments = Json::parse(argumentsJson, nullptr, /*allow_exceptions=*/false);
        if (arguments.is_discarded()) {
            reply(refusal(name, "arguments are not valid JSON"));
            return;
        }
        if (arguments.is_null()) {
            arguments = Json::object();
        }
    }
    if (!arguments.is_object()) {
        reply(refusal(name, "arguments must be an object"));
        return;
    }
    // Example: with textArguments {"version"}, {"version": 2} is refused as not text and {} as
    // missing.
    for (const std::string& key : spec.textArguments) {
        const auto value = arguments.find(key);
        if (value == arguments.end()) {
            reply(refusal(name, "missing argument '" + key + "'"));
            return;
        }
        if (!value->is_string()) {
            reply(refusal(name, "argument '" + key + "' must be text"));
            return;
        }
    }

    // An exception the handler throws becomes a refusal carrying the exception's message.
    try {
        spec.handler(CommandArguments(std::move(arguments)), reply);
    } catch (const std::exception& error) {
        reply(refusal(name, std::string("failed: ") + error.what()));
    }
}

std::string toJsonText(const Json& value) {
    // Compact output (indent -1); with the replace handler, invalid UTF-8 does not throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zephro_lib
