#include "db/postgres_session.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zephro::db {

namespace {

// Type oids of the results that are not read as plain text.
constexpr Oid bool_oid = 16;
constexpr Oid bytea_oid = 17;

// Every writer takes this transaction-scoped advisory lock first, so writes are serialised
// across all nodes, as SQLite serialises them: event ids are then handed out in commit order
// and the domain's read-then-write checks see no concurrent writer.
constexpr const char* begin_write_sql = "BEGIN; SELECT pg_advisory_xact_lock(2147480021)";
constexpr const char* events_channel = "zephro_events";

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

Error::Kind kind_of(PGconn* connection, const PGresult* result) {
    if (PQstatus(connection) == CONNECTION_BAD) return Error::Kind::connection_lost;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return Error::Kind::other;
    const std::string code = state;
    if (code == "23505") return Error::Kind::unique_violation;
    if (code == "55P03" || code == "40001" || code == "40P01") return Error::Kind::busy;
    return Error::Kind::other;
}

// Throws when the result is a failure.
Result checked(PGconn* connection, PGresult* raw) {
    Result result(raw);
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    std::string message = result ? PQresultErrorMessage(result.get()) : "";
    if (message.empty()) message = PQerrorMessage(connection);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw Error(kind_of(connection, result.get()), "PostgreSQL: " + message);
}

// `?` parameters numbered as PostgreSQL wants them ($1, $2, …); quoted text is left alone.
std::string numbered_parameters(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c != '?') {
            out += c;
        } else if (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            out += '$';  // "?3" names its parameter already
        } else {
            out += '$' + std::to_string(++next);
        }
    }
    return out;
}

class PostgresSession;

class PostgresStatement final : public StatementBackend {
public:
    PostgresStatement(PostgresSession& session, std::string name, int parameters)
        : session_(session), name_(std::move(name)), values_(parameters), binary_(parameters, 0) {}

    void bind_int64(int index, std::int64_t value) override {
        set(index, std::to_string(value), false);
    }
    void bind_text(int index, std::string_view value) override {
        set(index, std::string(value), false);
    }
    void bind_blob(int index, std::string_view bytes) override {
        set(index, std::string(bytes), true);
    }
    bool step() override {
        if (!result_) run();
        return ++row_ < PQntuples(result_.get());
    }
    int exec() override {
        run();
        return std::atoi(PQcmdTuples(result_.get()));
    }
    void reset() override {
        result_.reset();
        row_ = -1;
    }
    bool is_null(int column) const override {
        return PQgetisnull(result_.get(), row_, column) != 0;
    }
    std::int64_t int64(int column) const override {
        const char* value = PQgetvalue(result_.get(), row_, column);
        if (PQftype(result_.get(), column) == bool_oid) return value[0] == 't' ? 1 : 0;
        return std::strtoll(value, nullptr, 10);
    }
    std::string text(int column) const override {
        return std::string(PQgetvalue(result_.get(), row_, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
    }
    std::string blob(int column) const override {
        if (PQftype(result_.get(), column) != bytea_oid) return text(column);
        std::size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row_, column)),
            &length);
        if (!bytes) throw Error(Error::Kind::other, "PostgreSQL: unreadable bytea value");
        std::string out(reinterpret_cast<const char*>(bytes), length);
        PQfreemem(bytes);
        return out;
    }

private:
    std::optional<std::string>& at(int index) {
        if (index < 1 || index > static_cast<int>(values_.size())) {
            throw Error(Error::Kind::other, "PostgreSQL: parameter " + std::to_string(index) +
                                                " out of range in statement " + name_);
        }
        return values_[index - 1];
    }
    void set(int index, std::string value, bool binary) {
        at(index) = std::move(value);
        binary_[index - 1] = binary ? 1 : 0;
    }
    void run();

    PostgresSession& session_;
    std::string name_;
    std::vector<std::optional<std::string>> values_;
    std::vector<int> binary_;
    Result result_;
    int row_ = -1;
};

class PostgresSession final : public Session {
public:
    explicit PostgresSession(const std::string& url) : connection_(PQconnectdb(url.c_str())) {
        if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
            std::string message = connection_ ? PQerrorMessage(connection_) : "out of memory";
            while (!message.empty() && message.back() == '\n') message.pop_back();
            PQfinish(connection_);
            throw Error(Error::Kind::connection_lost, "PostgreSQL: " + message);
        }
        // Notices ("… does not exist, skipping") are of no use in the service's log.
        PQsetNoticeProcessor(
            connection_, [](void*, const char*) {}, nullptr);
    }
    ~PostgresSession() override { PQfinish(connection_); }

    Engine engine() const override { return Engine::postgresql; }

    std::unique_ptr<StatementBackend> prepare(const std::string& sql) override {
        recover_connection();
        auto found = prepared_.find(sql);
        if (found == prepared_.end()) {
            const std::string name = "s" + std::to_string(prepared_.size() + 1);
            const std::string numbered = numbered_parameters(sql);
            try {
                checked(connection_,
                        PQprepare(connection_, name.c_str(), numbered.c_str(), 0, nullptr));
            } catch (const Error& error) {
                throw Error(error.kind(), std::string(error.what()) + " in: " + sql);
            }
            Result described(checked(connection_, PQdescribePrepared(connection_, name.c_str())));
            found = prepared_.emplace(sql, Prepared{name, PQnparams(described.get())}).first;
        }
        return std::make_unique<PostgresStatement>(*this, found->second.name,
                                                   found->second.parameters);
    }

    void exec(const std::string& sql) override {
        recover_connection();
        checked(connection_, PQexec(connection_, sql.c_str()));
    }

    void begin_write() override { exec(begin_write_sql); }
    void begin_read() override { exec("BEGIN ISOLATION LEVEL REPEATABLE READ"); }
    void commit() override {
        // A transaction that failed answers COMMIT with ROLLBACK and no error: that is a
        // failure too, and must not be reported as stored.
        Result result = checked(connection_, PQexec(connection_, "COMMIT"));
        if (std::string(PQcmdStatus(result.get())) != "COMMIT") {
            throw Error(Error::Kind::other, "PostgreSQL: the transaction was rolled back");
        }
    }
    void rollback() noexcept override {
        if (PQtransactionStatus(connection_) != PQTRANS_IDLE) {
            PQclear(PQexec(connection_, "ROLLBACK"));
        }
    }

    // NOTIFY inside a transaction is delivered at its commit, and only then.
    void announce_events() override { exec(std::string("NOTIFY ") + events_channel); }
    int listen_for_events() override {
        exec(std::string("LISTEN ") + events_channel);
        return PQsocket(connection_);
    }
    bool drain_notifications() override {
        if (!PQconsumeInput(connection_)) {
            throw Error(Error::Kind::connection_lost,
                        std::string("PostgreSQL: ") + PQerrorMessage(connection_));
        }
        bool any = false;
        while (PGnotify* notification = PQnotifies(connection_)) {
            PQfreemem(notification);
            any = true;
        }
        return any;
    }

    PGconn* connection() { return connection_; }

private:
    struct Prepared {
        std::string name;
        int parameters;
    };

    // After the server went away (a restart, a fail-over), the next use connects again; the
    // prepared statements went with the old connection.
    void recover_connection() {
        if (PQstatus(connection_) == CONNECTION_OK) return;
        PQreset(connection_);
        prepared_.clear();
        if (PQstatus(connection_) != CONNECTION_OK) {
            throw Error(Error::Kind::connection_lost,
                        std::string("PostgreSQL: ") + PQerrorMessage(connection_));
        }
    }

    PGconn* connection_;
    std::unordered_map<std::string, Prepared> prepared_;
};

void PostgresStatement::run() {
    std::vector<const char*> values(values_.size());
    std::vector<int> lengths(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        values[i] = values_[i] ? values_[i]->data() : nullptr;
        lengths[i] = values_[i] ? static_cast<int>(values_[i]->size()) : 0;
    }
    PGconn* connection = session_.connection();
    result_ = checked(connection,
                      PQexecPrepared(connection, name_.c_str(), static_cast<int>(values.size()),
                                     values.data(), lengths.data(), binary_.data(), 0));
    row_ = -1;
}

}  // namespace

std::unique_ptr<Session> open_postgresql(const std::string& url) {
    return std::make_unique<PostgresSession>(url);
}

}  // namespace zephro::db
