#pragma once

// Owners for the Win32 handles the host holds: each closes its handle exactly once, copying is
// deleted and moving transfers ownership, so no code path can leak or double-close a handle.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace kestrova::win32 {

// Traits: `Handle` (the raw type), `empty()` (the value that owns nothing), `is_set(h)` and
// `close(h)`.
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept
        : handle_(Traits::is_set(handle) ? handle : Traits::empty()) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    [[nodiscard]] Handle get() const noexcept { return handle_; }
    [[nodiscard]] bool valid() const noexcept { return Traits::is_set(handle_); }
    explicit operator bool() const noexcept { return valid(); }

    // Gives up ownership without closing.
    [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, Traits::empty()); }

    void reset(Handle handle = Traits::empty()) noexcept {
        const Handle old = std::exchange(handle_, Traits::is_set(handle) ? handle : Traits::empty());
        if (Traits::is_set(old)) {
            Traits::close(old);
        }
    }

    // For out-parameters of API calls: closes the current handle and exposes the slot.
    [[nodiscard]] Handle* put() noexcept {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = Traits::empty();
};

namespace traits {

// Kernel objects come back as null from most calls but as INVALID_HANDLE_VALUE from CreateFileW;
// both mean "nothing to close".
struct KernelObject {
    using Handle = HANDLE;
    static Handle empty() noexcept { return nullptr; }
    static bool is_set(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Handle h) noexcept { ::CloseHandle(h); }
};
// Distinct types for distinct kinds, so a thread cannot be passed where a file is expected.
struct File : KernelObject {};
struct Thread : KernelObject {};
struct Token : KernelObject {};
struct Event : KernelObject {};

struct Find {
    using Handle = HANDLE;
    static Handle empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool is_set(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Handle h) noexcept { ::FindClose(h); }
};

struct MemoryDc {
    using Handle = HDC;
    static Handle empty() noexcept { return nullptr; }
    static bool is_set(Handle h) noexcept { return h != nullptr; }
    static void close(Handle h) noexcept { ::DeleteDC(h); }
};

template <typename Gdi>
struct GdiObject {
    using Handle = Gdi;
    static Handle empty() noexcept { return nullptr; }
    static bool is_set(Handle h) noexcept { return h != nullptr; }
    static void close(Handle h) noexcept { ::DeleteObject(h); }
};

struct Global {
    using Handle = HGLOBAL;
    static Handle empty() noexcept { return nullptr; }
    static bool is_set(Handle h) noexcept { return h != nullptr; }
    static void close(Handle h) noexcept { ::GlobalFree(h); }
};

struct Module {
    using Handle = HMODULE;
    static Handle empty() noexcept { return nullptr; }
    static bool is_set(Handle h) noexcept { return h != nullptr; }
    static void close(Handle h) noexcept { ::FreeLibrary(h); }
};

struct RegistryKey {
    using Handle = HKEY;
    static Handle empty() noexcept { return nullptr; }
    static bool is_set(Handle h) noexcept { return h != nullptr; }
    static void close(Handle h) noexcept { ::RegCloseKey(h); }
};

struct CoTaskMemString {
    using Handle = wchar_t*;
    static Handle empty() noexcept { return nullptr; }
    static bool is_set(Handle h) noexcept { return h != nullptr; }
    static void close(Handle h) noexcept;
};

} // namespace traits

using UniqueFile = UniqueHandle<traits::File>;
using UniqueThread = UniqueHandle<traits::Thread>;
using UniqueToken = UniqueHandle<traits::Token>;
using UniqueEvent = UniqueHandle<traits::Event>;
using UniqueFind = UniqueHandle<traits::Find>;
using UniqueMemoryDc = UniqueHandle<traits::MemoryDc>;
template <typename Gdi>
using UniqueGdiObject = UniqueHandle<traits::GdiObject<Gdi>>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniquePen = UniqueGdiObject<HPEN>;
using UniqueFont = UniqueGdiObject<HFONT>;
using UniqueRegion = UniqueGdiObject<HRGN>;
using UniqueGlobal = UniqueHandle<traits::Global>;
using UniqueModule = UniqueHandle<traits::Module>;
using UniqueRegistryKey = UniqueHandle<traits::RegistryKey>;
using UniqueCoTaskMemString = UniqueHandle<traits::CoTaskMemString>;

// A DC from GetDC/GetWindowDC must go back to the window it came from, so it owns both.
class WindowDc {
public:
    WindowDc() noexcept = default;
    // Takes ownership of `dc`, obtained with GetDC(window) or GetWindowDC(window).
    WindowDc(HWND window, HDC dc) noexcept : window_(window), dc_(dc) {}
    // GetDC(window); check valid() for the result.
    static WindowDc acquire(HWND window) noexcept { return WindowDc(window, ::GetDC(window)); }

    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    WindowDc(WindowDc&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
    WindowDc& operator=(WindowDc&& other) noexcept {
        if (this != &other) {
            reset();
            window_ = std::exchange(other.window_, nullptr);
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    ~WindowDc() { reset(); }

    [[nodiscard]] HDC get() const noexcept { return dc_; }
    [[nodiscard]] bool valid() const noexcept { return dc_ != nullptr; }
    explicit operator bool() const noexcept { return valid(); }

    void reset() noexcept {
        if (dc_ != nullptr) {
            ::ReleaseDC(window_, dc_);
        }
        window_ = nullptr;
        dc_ = nullptr;
    }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// Selects a GDI object into a DC for one scope and puts the previous one back, so that the
// object can be deleted afterwards (a selected object must not be deleted).
class SelectionGuard {
public:
    SelectionGuard(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(::SelectObject(dc, object)) {}
    SelectionGuard(const SelectionGuard&) = delete;
    SelectionGuard& operator=(const SelectionGuard&) = delete;
    ~SelectionGuard() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) {
            ::SelectObject(dc_, previous_);
        }
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace kestrova::win32
