/*
 * Replaces an environment variable for the lifetime of an object. The constructors save the
 * current value before they write the new one, and the destructor writes the saved value back or
 * removes the variable if there was none. Nested objects for one name therefore have to end in
 * reverse order, as scopes do.
 */
#include "scoped_env.h"

#ifdef _WIN32
#include <windows.h>

#include <kestrova/text/utf16.h>
#endif

#include <cstdlib>

namespace kestrova::test {

#ifdef _WIN32

namespace {

std::optional<std::wstring> get_raw(const std::wstring& name) {
    // Without a buffer the call returns the size including the terminator, so "abc" gives 4.
    const DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (n == 0) {
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::wstring>(L"");
    }
    std::wstring value(n, L'\0');
    // The second call returns the length without the terminator, 3 for "abc", and resize drops the
    // spare character.
    value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), n));
    return value;
}

void set_raw(const std::wstring& name, const std::optional<std::wstring>& value) {
    // A null pointer removes the variable, while an empty string keeps it with an empty value.
    SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}

} // namespace

// previous_ is read through name_, which is declared first, because the parameter has been moved
// from by then.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(get_raw(text::wide_from_utf8_lossy(name_))) {
    set_raw(text::wide_from_utf8_lossy(name_),
            value ? std::optional<std::wstring>(text::wide_from_utf8_lossy(*value)) : std::nullopt);
}

ScopedEnv::ScopedEnv(std::string name, const std::wstring& value)
    : name_(std::move(name)), previous_(get_raw(text::wide_from_utf8_lossy(name_))) {
    set_raw(text::wide_from_utf8_lossy(name_), value);
}

ScopedEnv::~ScopedEnv() {
    set_raw(text::wide_from_utf8_lossy(name_), previous_);
}

#else

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    // The text is copied at once, since setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name_.c_str())) {
        previous_ = old;
    }
    if (value) {
        setenv(name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

#endif

} // namespace kestrova::test
