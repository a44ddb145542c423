/*
 * Drives the account endpoints over HTTP against the service ServiceFixture starts: registration,
 * login and /api/me, their error replies, and what the database keeps. The Accounts fixture only
 * wraps the two POST endpoints so each test can pass a JSON body. The tokens they return are sent
 * back through the token option of http_request.
 */
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class Accounts : public ServiceFixture {
protected:
    HttpResult register_with(const Json& body) {
        return http_request(port(), "POST", "/api/register", to_text(body));
    }
    HttpResult login_with(const Json& body) {
        return http_request(port(), "POST", "/api/login", to_text(body));
    }
};

TEST_F(Accounts, RegisterLoginAndMeGiveTheSameUser) {
    // The nickname has blanks around it and the e-mail mixed case; the checks below expect the
    // nickname trimmed and the e-mail usable in another case.
    const auto registered = register_with(
        {{"nickname", "  Зорвель "}, {"email", "Zor@Example.com"}, {"password", "secret1"}});
    ASSERT_EQ(registered.status, 200) << registered.body;
    const Json user = registered.json["user"];
    EXPECT_EQ(user["nickname"], "Зорвель");
    // These profile fields must be present as text even for a new user who set none.
    for (const char* field : {"id", "avatar", "avatarFrame", "banner", "customStatus"}) {
        EXPECT_TRUE(user[field].is_string()) << field;
    }

    // The e-mail is matched without regard to case and surrounding blanks.
    const auto logged_in = login_with({{"email", " zor@example.COM"}, {"password", "secret1"}});
    ASSERT_EQ(logged_in.status, 200) << logged_in.body;
    EXPECT_EQ(logged_in.json["user"]["id"], user["id"]);
    // Each login issues a fresh token instead of returning the registration's.
    EXPECT_NE(logged_in.json["token"], registered.json["token"]);

    // Both tokens stay valid at the same time and resolve to the identical user object.
    for (const auto& token : {registered.json["token"], logged_in.json["token"]}) {
        const auto me = http_request(port(), "GET", "/api/me", "", {.token = token});
        ASSERT_EQ(me.status, 200);
        EXPECT_EQ(me.json["user"], user);
    }
}

TEST_F(Accounts, EmailsMatchInAnyCaseAndCompositionBeyondAscii) {
    // "Ä" composed at registration; decomposed ("a" + combining diaeresis) and in lower case
    // at sign-in.
    ASSERT_EQ(
        register_with(
            {{"nickname", "Änne"}, {"email", "\u00C4NNE@Example.com"}, {"password", "secret"}})
            .status,
        200);
    // The bytes differ from the registered e-mail, so passing requires the service to treat both
    // spellings as the same address.
    const auto logged_in =
        login_with({{"email", "a\u0308nne@example.com"}, {"password", "secret"}});
    EXPECT_EQ(logged_in.status, 200) << logged_in.body;
}

TEST_F(Accounts, RefusesBadRegistrationsWithClearErrors) {
    // The first case below repeats that address in upper case and must be refused as a duplicate
    // with 409.
    register_user("first");  // user1@zephro.test
    const struct {
        Json body;
        int status;
        const char* error;
    } cases[] = {
        {{{"nickname", "x"}, {"email", "USER1@zephro.test"}, {"password", "secret"}},
         409,
         "Этот email уже зарегистрирован"},
        {{{"nickname", "x"}, {"email", "no-at-sign"}, {"password", "secret"}},
         400,
         "Некорректный email"},
        {{{"nickname", "x"}, {"email", "a@b"}, {"password", "secret"}}, 400, "Некорректный email"},
        {{{"nickname", "x"}, {"email", "a@b.c"}, {"password", ""}},
         400,
         "Пароль не может быть пустым"},
        {{{"nickname", "x"}, {"email", "a@b.c"}, {"password", "12345"}},
         400,
         "Пароль должен содержать не меньше 6 символов"},
        {{{"nickname", "\u202Eevil"}, {"email", "a@b.c"}, {"password", "secret"}},
         400,
         "Ник: недопустимые невидимые или управляющие символы"},
        {{{"nickname", "a\u200Bb"}, {"email", "a@b.c"}, {"password", "secret"}},
         400,
         "Ник: недопустимые невидимые или управляющие символы"},
        {{{"nickname", "bell\u0007"}, {"email", "a@b.c"}, {"password", "secret"}},
         400,
         "Ник: недопустимые невидимые или управляющие символы"},
        {{{"nickname", "\u00A0\u3000"}, {"email", "a@b.c"}, {"password", "secret"}},
         400,
         "Ник должен содержать от 1 до 32 символов"},
        {{{"nickname", "   "}, {"email", "a@b.c"}, {"password", "secret"}},
         400,
         "Ник должен содержать от 1 до 32 символов"},
        {{{"nickname", std::string(33, 'n')}, {"email", "a@b.c"}, {"password", "secret"}},
         400,
         "Ник должен содержать от 1 до 32 символов"},
        {{{"email", "a@b.c"}, {"password", "secret"}}, 400, "Поле «nickname» обязательно"},
        {{{"nickname", 5}, {"email", "a@b.c"}, {"password", "secret"}},
         400,
         "Поле «nickname» должно быть строкой"},
    };
    // Status and error text are both compared, and the body is printed on failure.
    for (const auto& c : cases) {
        const auto reply = register_with(c.body);
        EXPECT_EQ(reply.status, c.status) << to_text(c.body);
        EXPECT_EQ(reply.json["error"], c.error) << to_text(c.body);
    }
    // 32 Cyrillic letters are 32 characters, not 64 bytes.
    std::string long_name;
    for (int i = 0; i < 32; ++i) long_name += "ж";
    // Together with the 33-character case above, this pins the nickname limit at exactly 32
    // characters.
    EXPECT_EQ(register_with({{"nickname", long_name}, {"email", "ok@b.c"}, {"password", "secret"}})
                  .status,
              200);
}

TEST_F(Accounts, WrongPasswordAndUnknownEmailAnswerAlike) {
    register_user("someone");
    const auto wrong = login_with({{"email", "user1@zephro.test"}, {"password", "nope"}});
    const auto unknown = login_with({{"email", "nobody@zephro.test"}, {"password", "secret"}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(unknown.status, 401);
    // The whole replies are equal, so the answer does not reveal whether the e-mail is registered.
    EXPECT_EQ(wrong.json, unknown.json);
    EXPECT_EQ(wrong.json["error"], "Неверный email или пароль");
}

TEST_F(Accounts, MissingOrUnknownTokensAre401) {
    // Three ways to lack a valid token: no Authorization header, an unknown token, and a header
    // whose token is blank.
    const struct {
        std::string authorization_token;
        bool send_header;
    } cases[] = {{"", false}, {"not-a-token", true}, {"", true}};
    for (const auto& c : cases) {
        HttpOptions options;
        if (c.send_header)
            options.token = c.authorization_token.empty() ? " " : c.authorization_token;
        const auto reply = http_request(port(), "GET", "/api/me", "", options);
        EXPECT_EQ(reply.status, 401);
        EXPECT_TRUE(reply.json["error"].is_string());
    }
}

TEST_F(Accounts, StoresOnlyHashesOfPasswordsAndTokens) {
    const auto user = register_user("hashed");
    const auto database = open_database();
    auto& sql = database->sql();
    db::Statement password(sql, "SELECT password_hash FROM users");
    ASSERT_TRUE(password.executeStep());
    // Argon2id hashes in the PHC string format begin with this prefix, so a plain password would
    // fail here.
    EXPECT_TRUE(password.getColumn(0).getString().starts_with("$argon2id$"));
    db::Statement tokens(sql, "SELECT hash FROM tokens");
    // Every stored token hash must be 32 bytes and must not contain the token the client was
    // given.
    while (tokens.executeStep()) {
        const auto stored = tokens.getColumn(0).getBlob();
        EXPECT_EQ(stored.size(), 32u);
        EXPECT_EQ(stored.find(user.token), std::string::npos);
    }
}

}  // namespace
}  // namespace zephro::testing
