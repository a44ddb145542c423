#pragma once

#include "db/session.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zephro::db {

class Statement;

// One column of the current row.
class Column {
public:
    Column(const StatementBackend& statement, int index) : statement_(statement), index_(index) {}
    bool isNull() const { return statement_.is_null(index_); }
    int getInt() const { return static_cast<int>(statement_.int64(index_)); }
    std::int64_t getInt64() const { return statement_.int64(index_); }
    std::string getString() const { return statement_.text(index_); }
    std::string getBlob() const { return statement_.blob(index_); }

private:
    const StatementBackend& statement_;
    int index_;
};

// A prepared statement on a session, whichever its engine. The method names follow the
// SQLite wrapper the service was first written against.
class Statement {
public:
    Statement(Session& session, const std::string& sql) : backend_(session.prepare(sql)) {}

    void bind(int index, std::int64_t value) { backend_->bind_int64(index, value); }
    void bind(int index, int value) { backend_->bind_int64(index, value); }
    void bind(int index, long long value) { backend_->bind_int64(index, value); }
    void bind(int index, unsigned value) { backend_->bind_int64(index, value); }
    void bind(int index, const std::string& value) { backend_->bind_text(index, value); }
    void bind(int index, std::string_view value) { backend_->bind_text(index, value); }
    void bind(int index, const char* value) { backend_->bind_text(index, value); }
    void bind_blob(int index, std::string_view bytes) { backend_->bind_blob(index, bytes); }

    bool executeStep() { return backend_->step(); }
    int exec() { return backend_->exec(); }
    void reset() { backend_->reset(); }
    Column getColumn(int index) const { return Column(*backend_, index); }

private:
    std::unique_ptr<StatementBackend> backend_;
};

}  // namespace zephro::db
