#include "overlay/overlay_app.h"

#include <memory>
#include <string>

#include "l10n/localization.h"
#include "log/host_log.h"
#include "overlay/overlay_messages.h"
#include "overlay/overlay_store.h"
#include "overlay/players_watcher.h"
#include "overlay/render_table.h"
#include "settings/settings.h"
#include "win32/file_system.h"

namespace kestrova::overlay {
namespace {

constexpr UINT timer_period_ms = 500;
constexpr int initial_width = 360;
constexpr int initial_height = 320;

bool ask_rounded_corners(HWND window) {
    // looked up at run time, so the program never imports dwmapi.dll; the corner preference is
    // understood from Windows 11 on, and older systems refuse it and get a window region instead
    const win32::UniqueModule dwm(::LoadLibraryW(L"dwmapi.dll"));
    if (!dwm) {
        return false;
    }
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    const auto set_attribute = reinterpret_cast<SetAttribute>(
        reinterpret_cast<void*>(::GetProcAddress(dwm.get(), "DwmSetWindowAttribute")));
    if (set_attribute == nullptr) {
        return false;
    }
    constexpr DWORD window_corner_preference = 33;
    constexpr DWORD round = 2;
    return SUCCEEDED(set_attribute(window, window_corner_preference, &round, sizeof round));
}

} // namespace

Rect current_work_area() {
    RECT area{};
    if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) == FALSE) {
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    return {area.left, area.top, area.right, area.bottom};
}

OverlayApp::OverlayApp(const OverlayLaunch& launch, std::shared_ptr<StopSignal> watcher_stop)
    : watcher_stop_(std::move(watcher_stop)) {
    load_display_settings(display, launch);
    opacity = load_opacity_from_store(display.settings_file);
    scale = load_scale_from_store(display.settings_file);
}

OverlayApp::~OverlayApp() {
    watcher_stop_->request();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

Table OverlayApp::table_of(HWND window) const noexcept {
    return window == windows_[1].get() ? Table::enemies : Table::allies;
}

void OverlayApp::create_fonts() {
    const FontHeights heights = font_heights(scale);
    const auto make = [](int height, LONG weight) {
        LOGFONTW font{};
        font.lfHeight = height;
        font.lfWeight = weight;
        font.lfQuality = CLEARTYPE_NATURAL_QUALITY;
        ::lstrcpynW(font.lfFaceName, L"Segoe UI", LF_FACESIZE);
        return win32::UniqueFont(::CreateFontIndirectW(&font));
    };
    title_font = make(heights.title, FW_BOLD);
    body_font = make(heights.body, FW_NORMAL);
}

void OverlayApp::apply_window_region(HWND window) const {
    RECT rect{};
    if (::GetWindowRect(window, &rect) == FALSE) {
        return;
    }
    int dpi = 0;
    if (const win32::WindowDc dc = win32::WindowDc::acquire(window)) {
        dpi = ::GetDeviceCaps(dc.get(), LOGPIXELSX);
    }
    const int radius = corner_radius(scale, dpi);
    win32::UniqueRegion region(
        ::CreateRoundRectRgn(0, 0, rect.right - rect.left, rect.bottom - rect.top, radius, radius));
    // on success the window owns the region
    if (region && ::SetWindowRgn(window, region.get(), TRUE) != 0) {
        static_cast<void>(region.release());
    }
}

bool OverlayApp::create_windows() {
    win32::UniqueBrush background(::CreateSolidBrush(RGB(32, 32, 32)));
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &OverlayApp::window_procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.hbrBackground = background.get();
    window_class.lpszClassName = overlay_window_class;
    if (::RegisterClassW(&window_class) != 0) {
        // the class deletes its brush when it is unregistered
        static_cast<void>(background.release());
        class_registered_ = true;
    } else if (::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        log_to_file(win32::last_error_message(L"RegisterClassW"));
        return false;
    }
    const std::array<std::pair<const wchar_t*, int>, 2> windows{
        {{allies_window_title, 60}, {enemies_window_title, 480}}};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows_[i].reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                            overlay_window_class, windows[i].first, WS_POPUP,
                                            windows[i].second, 60, initial_width, initial_height, nullptr,
                                            nullptr, ::GetModuleHandleW(nullptr), this));
        if (!windows_[i]) {
            log_to_file(win32::last_error_message(L"CreateWindowExW"));
            return false;
        }
    }
    return true;
}

void OverlayApp::place(HWND window, Table table) const {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const Point at = initial_position(table, load_position(display.settings_file, anchor_of(table)),
                                      rect.right - rect.left, rect.bottom - rect.top, current_work_area());
    ::SetWindowPos(window, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void OverlayApp::paint(HWND window) {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window, &paint);
    RECT client{};
    ::GetClientRect(window, &client);
    if (dc != nullptr) {
        const Table table = table_of(window);
        const DrawnTable drawn =
            render_table({display, title_font.get(), body_font.get(), scale, current_work_area().width()},
                         table, dc, client);
        // icon draws are logged once per overlay thread, not on every paint
        if (drawn.squad_icon && !squad_draw_logged) {
            log_to_file(L"Drew squad icon");
            squad_draw_logged = true;
        }
        if (drawn.gunmark_icon && !gunmark_draw_logged) {
            log_to_file(L"Drew gunmark icon");
            gunmark_draw_logged = true;
        }
        // the moment the second pass's figures reach the screen
        if (drawn.tank_statistics && !tank_statistics_draw_logged) {
            log_to_file(L"Drew tank statistics");
            tank_statistics_draw_logged = true;
        }
        fit(window, table, drawn.content_bottom, drawn.widths);
    }
    ::EndPaint(window, &paint);
}

void OverlayApp::fit(HWND window, Table table, int content_bottom, const ColumnWidths& widths) const {
    RECT current{};
    if (::GetWindowRect(window, &current) == FALSE) {
        return;
    }
    const Rect now{current.left, current.top, current.right, current.bottom};
    const Rect fitted = fitted_window(table, content_bottom, widths, scale, now, current_work_area());
    if (fitted.width() != now.width() || fitted.height() != now.height()) {
        // The old picture must not survive the resize: right-aligned and mirrored content moves
        // with the width, and a window that only shrinks would otherwise get no further paint.
        ::SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.width(), fitted.height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        ::InvalidateRect(window, nullptr, FALSE);
        if (!rounded_corners) {
            apply_window_region(window);
        }
    }
}

void OverlayApp::show(bool shown) {
    visible = shown;
    for (const UniqueWindow& window : windows_) {
        ::ShowWindow(window.get(), shown ? SW_SHOWNA : SW_HIDE);
        ::SetWindowPos(window.get(), nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
}

void OverlayApp::apply_opacity() const {
    for (const UniqueWindow& window : windows_) {
        ::SetLayeredWindowAttributes(window.get(), 0, opacity_alpha(opacity), LWA_ALPHA);
    }
}

void OverlayApp::change_opacity(int direction, bool repaint_after) {
    opacity = stepped_opacity(opacity, direction);
    apply_opacity();
    save_opacity_to_store(display.settings_file, opacity);
    if (repaint_after) {
        repaint();
    }
}

void OverlayApp::change_scale(int direction) {
    scale = stepped_scale(scale, direction);
    create_fonts();
    save_scale_to_store(display.settings_file, scale);
    display.dirty.store(1);
}

void OverlayApp::repaint() const {
    for (const UniqueWindow& window : windows_) {
        ::InvalidateRect(window.get(), nullptr, TRUE);
    }
}

void OverlayApp::store_display_fields() const {
    DisplayFields fields = with_columns(DisplayFields{}, display.columns);
    fields[DisplayField::smart_display] = display.smart_display;
    ConfigFile(display.settings_file).write_string(config_keys::display_fields, display_fields_text(fields));
}

void OverlayApp::on_timer() {
    if (battle_end_.tick(has_live_recording_or_unset(display.recording_folder)) ==
        BattleEndCheck::Outcome::battle_ended) {
        // the battle is over: its players file is of no further use and F2 must not bring it back
        if (win32::is_regular_file(display.players_file)) {
            ::DeleteFileW(display.players_file.c_str());
        }
        display.clear_rows();
        repaint();
        post_to_thread(thread_id_, refresh());
        return;
    }
    if (display.dirty.exchange(0) != 0) {
        repaint();
    }
}

bool OverlayApp::handle_thread_message(const MSG& message) {
    switch (message.message) {
    case msg_visibility:
        show(visibility_of(message.wParam).value_or(!visible));
        log_to_file(tr(key::overlay_toggled));
        return true;
    case msg_opacity:
        change_opacity(direction_of(message.wParam), true);
        return true;
    case msg_size:
        change_scale(direction_of(message.wParam));
        repaint();
        return true;
    case msg_refresh:
        repaint();
        return true;
    case msg_sort_mode:
        if (const std::optional<SortMode> mode = sort_mode_of(message.wParam)) {
            display.sort_mode = *mode;
            display.dirty.store(1);
            ConfigFile(display.settings_file)
                .write_string(config_keys::sort_mode, std::to_string(sort_mode_number(*mode)));
            repaint();
        }
        return true;
    case msg_nick_length:
        display.nick_length = nick_length_of(message.wParam);
        ConfigFile(display.settings_file)
            .write_string(config_keys::max_nick_chars, std::to_string(display.nick_length));
        repaint();
        return true;
    case msg_columns:
        display.columns = columns_in(message.wParam);
        store_display_fields();
        repaint();
        return true;
    case msg_smart_display:
        display.smart_display = message.wParam != 0;
        store_display_fields();
        repaint();
        return true;
    default:
        return false;
    }
}

void OverlayApp::begin_drag(HWND window) {
    ::SetCapture(window);
    ::GetCursorPos(&drag_.pressed);
    RECT rect{};
    ::GetWindowRect(window, &rect);
    drag_.window_origin = {rect.left, rect.top};
    drag_.dragging = true;
}

void OverlayApp::drag_to(HWND window) const {
    if (!drag_.dragging) {
        return;
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::SetWindowPos(window, nullptr, drag_.window_origin.x + cursor.x - drag_.pressed.x,
                   drag_.window_origin.y + cursor.y - drag_.pressed.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OverlayApp::end_drag(HWND window) {
    if (!drag_.dragging) {
        return;
    }
    drag_.dragging = false;
    ::ReleaseCapture();
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const Table table = table_of(window);
    save_positions(display.settings_file, anchor_of(table),
                   {table == Table::enemies ? rect.right : rect.left, rect.top});
}

LRESULT CALLBACK OverlayApp::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* app = reinterpret_cast<OverlayApp*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (app == nullptr) {
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    return app->handle_window_message(window, message, wparam, lparam);
}

LRESULT OverlayApp::handle_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: {
        paint(window);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers the whole client area; erasing first would flicker
    case WM_LBUTTONDOWN:
        begin_drag(window);
        return 0;
    case WM_MOUSEMOVE:
        // a release that never reached us (the capture was taken away) ends the drag here
        if ((wparam & MK_LBUTTON) == 0) {
            end_drag(window);
        } else {
            drag_to(window);
        }
        return 0;
    case WM_LBUTTONUP:
        // the release point counts: the last move may have been folded into the release
        drag_to(window);
        end_drag(window);
        return 0;
    case msg_visibility:
        show(visibility_of(wparam).value_or(!visible));
        return 0;
    case msg_opacity:
        change_opacity(direction_of(wparam), false);
        return 0;
    case msg_size:
        change_scale(direction_of(wparam));
        return 0;
    case WM_CLOSE:
        // the starter's last resort when WM_QUIT went unseen: end the loop, which cleans up
        ::PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

int OverlayApp::run() {
    if (!create_windows()) {
        return 1;
    }
    apply_opacity();
    rounded_corners = ask_rounded_corners(windows_[0].get()) && ask_rounded_corners(windows_[1].get());
    for (const UniqueWindow& window : windows_) {
        ::ShowWindow(window.get(), SW_SHOWNA);
    }
    if (!rounded_corners) {
        for (const UniqueWindow& window : windows_) {
            apply_window_region(window.get());
        }
    }
    place(windows_[0].get(), Table::allies);
    place(windows_[1].get(), Table::enemies);
    create_fonts();

    timer_ = ::SetTimer(nullptr, 0, timer_period_ms, nullptr);
    // known before the watcher starts, so that its first refresh is not lost
    thread_id_ = ::GetCurrentThreadId();
    // the watcher holds its own share of the signal: should this thread be terminated, the owner
    // still reaches the watcher through it
    watcher_ = std::thread([this, thread = thread_id_, stop = watcher_stop_] {
        players_watcher(display, *stop, [thread] { post_to_thread(thread, refresh()); });
    });

    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == WM_TIMER && message.wParam == timer_) {
            on_timer();
        } else if (message.hwnd != nullptr || !handle_thread_message(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    ::KillTimer(nullptr, timer_);
    watcher_stop_->request();
    watcher_.join();
    title_font.reset();
    body_font.reset();
    for (UniqueWindow& window : windows_) {
        window.reset();
    }
    if (class_registered_) {
        ::UnregisterClassW(overlay_window_class, ::GetModuleHandleW(nullptr));
    }
    return 0;
}

DWORD WINAPI overlay_thread_main(LPVOID start) {
    const std::unique_ptr<OverlayThreadStart> owned(static_cast<OverlayThreadStart*>(start));
    // a thread has a message queue only once it asks for one
    MSG peek{};
    ::PeekMessageW(&peek, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ::SetEvent(owned->queue_ready->get());
    OverlayApp app(owned->launch, owned->watcher_stop);
    return static_cast<DWORD>(app.run());
}

} // namespace kestrova::overlay
