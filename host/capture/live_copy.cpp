/*
 * Turns a recording that may still be growing into a separate file under a stamped name. A folder
 * goes through a fixed sequence: open one of the two live names, wait for a header in either, copy
 * into a temporary file, check the magic number, rename. Any other source goes to the archive
 * extraction, which writes the destination itself. LiveSource carries the open handle, both names
 * and the battle's end through the folder steps, and the waits may change all of them.
 */
#include "capture/live_copy.h"

#include <memory>
#include <string>
#include <system_error>

#include "capture/archive_entry.h"
#include "capture/copied_bytes.h"
#include "capture/millisecond_stamp.h"
#include "capture/recording_folder.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "win32/error_text.h"
#include "win32/file_system.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr ULONGLONG header_wait_ms = 15'000;
constexpr ULONGLONG first_data_wait_ms = 10'000;
constexpr DWORD poll_ms = 100;

// the game holds the file open for writing and deletes its folder when the battle ends, so we
// must share write and delete access
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::optional<std::uint64_t> file_size(HANDLE file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool has_header(HANDLE file) {
    // Only the size is asked, nothing is read, so the file position stays at 0 for the copy that
    // follows. A size that cannot be read counts as no header yet.
    const auto size = file_size(file);
    return size && *size >= CopiedBytes::header_bytes_kept;
}

std::wstring hex_digits(std::uint32_t value) {
    // Eight digits and the terminating null; smaller values are padded, so 0x1a gives "0000001a".
    wchar_t text[9] = {};
    ::swprintf(text, 9, L"%08x", value);
    return text;
}

// The live file being read, and the other name, which the game may be writing instead.
struct LiveSource {
    win32::UniqueFile handle;
    // The name that `handle` was opened by. Whoever changes the handle must swap the two names as
    // well, because the check for deletion looks up this one.
    fs::path chosen;
    fs::path other;
    bool battle_ended = false; // seen, and logged, once
};

// The game deletes the live file when the battle ends; while we hold it the deletion stays pending
// (the name may linger) and the game cannot remove its folder, so a wait for data ends at once.
bool live_file_deleted(const LiveSource& live) {
    FILE_STANDARD_INFO info{};
    if (::GetFileInformationByHandleEx(live.handle.get(), FileStandardInfo, &info, sizeof info) &&
        info.DeletePending) {
        return true;
    }
    // Reached when no deletion is pending or the query failed: then a name that is gone is what
    // marks the end.
    return !win32::is_regular_file(live.chosen);
}

bool has_battle_ended(LiveSource& live) {
    // The answer sticks: once true, the file is not looked up again, even if a new one appears
    // under the same name.
    if (!live.battle_ended && live_file_deleted(live)) {
        live.battle_ended = true;
        log_to_file(tr(key::live_file_ended));
    }
    return live.battle_ended;
}

std::optional<LiveSource> open_live_file(const fs::path& recording_folder) {
    const fs::path wotb = recording_folder / live_file_names[0];
    const fs::path tanks = recording_folder / live_file_names[1];
    LiveSource live;
    // When neither name exists, this still picks the second one; both opens then fail and the
    // caller gets nothing.
    live.chosen = win32::is_regular_file(wotb) ? wotb : tanks;
    live.other = live.chosen == wotb ? tanks : wotb;

    log_to_file(tr(key::trying_open_file) + L" " + live.chosen.wstring());
    live.handle = open_for_reading(live.chosen);
    if (!live.handle) {
        log_to_file(tr(key::retry_open_file) + L" " + live.other.wstring());
        live.handle = open_for_reading(live.other);
        if (!live.handle) {
            log_message(tr(key::open_recording_failed) + L" " + std::to_wstring(::GetLastError()));
            return std::nullopt;
        }
        std::swap(live.chosen, live.other);
    }
    log_to_file(tr(key::file_opened_for_read));
    return live;
}

// The game creates both names at times and writes into only one: wait for the first 8 bytes in
// either, and move to the other file when it has them first.
void wait_for_header(LiveSource& live) {
    const ULONGLONG started = ::GetTickCount64();
    // Running out of time is no failure here: the function just returns, and the copy then does
    // its own wait for data. The battle's end is asked last in each round, after both files had
    // their chance to show a header.
    while (!has_header(live.handle.get()) && ::GetTickCount64() - started <= header_wait_ms) {
        if (win32::is_regular_file(live.other)) {
            win32::UniqueFile other = open_for_reading(live.other);
            if (other && has_header(other.get())) {
                live.handle = std::move(other);
                std::swap(live.chosen, live.other);
                log_message(tr(key::switched_to_file) + L" " + live.chosen.wstring());
                return;
            }
        }
        if (has_battle_ended(live)) {
            return;
        }
        ::Sleep(poll_ms);
    }
}

// Reads to the file's current end; while nothing has come yet, waits up to 10 s for the first data,
// unless the battle ends first.
CopiedBytes copy_to_end(LiveSource& live, HANDLE target) {
    const HANDLE source = live.handle.get();
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(copy_chunk_size);
    CopiedBytes copied;
    const ULONGLONG started = ::GetTickCount64();
    for (;;) {
        DWORD n = 0;
        // A failed read and a read of 0 bytes are treated alike, as nothing to take for now.
        if (::ReadFile(source, buffer.get(), copy_chunk_size, &n, nullptr) && n > 0) {
            const std::span<const unsigned char> bytes(buffer.get(), n);
            if (!win32::write_all(target, bytes)) {
                copied.write_failed = true;
                return copied;
            }
            copied.note(bytes);
            continue;
        }
        // After the first data, one empty read ends the copy: a 10 MB file comes as 4, 4 and 2 MB,
        // and the fourth read stops it. With nothing copied yet, the loop retries every 100 ms
        // until the time is up or the battle ends.
        if (copied.count > 0 || ::GetTickCount64() - started >= first_data_wait_ms ||
            has_battle_ended(live)) {
            return copied;
        }
        ::Sleep(poll_ms);
    }
}

std::optional<fs::path> copy_recording_folder(const fs::path& folder, const fs::path& destination) {
    std::optional<LiveSource> live = open_live_file(folder);
    if (!live) {
        return std::nullopt;
    }
    wait_for_header(*live);

    fs::path temporary = destination;
    // Appended to the whole name, so the temporary file lies beside the destination and the final
    // rename stays in one folder.
    temporary += L".tmp";
    CopiedBytes copied;
    {
        // This scope closes the output before the file is deleted or renamed by its name below.
        const win32::UniqueFile output = create_output_file(temporary);
        if (!output) {
            log_to_file(win32::last_error_message(L"CreateFileW " + temporary.wstring()));
            return std::nullopt;
        }
        copied = copy_to_end(*live, output.get());
        // Lets go of the live file as soon as the bytes are copied, since the game cannot remove
        // its folder while we hold it.
        live->handle.reset();
    }
    const auto discard = [&temporary] {
        ::DeleteFileW(temporary.c_str());
    };
    if (copied.write_failed) {
        log_to_file(win32::last_error_message(L"WriteFile " + temporary.wstring()));
        discard();
        return std::nullopt;
    }

    log_to_file(tr(key::bytes_read) + L" " + std::to_wstring(copied.count));
    const std::optional<std::uint32_t> magic = magic_of(copied.header_bytes());
    // Fewer than four bytes were copied, which includes a battle that ended before any data came.
    if (!magic) {
        log_message(tr(key::insufficient_data_for_magic));
        discard();
        return std::nullopt;
    }
    log_to_file(tr(key::magic_number) + hex_digits(*magic));
    if (*magic != recording_magic) {
        log_message(tr(key::invalid_magic));
        discard();
        return std::nullopt;
    }
    log_to_file(tr(key::magic_number_ok));
    if (!move_or_copy_file(temporary, destination)) {
        log_message(tr(key::finalize_error));
        discard();
        return std::nullopt;
    }
    log_to_file(tr(key::file_saved) + L" " + destination.filename().wstring());
    return destination;
}

} // namespace

win32::UniqueFile open_for_reading(const fs::path& path) {
    constexpr DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
    win32::UniqueFile file(
        ::CreateFileW(path.c_str(), FILE_READ_DATA, share_all, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!file) {
        file.reset(
            ::CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, flags, nullptr));
    }
    return file;
}

bool move_or_copy_file(const fs::path& from, const fs::path& to) {
    if (!create_folders(to.parent_path())) {
        return false;
    }
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, and the copy below takes over.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    // FALSE lets the copy replace an existing file, as the move would. The delete after it is not
    // checked, so `from` may remain although the result is true.
    if (!::CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        return false;
    }
    ::DeleteFileW(from.c_str());
    return true;
}

std::optional<fs::path> copy_live_recording(const fs::path& source, const fs::path& work_folder) {
    const fs::path destination = work_folder / (L"data_" + millisecond_stamp() + L".wotreplay");
    if (!create_folders(work_folder)) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    // A missing path is let through: it is no directory, so it ends at the failed open below.
    if (error && status.type() != fs::file_type::not_found) {
        log_to_file(L"status " + source.wstring() + L" failed: " + from_utf8(error.message()));
        return std::nullopt;
    }
    if (fs::is_directory(status)) {
        return copy_recording_folder(source, destination);
    }
    const win32::UniqueFile archive = open_for_reading(source);
    if (!archive || !extract_archive_entry(archive.get(), destination)) {
        return std::nullopt;
    }
    return destination;
}

} // namespace kestrova
