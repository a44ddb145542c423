#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace zephro::platform {

// Keeps the sign-in token in the user's protected storage. Calls answer through their callback
// on the calling thread's event loop; the token is never logged.
class CredentialStore {
public:
    using TokenCallback = std::function<void(std::optional<std::string> token)>;
    using DoneCallback = std::function<void(bool stored)>;

    virtual ~CredentialStore() = default;

    void readToken(TokenCallback done) { read(std::move(done)); }

    // An empty token removes the stored one.
    void writeToken(const std::string& token, DoneCallback done) {
        if (token.empty()) {
            remove(std::move(done));
        } else {
            write(token, std::move(done));
        }
    }

private:
    virtual void read(TokenCallback done) = 0;
    virtual void write(const std::string& token, DoneCallback done) = 0;
    virtual void remove(DoneCallback done) = 0;
};

// The system's credential store (qtkeychain), with a private file in `fallbackDirectory` for
// systems where no credential store answers.
std::unique_ptr<CredentialStore> makeCredentialStore(const std::string& fallbackDirectory);

}  // namespace zephro::platform
