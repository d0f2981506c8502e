#pragma once

// A thin owner of SQLite's connection and statement handles: errors come back as values carrying
// SQLite's own message, and nothing outlives its owner.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrova::core::sqlite {

// SQLite's extended result code and message.
struct Error {
    int code = 0;
    std::string message;
    // the layout a newer program wrote the file in (its user_version); 0 for every other error
    std::int64_t newer_layout = 0;
    // the file is not a database or is damaged: it can only be set aside
    bool unusable_file() const;
    // another connection kept its lock past the wait: the file is fine and is left as it is
    bool busy() const;
    // what a file that opens but is not what it should be counts as
    static Error not_a_database(std::string message);
    static Error damaged(std::string message);
    static Error written_by_newer(std::int64_t layout);
};

class Statement;

class Database {
public:
    enum class Access { read_write, read_only };
    // Opens the file read-write, creating it when missing, or read-only (nothing is created and
    // nothing written); `busy_ms` is how long a statement waits for another connection's lock
    // before it fails.
    static std::expected<Database, Error> open(const std::filesystem::path& path, int busy_ms,
                                               Access access = Access::read_write);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Runs statements that return no rows.
    std::expected<void, Error> exec(std::string_view sql);
    std::expected<Statement, Error> prepare(std::string_view sql);
    std::int64_t last_insert_rowid() const;
    Error error() const;

private:
    explicit Database(sqlite3* handle) noexcept : handle_(handle) {}
    static std::expected<Database, Error> open_with(const std::filesystem::path& path, int busy_ms,
                                                    int flags);
    sqlite3* handle_ = nullptr;
};

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters count from 1, as in SQLite; an empty optional binds NULL.
    Statement& bind(int index, std::optional<std::int64_t> value);
    Statement& bind(int index, std::optional<double> value);
    Statement& bind(int index, std::optional<std::string_view> value);

    // true: a row is ready; false: done. The error carries SQLite's message.
    std::expected<bool, Error> step();
    // Runs the statement to its end, for writes.
    std::expected<void, Error> run();
    void reset();

    bool is_null(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::int64_t> optional_integer(int column) const;
    std::optional<double> optional_real(int column) const;
    std::optional<std::string> optional_text(int column) const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* handle) noexcept : db_(db), handle_(handle) {}
    sqlite3* db_ = nullptr;
    sqlite3_stmt* handle_ = nullptr;
};

// A transaction that rolls back unless committed: a write cut short leaves the file as it was.
class Transaction {
public:
    static std::expected<Transaction, Error> begin(Database& db);
    Transaction(Transaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    std::expected<void, Error> commit();

private:
    explicit Transaction(Database* db) noexcept : db_(db) {}
    Database* db_;
};

} // namespace kestrova::core::sqlite
