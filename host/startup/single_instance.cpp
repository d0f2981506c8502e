#include "startup/single_instance.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <iterator>
#include <sddl.h>
#include <vector>

#include "log/host_log.h"
#include "win32/error_text.h"

namespace kestrova {
namespace {

std::wstring user_sid_text() {
    win32::UniqueToken token;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()) == FALSE) {
        return {};
    }
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || ::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size) == FALSE) {
        return {};
    }
    wchar_t* text = nullptr;
    if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text) == FALSE) {
        return {};
    }
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

// A kernel object's name takes no backslash after its namespace: the folder goes in as a hash of
// its upper-cased form, as Windows compares paths without regard to case.
std::wstring folder_hash(const std::wstring& folder) {
    std::wstring upper = folder;
    if (!upper.empty()) {
        ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    }
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t unit : upper) {
        hash = (hash ^ static_cast<std::uint64_t>(unit)) * 1099511628211ull;
    }
    wchar_t text[17]{};
    std::swprintf(text, std::size(text), L"%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

std::wstring SingleInstance::name_for_user(const std::wstring& data_folder) {
    return L"Local\\Kestrova-" + user_sid_text() + L"-" + folder_hash(data_folder);
}

std::optional<SingleInstance> SingleInstance::claim(const std::wstring& name) {
    win32::UniqueHandle<win32::traits::KernelObject> mutex(::CreateMutexW(nullptr, FALSE, name.c_str()));
    const DWORD error = ::GetLastError();
    // "access denied": the object exists and was made by a copy that runs with other rights
    if (error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED)) {
        return std::nullopt;
    }
    if (!mutex) {
        log_to_file(win32::last_error_message(L"CreateMutexW " + name));
    }
    return SingleInstance(std::move(mutex));
}

} // namespace kestrova
