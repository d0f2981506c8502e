/*
 * Wraps SQLite's C calls so that failures come back as Error values and handles are released by
 * destructors. A Database opens a connection and prepares Statements, and a Statement keeps the
 * raw connection pointer to fetch the message when a step fails. Callers bind, then step and read
 * columns, or call run for a write. A Transaction sends its commands through exec and holds a
 * plain pointer to the Database.
 */
#include "history/sqlite_db.h"

#include <sqlite3.h>
#include <utility>

namespace kestrova::core::sqlite {

bool Error::unusable_file() const {
    // SQLite keeps the primary code in the low byte of an extended one, so the mask folds variants
    // together: SQLITE_CORRUPT_INDEX is 779, and 779 & 0xFF is 11, SQLITE_CORRUPT.
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return true;
    default:
        return false;
    }
}

Error Error::not_a_database(std::string message) {
    return Error{SQLITE_NOTADB, std::move(message)};
}

Error Error::damaged(std::string message) {
    return Error{SQLITE_CORRUPT, std::move(message)};
}

std::expected<Database, Error> Database::open(const std::filesystem::path& path, int busy_ms) {
    return open_with(path, busy_ms, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

std::expected<Database, Error> Database::open_read_only(const std::filesystem::path& path, int busy_ms) {
    return open_with(path, busy_ms, SQLITE_OPEN_READONLY);
}

std::expected<Database, Error> Database::open_with(const std::filesystem::path& path, int busy_ms,
                                                   int flags) {
    sqlite3* handle = nullptr;
    // UTF-8 of the path: SQLite's Windows layer turns it back into UTF-16 for CreateFileW
    const auto utf8 = path.u8string();
    // NOMUTEX turns off SQLite's own lock on the connection, so two threads must not use one
    // Database or its statements at once.
    const int rc = sqlite3_open_v2(reinterpret_cast<const char*>(utf8.c_str()), &handle,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually gives back a handle even when opening fails, and that handle must be closed
    // too, so db takes it before rc is looked at.
    Database db(handle);
    if (rc != SQLITE_OK) {
        return std::unexpected(handle != nullptr ? db.error() : Error{rc, sqlite3_errstr(rc)});
    }
    sqlite3_busy_timeout(handle, busy_ms);
    sqlite3_extended_result_codes(handle, 1);
    return db;
}

Database::Database(Database&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Database::~Database() {
    // close_v2 accepts the null of a moved-from object, and with statements still open it puts off
    // the real close until the last is finalized.
    sqlite3_close_v2(handle_);
}

std::expected<void, Error> Database::exec(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        Error error = this->error();
        if (message != nullptr) {
            error.message = message;
        }
        sqlite3_free(message);
        return std::unexpected(std::move(error));
    }
    return {};
}

std::expected<Statement, Error> Database::prepare(std::string_view sql) {
    sqlite3_stmt* handle = nullptr;
    // The length is passed, so sql needs no terminating zero. Only its first statement is
    // compiled; exec runs several.
    if (sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &handle, nullptr) !=
        SQLITE_OK) {
        return std::unexpected(error());
    }
    return Statement(handle_, handle);
}

std::int64_t Database::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(handle_);
}

Error Database::error() const {
    return handle_ != nullptr ? Error{sqlite3_extended_errcode(handle_), sqlite3_errmsg(handle_)}
                              : Error{SQLITE_MISUSE, "no database"};
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), handle_(std::exchange(other.handle_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(handle_);
        db_ = other.db_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(handle_);
}

Statement& Statement::bind(int index, std::optional<std::int64_t> value) {
    if (value) {
        sqlite3_bind_int64(handle_, index, *value);
    } else {
        sqlite3_bind_null(handle_, index);
    }
    return *this;
}

Statement& Statement::bind(int index, std::optional<double> value) {
    if (value) {
        sqlite3_bind_double(handle_, index, *value);
    } else {
        sqlite3_bind_null(handle_, index);
    }
    return *this;
}

Statement& Statement::bind(int index, std::optional<std::string_view> value) {
    if (value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the viewed string may
        // die before the step.
        sqlite3_bind_text(handle_, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(handle_, index);
    }
    return *this;
}

std::expected<bool, Error> Statement::step() {
    const int rc = sqlite3_step(handle_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    return std::unexpected(Error{sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)});
}

std::expected<void, Error> Statement::run() {
    for (;;) {
        auto stepped = step();
        if (!stepped) {
            return std::unexpected(std::move(stepped.error()));
        }
        if (!*stepped) {
            reset();
            return {};
        }
    }
}

void Statement::reset() {
    sqlite3_reset(handle_);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter left unbound next time
    // NULL instead of the previous run's value.
    sqlite3_clear_bindings(handle_);
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(handle_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(handle_, column);
}

std::string Statement::text(int column) const {
    // The text call must come before the byte count: it may convert the value to UTF-8, and the
    // count is then that of the converted text.
    const auto* bytes = sqlite3_column_text(handle_, column);
    return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes),
                                          static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)))
                            : std::string();
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
    // SQLite reads a NULL column as 0, so the test is what tells a missing number from a stored
    // zero.
    return is_null(column) ? std::nullopt : std::optional(integer(column));
}

std::optional<double> Statement::optional_real(int column) const {
    return is_null(column) ? std::nullopt : std::optional(real(column));
}

std::optional<std::string> Statement::optional_text(int column) const {
    return is_null(column) ? std::nullopt : std::optional(text(column));
}

std::expected<Transaction, Error> Transaction::begin(Database& db) {
    // IMMEDIATE takes the write lock now, so a second writer waits here (busy timeout) and never
    // fails halfway through its own writes
    if (auto begun = db.exec("BEGIN IMMEDIATE"); !begun) {
        return std::unexpected(std::move(begun.error()));
    }
    return Transaction(&db);
}

Transaction::~Transaction() {
    if (db_ != nullptr) {
        static_cast<void>(db_->exec("ROLLBACK"));
    }
}

std::expected<void, Error> Transaction::commit() {
    auto done = db_->exec("COMMIT");
    // Only a COMMIT that worked disarms the destructor; after a failed one db_ stays set and the
    // rollback still runs. Once db_ is null, commit must not be called again.
    if (done) {
        db_ = nullptr;
    }
    return done;
}

} // namespace kestrova::core::sqlite
