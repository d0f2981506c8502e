#pragma once

#include <windows.h>

namespace kestrova {

// Thread procedure of the battle monitor (CreateThread). parameter is a heap PipelineContext
// (new PipelineContext) whose ownership passes to the thread.
DWORD WINAPI battle_monitor(void* parameter);

} // namespace kestrova
