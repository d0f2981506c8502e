/*
 * Finds which record of a players document belongs to the recording's author and flags it, using
 * the nickname held in the recording folder's name. mark_author does the file work: it reads and
 * parses the text, has mark_author_record change the parsed document in memory, and writes it back
 * only if that returned true. An unreadable, unparsable or unchanged document therefore leaves the
 * file as it was.
 */
#include "pipeline/mark_author.h"

#include <algorithm>
#include <vector>

#include "capture/recording_folder.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "pipeline/author_nick.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

// A missing flag, one that is not a boolean and a false one all count as unmarked, so a false flag
// can still be set to true later.
bool is_marked(const minjson::Value& record) {
    const minjson::Value* flag = record.find("is_author");
    return flag != nullptr && flag->is_bool() && flag->as_bool();
}

} // namespace

bool mark_author_record(minjson::Value& players, std::string_view folder_name) {
    if (!players.is_array()) {
        return false;
    }
    minjson::Value::Array& records = players.as_array();
    if (std::ranges::any_of(records, is_marked)) {
        return false; // the core found the author in the recording itself
    }
    if (!is_recording_folder_name(folder_name)) {
        return false;
    }
    const std::optional<std::string> nick = nick_from_recording_folder(folder_name);
    if (!nick) {
        return false;
    }
    // Holds one entry per record, empty where there is no string nickname, so that a position
    // found here is also the position in records. A match on the third entry gives 2 even if the
    // second record has no nickname.
    std::vector<std::optional<std::string_view>> nicknames;
    nicknames.reserve(records.size());
    for (const minjson::Value& record : records) {
        const minjson::Value* nickname = record.find("nickname");
        nicknames.push_back(nickname != nullptr && nickname->is_string()
                                ? std::optional<std::string_view>(nickname->as_string())
                                : std::nullopt);
    }
    if (const auto author = find_author_nickname(nicknames, *nick); author && records[*author].is_object()) {
        records[*author].as_object()["is_author"] = true;
        return true;
    }
    return false;
}

void mark_author(const std::wstring& players_path, const std::filesystem::path& recording_folder, bool log) {
    const std::optional<std::string> text = read_whole_file(players_path);
    if (!text) {
        return;
    }
    std::optional<minjson::Value> players = minjson::parse_json(*text);
    if (!players || !mark_author_record(*players, folder_name_utf8(recording_folder))) {
        return;
    }
    // renamed over the old file, so that a reader never sees half of it; a held file is waited for
    if (replace_file_contents(players_path, minjson::format_json_tidy(*players, 0)) && log) {
        log_to_file(tr(key::annotated_author_in) + L" " + players_path);
    }
}

} // namespace kestrova
