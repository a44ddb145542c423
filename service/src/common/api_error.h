#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

namespace zephro {

// A refusal of a request or frame, with its HTTP status and the text the client shows; thrown
// inside a handler and turned into a {"error": ...} reply at the handler's edge.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// A refusal for now (429): the client may try again after `wait`.
class RetryLater : public ApiError {
public:
    RetryLater(std::chrono::seconds wait, const std::string& message)
        : ApiError(429, message), wait_(wait) {}
    std::chrono::seconds wait() const { return wait_; }

private:
    std::chrono::seconds wait_;
};

}  // namespace zephro
