#pragma once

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

}  // namespace zephro
