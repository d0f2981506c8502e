#pragma once

// The files the pipeline leaves in the work folder (the data folder): players files, recording
// copies and the temporary files of interrupted copies, and the two cleanups that remove them.

#include <cstddef>
#include <string>

#include "capture/work_file_names.h"

namespace kestrova {

// Whether another capture is running while one tidies up: its temporary copy is then its own.
enum class OtherCaptures { none, running };

// Deletes every players file except `current_players_file` (compared by file identity, not by
// name; empty: none is kept) and those written after it, which belong to a later capture; and,
// unless other captures are running, every temporary copy and every temporary players file that is
// neither the current file's nor written after it. Failures are ignored.
void delete_stale_work_files(const std::wstring& work_folder, const std::wstring& current_players_file,
                             OtherCaptures others = OtherCaptures::none);

// Deletes the recording copies except the `keep` newest. Failures are ignored.
void delete_recording_copies(const std::wstring& work_folder, std::size_t keep);

} // namespace kestrova
