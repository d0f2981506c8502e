#include "win32/privileges.h"

#include "win32/handles.h"

namespace kestrova::win32 {
namespace {

// false only when the privilege name is unknown; the adjustment's outcome is left in GetLastError.
bool enable_one(HANDLE token, const wchar_t* name) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) {
        return false;
    }
    ::AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr);
    return true;
}

} // namespace

bool enable_privileges() {
    win32::UniqueToken token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
        return false;
    }
    if (!enable_one(token.get(), SE_BACKUP_NAME) || !enable_one(token.get(), SE_RESTORE_NAME)) {
        return false;
    }
    // read before the token's owner closes it, which may touch the last error
    const DWORD last_error = ::GetLastError();
    return privilege_adjustment_succeeded(last_error);
}

} // namespace kestrova::win32
