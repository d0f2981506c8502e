#include "win32/shell_open.h"

// windows.h first: the headers after it need its types
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

namespace kestrova::win32 {
namespace {

// The shell may hand the file to extensions that need a single-threaded apartment; a thread that has
// one already (of either kind) keeps it.
class ComApartment {
public:
    ComApartment() noexcept
        : initialized_(
              SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (initialized_) {
            ::CoUninitialize();
        }
    }

private:
    bool initialized_;
};

} // namespace

bool open_with_default_program(const std::wstring& path) {
    const ComApartment apartment;
    // a result above 32 is success; the rest are the old SE_ERR_* codes
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace kestrova::win32
