/*
 * Exercises CommandDispatcher through a table of four sample commands: one echoing a required text
 * argument, one without arguments, one with no handler, and one whose handler throws. Each
 * dispatch must call the reply callback exactly once, with either a Json result or a CommandError
 * whose message starts with the command name and states the problem.
 */
#include "core/command_dispatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using zephro_lib::CommandArguments;
using zephro_lib::CommandDispatcher;
using zephro_lib::CommandError;
using zephro_lib::CommandOutcome;
using zephro_lib::Json;
using zephro_lib::Reply;

CommandDispatcher sampleDispatcher() {
    // An entry with an empty handler is answered with "not available in this version"; a throwing
    // handler is answered with "failed:" and the exception's text instead of letting it escape.
    return CommandDispatcher({
        {"echo",
         {"text"},
         [](const CommandArguments& args, Reply reply) { reply(Json(args.text("text"))); }},
        {"ping", {}, [](const CommandArguments&, Reply reply) { reply(Json(nullptr)); }},
        {"later", {}, {}},
        {"broken", {}, [](const CommandArguments&, Reply) { throw std::runtime_error("boom"); }},
    });
}

// Counts the reply callback's runs, so a missing or doubled reply shows as a count other than 1.
struct Call {
    int replies = 0;
    std::optional<CommandOutcome> outcome;
};

Call dispatch(std::string_view name, std::string_view arguments) {
    Call call;
    // A fresh dispatcher per call keeps cases apart; the tests read the result right after
    // dispatch returns, so they rely on the reply arriving before that.
    sampleDispatcher().dispatch(name, arguments, [&](CommandOutcome outcome) {
        ++call.replies;
        call.outcome = std::move(outcome);
    });
    return call;
}

TEST(CommandDispatcher, RunsAValidCall) {
    // Keys the command does not list, such as "extra", are ignored rather than refused.
    const Call call = dispatch("echo", R"({"text":"hi","extra":1})");
    ASSERT_EQ(call.replies, 1);
    EXPECT_EQ(std::get<Json>(*call.outcome), Json("hi"));
}

TEST(CommandDispatcher, CommandsWithoutArgumentsAcceptNoneOrNull) {
    for (const char* arguments : {"", "null", "{}"}) {
        const Call call = dispatch("ping", arguments);
        ASSERT_EQ(call.replies, 1) << arguments;
        EXPECT_TRUE(std::holds_alternative<Json>(*call.outcome)) << arguments;
    }
}

struct Refusal {
    const char* name;
    const char* arguments;
    const char* message;
};

TEST(CommandDispatcher, RefusesBadCallsWithAClearMessage) {
    // Empty arguments count as no arguments, so a required one is reported missing, while an
    // explicit JSON null value is reported as the wrong type.
    const Refusal refusals[] = {
        {"nope", "{}", "unknown command: nope"},
        {"ECHO", R"({"text":"hi"})", "unknown command: ECHO"},
        {"echo", "{}", "echo: missing argument 'text'"},
        {"echo", "", "echo: missing argument 'text'"},
        {"echo", R"({"text":5})", "echo: argument 'text' must be text"},
        {"echo", R"({"text":null})", "echo: argument 'text' must be text"},
        {"echo", R"({"text":["hi"]})", "echo: argument 'text' must be text"},
        {"echo", R"(["hi"])", "echo: arguments must be an object"},
        {"echo", R"("hi")", "echo: arguments must be an object"},
        {"echo", R"({"text":)", "echo: arguments are not valid JSON"},
        {"later", "{}", "later: not available in this version"},
        {"broken", "{}", "broken: failed: boom"},
    };
    for (const Refusal& refusal : refusals) {
        const Call call = dispatch(refusal.name, refusal.arguments);
        ASSERT_EQ(call.replies, 1) << refusal.name << ' ' << refusal.arguments;
        ASSERT_TRUE(std::holds_alternative<CommandError>(*call.outcome));
        EXPECT_EQ(std::get<CommandError>(*call.outcome).message, refusal.message);
    }
}

// A duplicate name is rejected when the table is built, before any call arrives.
TEST(CommandDispatcher, ATableNamingACommandTwiceIsAProgrammingError) {
    EXPECT_THROW(CommandDispatcher({{"a", {}, {}}, {"a", {}, {}}}), std::invalid_argument);
}

// Invalid UTF-8 in a text result becomes the replacement character in the serialized answer
// instead of failing.
TEST(CommandDispatcher, AnswerTextReplacesInvalidUtf8) {
    EXPECT_EQ(zephro_lib::toJsonText(Json(std::string("game\xff"))), "\"game\xEF\xBF\xBD\"");
}

}  // namespace
