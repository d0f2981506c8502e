#pragma once

// What a history file holds of a battle's outcome, read with SQLite itself, apart from the code under
// test.

#include <cstdint>
#include <filesystem>
#include <sqlite3.h>
#include <string>

namespace kestrova::test {

// "outcome damage" of the battle's row, "-" for either that is NULL, "(no row)" without the battle.
inline std::string stored_outcome(const std::filesystem::path& history, std::int64_t battle_id) {
    sqlite3* db = nullptr;
    const auto name = history.u8string();
    sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db, SQLITE_OPEN_READONLY, nullptr);
    // a writer closing its connection checkpoints the journal, which holds readers off for a moment
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    std::string text = "(no row)";
    if (sqlite3_prepare_v2(db, "SELECT outcome, author_battle_damage FROM battles WHERE id = ?", -1,
                           &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, battle_id);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            auto column = [&](int i) {
                const auto* value = sqlite3_column_text(statement, i);
                return value != nullptr ? std::string(reinterpret_cast<const char*>(value))
                                        : std::string("-");
            };
            text = column(0) + " " + column(1);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return text;
}

} // namespace kestrova::test
