#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "json/minjson.h"

namespace kestrova {

// Sets "is_author" on the record whose nickname matches the recording folder's nickname
// (find_author_nickname), unless a record is marked already, the document is no array or the folder name
// holds no nickname. True when the document changed.
bool mark_author_record(minjson::Value& players, std::string_view folder_name);

// The same on a players file, rewritten only when it changed; when `log` is set the change is
// logged. Every failure is swallowed: the capture goes on without the mark.
void mark_author(const std::wstring& players_path, const std::filesystem::path& recording_folder, bool log);

} // namespace kestrova
