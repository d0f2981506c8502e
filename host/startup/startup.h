#pragma once

namespace kestrova {

// The whole life of the host on the main thread: start-up, the menus, then the hotkey loop.
// Returns 1 when Run left no folder to monitor; otherwise returns only if the message loop ends.
int run_host();

} // namespace kestrova
