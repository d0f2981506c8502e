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
    // the file is not a database, is damaged, or another program keeps its lock past the timeout
    bool unusable_file() const;
    // what a file that opens but is not what it should be counts as
    static Error not_a_database(std::string message);
    static Error damaged(std::string message);
};

class Statement;

class Database {
public:
    // Opens (creating when missing) the file read-write; `busy_ms` is how long a statement waits for
    // another connection's write lock before it fails.
    static std::expected<Database, Error> open(const std::filesystem::path& path, int busy_ms);
    // Opens an existing file for reading only: a missing file is an error, never a new one.
    static std::expected<Database, Error> open_read_only(const std::filesystem::path& path, int busy_ms);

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
