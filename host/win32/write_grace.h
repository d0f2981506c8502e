#pragma once

// Writes that a closing console or Ctrl+C lets finish. The process has no orderly shutdown: the
// system ends it on either, and a write cut off there leaves a temporary file and loses its data.
// Each write holds a WriteInProgress while it runs; the console control handler waits for them,
// up to write_grace, and then lets the system end the process as before.

#include <windows.h>

#include <chrono>

namespace kestrova::win32 {

inline constexpr std::chrono::milliseconds write_grace{1000};

class WriteInProgress {
public:
    WriteInProgress();
    ~WriteInProgress();
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;
};

// True when no write was in progress by the end of `limit`.
bool wait_for_writes(std::chrono::milliseconds limit);

// The console control handler: waits for the writes, then hands the event on (FALSE), so that the
// system's own handling ends the process.
BOOL WINAPI let_writes_finish(DWORD event);

// Registers let_writes_finish for the process; false (and the system's handling alone) on failure.
bool install_write_grace();

} // namespace kestrova::win32
