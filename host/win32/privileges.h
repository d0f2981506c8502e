#pragma once

#include <windows.h>

namespace kestrova::win32 {

// Enables SeBackupPrivilege and SeRestorePrivilege in the process token, so that the live recording
// can be opened while the game holds it. True when the adjustment went through (also when the token
// simply lacks the privileges); false when the token cannot be opened or a privilege is unknown.
bool enable_privileges();

// AdjustTokenPrivileges succeeds but reports ERROR_NOT_ALL_ASSIGNED when the account lacks a
// privilege; that is not a failure of the call itself.
constexpr bool privilege_adjustment_succeeded(DWORD last_error) {
    return last_error == ERROR_SUCCESS || last_error == ERROR_NOT_ALL_ASSIGNED;
}

} // namespace kestrova::win32
