#include "overlay/overlay_app.h"

#include <algorithm>
#include <memory>
#include <string>

#include "l10n/localization.h"
#include "log/host_log.h"
#include "overlay/overlay_messages.h"
#include "overlay/overlay_store.h"
#include "overlay/players_watcher.h"
#include "overlay/render_table.h"
#include "settings/settings.h"
#include "win32/error_text.h"
#include "win32/file_system.h"

namespace kestrova::overlay {
namespace {

constexpr UINT rainbow_period_ms = 150;
// Window timers of the allies window. A borderless game that is itself topmost comes up over the
// overlay whenever it is clicked; every two seconds the overlay goes back on top (while shown).
constexpr UINT_PTR topmost_timer_id = 1;
constexpr UINT topmost_period_ms = 2000;
// While the button is down the window follows the cursor at this pace, capture or not.
constexpr UINT_PTR drag_timer_id = 2;
constexpr UINT drag_period_ms = 15;
constexpr DWORD drag_release_grace_ms = 100;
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

// The window's dots per inch. Looked up at run time: the call exists from Windows 10 1607 on, and
// an import of it would keep the program from starting on an older system.
int window_dpi(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto get_dpi = reinterpret_cast<GetDpi>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (get_dpi != nullptr) {
        if (const UINT dpi = get_dpi(window); dpi > 0) {
            return static_cast<int>(dpi);
        }
    }
    const win32::WindowDc dc = win32::WindowDc::acquire(window);
    return dc ? ::GetDeviceCaps(dc.get(), LOGPIXELSX) : 0;
}

// A monitor's work area (the primary screen's size when it cannot be read).
Rect work_area_of(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info) == FALSE) {
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

// The work area of the monitor a stored point lies on; the primary monitor's when it lies on none
// (that monitor has been unplugged since) or no place is stored.
Rect work_area_at(std::optional<Point> point) {
    HMONITOR monitor = point ? ::MonitorFromPoint(POINT{point->x, point->y}, MONITOR_DEFAULTTONULL) : nullptr;
    return work_area_of(monitor != nullptr ? monitor
                                           : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

// The work area of the monitor a window is on, or of the nearest one while it is off every screen.
Rect window_work_area(HWND window) {
    return work_area_of(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

win32::UniqueFont make_font(int height, LONG weight) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfQuality = CLEARTYPE_NATURAL_QUALITY;
    ::lstrcpynW(font.lfFaceName, L"Segoe UI", LF_FACESIZE);
    return win32::UniqueFont(::CreateFontIndirectW(&font));
}

// The smallest fit: never below the smallest size a player can choose.
float lowest_fit(float player_scale) noexcept {
    constexpr float smallest_scale = 0.5F;
    return player_scale > smallest_scale ? smallest_scale / player_scale : 1.0F;
}

} // namespace

OverlayApp::OverlayApp(const OverlayLaunch& launch, std::shared_ptr<StopSignal> watcher_stop,
                       std::shared_ptr<win32::UniqueEvent> rows_painted)
    : watcher_stop_(std::move(watcher_stop)), rows_painted_(std::move(rows_painted)) {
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

WindowLook& OverlayApp::look_of(HWND window) noexcept {
    return looks_[table_of(window) == Table::allies ? 0 : 1];
}

WindowLook& OverlayApp::look_for(HWND window) {
    WindowLook& look = look_of(window);
    const float wanted = draw_scale(scale, window_dpi(window), pair_fit_.fit);
    if (look.scale != wanted || !look.title_font || !look.body_font) {
        const FontHeights heights = font_heights(wanted);
        look.title_font = make_font(heights.title, FW_BOLD);
        look.body_font = make_font(heights.body, FW_NORMAL);
        look.scale = wanted;
    }
    return look;
}

void OverlayApp::apply_window_region(HWND window, float draw_scale) const {
    RECT rect{};
    if (::GetWindowRect(window, &rect) == FALSE) {
        return;
    }
    const int radius = corner_radius(draw_scale);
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
    // the whole window is a handle to move it by
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_SIZEALL);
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
        // never activated, not even by a click: the game keeps the keyboard while the player drags
        windows_[i].reset(::CreateWindowExW(
            WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, overlay_window_class,
            windows[i].first, WS_POPUP, windows[i].second, 60, initial_width, initial_height, nullptr,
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
    const StoredPoint stored = load_position(display.settings_file, anchor_of(table));
    const Point at = initial_position(table, stored, rect.right - rect.left, rect.bottom - rect.top,
                                      work_area_at(stored_anchor_point(table, stored)));
    ::SetWindowPos(window, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void OverlayApp::paint(HWND window) {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window, &paint);
    RECT client{};
    ::GetClientRect(window, &client);
    if (dc != nullptr) {
        const Table table = table_of(window);
        const Rect work_area = window_work_area(window);
        WindowLook& look = look_for(window);
        const DrawnTable drawn = render_table({display, look.title_font.get(), look.body_font.get(),
                                               look.scale, work_area.width(), work_area.height()},
                                              table, dc, client);
        if (drawn.player_rows && rows_painted_) {
            ::SetEvent(rows_painted_->get());
        }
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
        look.animated_area = drawn.animated_area;
        look.fit = pair_fit_.fit;
        look.laid_out = fit(window, table, drawn, look.scale, work_area);
        display.animated.store(std::ranges::any_of(
            looks_, [](const WindowLook& each) { return each.animated_area.width() > 0; }));
        follow_animation();
    }
    ::EndPaint(window, &paint);
    refit();
}

Rect OverlayApp::fit(HWND window, Table table, const DrawnTable& drawn, float draw_scale,
                     const Rect& work_area) const {
    RECT current{};
    if (::GetWindowRect(window, &current) == FALSE) {
        return {};
    }
    const Rect now{current.left, current.top, current.right, current.bottom};
    const Rect fitted = fitted_window(table, drawn.content_bottom, drawn.widths, draw_scale, now, work_area);
    if (fitted.width() == now.width() && fitted.height() == now.height()) {
        return now;
    }
    // The old picture must not survive the resize: right-aligned and mirrored content moves with
    // the width, and a window that only shrinks would otherwise get no further paint.
    // the corners follow in WM_SIZE
    ::SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.width(), fitted.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    ::InvalidateRect(window, nullptr, FALSE);
    return fitted;
}

void OverlayApp::refit() {
    // a window on its way somewhere else is not a reason to resize both; and a new fit is judged
    // only once both windows show the current one, so that each step repaints each window once
    if (drag_.dragging || !visible ||
        std::ranges::any_of(looks_, [this](const WindowLook& look) { return look.fit != pair_fit_.fit; })) {
        return;
    }
    std::array<LaidOut, 2> windows;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        // the last paint's rectangle, moved to where the window is now (it may have been dragged)
        RECT now{};
        ::GetWindowRect(windows_[i].get(), &now);
        const Rect& laid = looks_[i].laid_out;
        windows[i] = {{now.left, now.top, now.left + laid.width(), now.top + laid.height()}, looks_[i].fit};
    }
    const PairFit fit = fitted_pair(windows[0], windows[1], pair_fit_, lowest_fit(scale));
    const bool resize = fit.fit != pair_fit_.fit;
    pair_fit_ = fit;
    if (resize) {
        repaint();
    }
}

void OverlayApp::show(bool shown) {
    visible = shown;
    if (!shown) {
        // hidden windows do not paint: nothing animates until they are shown and painted again
        looks_[0].animated_area = looks_[1].animated_area = Rect{};
        display.animated.store(false);
        follow_animation();
    }
    for (const UniqueWindow& window : windows_) {
        ::ShowWindow(window.get(), shown ? SW_SHOWNA : SW_HIDE);
        // shown on top again: a topmost game may have come over it meanwhile
        ::SetWindowPos(window.get(), shown ? HWND_TOPMOST : nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER |
                           (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW | SWP_NOZORDER));
    }
    keep_on_top(shown);
    if (shown) {
        // a fresh paint tells again whether a rainbow is on screen
        repaint();
    }
}

void OverlayApp::keep_on_top(bool shown) const {
    const HWND allies = windows_[0].get();
    if (shown) {
        ::SetTimer(allies, topmost_timer_id, topmost_period_ms, nullptr);
    } else {
        ::KillTimer(allies, topmost_timer_id);
    }
}

void OverlayApp::reassert_topmost() const {
    for (const UniqueWindow& window : windows_) {
        // Cheap when nothing came over: only a window above ours (other than our own pair) asks for
        // the move, and the move never activates.
        const HWND above = ::GetWindow(window.get(), GW_HWNDPREV);
        if (above != nullptr && above != windows_[0].get() && above != windows_[1].get()) {
            ::SetWindowPos(window.get(), HWND_TOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        }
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
    // the fonts follow at the next paint of each window
    scale = stepped_scale(scale, direction);
    lift_fit_cap();
    save_scale_to_store(display.settings_file, scale);
    display.dirty.store(1);
}

void OverlayApp::repaint() const {
    for (const UniqueWindow& window : windows_) {
        ::InvalidateRect(window.get(), nullptr, TRUE);
    }
}

void OverlayApp::animate() const {
    // the rest of the picture is what it was: only the rainbow moves on
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        const Rect& area = looks_[i].animated_area;
        if (area.width() > 0) {
            const RECT rect{area.left, area.top, area.right, area.bottom};
            ::InvalidateRect(windows_[i].get(), &rect, FALSE);
        }
    }
}

void OverlayApp::follow_animation() {
    // the one timer the overlay keeps, and only while a rainbow is on screen: nothing else moves
    // unless something reports a change
    const bool animated = display.animated.load();
    if (animated && rainbow_timer_ == 0) {
        rainbow_timer_ = ::SetTimer(nullptr, 0, rainbow_period_ms, nullptr);
    } else if (!animated && rainbow_timer_ != 0) {
        ::KillTimer(nullptr, rainbow_timer_);
        rainbow_timer_ = 0;
    }
}

void OverlayApp::store_display_fields() const {
    // the items the overlay does not change keep what the file says now (the menu may have changed
    // them since this overlay started)
    ConfigFile(display.settings_file).update([this](minjson::Value::Object& config) {
        DisplayFields fields = display_fields_from(config_string(config, config_keys::display_fields));
        fields = with_columns(fields, display.columns);
        fields[DisplayField::smart_display] = display.smart_display;
        config[std::string(config_keys::display_fields)] = minjson::Value(display_fields_text(fields));
    });
}

void OverlayApp::end_battle() {
    // the battle is over: its players file is of no further use and F2 must not bring it back
    if (win32::is_regular_file(display.players_file)) {
        ::DeleteFileW(display.players_file.c_str());
    }
    display.clear_rows();
    repaint();
}

void OverlayApp::apply_changes() {
    if (display.dirty.exchange(0) != 0) {
        lift_fit_cap();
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
        return true; // the watcher has marked what changed

    case msg_battle_ended:
        end_battle();
        return true;
    case msg_relaunch:
        // ends the loop: what is queued behind it is for the next launch
        relaunch_.reset(reinterpret_cast<OverlayThreadStart*>(message.lParam));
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
    case msg_win_chance:
        display.allies_win_chance = allies_win_chance_of(message.wParam);
        lift_fit_cap();
        repaint();
        return true;
    case msg_session_line: {
        const std::unique_ptr<std::wstring> line(reinterpret_cast<std::wstring*>(message.lParam));
        if (line) {
            display.session_line = std::move(*line);
            lift_fit_cap();
            repaint();
        }
        return true;
    }
    default:
        return false;
    }
}

void OverlayApp::begin_drag(HWND window) {
    // A window that never has the foreground is not always given the capture, and a fast drag
    // leaves it at once: the window follows the cursor and the button's state on a short timer,
    // and the capture, when granted, only adds the moves in between.
    ::SetCapture(window);
    ::GetCursorPos(&drag_.pressed);
    RECT rect{};
    ::GetWindowRect(window, &rect);
    drag_.window_origin = {rect.left, rect.top};
    drag_.dragging = true;
    drag_.window = window;
    drag_.last_move_with_button = ::GetTickCount();
    ::SetTimer(window, drag_timer_id, drag_period_ms, nullptr);
}

void OverlayApp::follow_drag() {
    if (!drag_.dragging) {
        return;
    }
    const HWND window = drag_.window;
    drag_to(window);
    // the physical button that acts as the left one
    const int left_button = ::GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
    // A move that still reported the button down outweighs the state read now for a moment: input
    // another program injects can reach the messages before it reaches that state.
    if ((::GetAsyncKeyState(left_button) & 0x8000) == 0 &&
        ::GetTickCount() - drag_.last_move_with_button > drag_release_grace_ms) {
        end_drag(window);
    }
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
    ::KillTimer(window, drag_timer_id);
    if (::GetCapture() == window) {
        ::ReleaseCapture();
    }
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const Table table = table_of(window);
    save_positions(display.settings_file, anchor_of(table),
                   {table == Table::enemies ? rect.right : rect.left, rect.top});
    // the windows may have room to be drawn larger now, or too little
    lift_fit_cap();
    repaint();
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
    case WM_MOUSEACTIVATE:
        // the style alone does not keep every system from activating a clicked window
        return MA_NOACTIVATE;
    case WM_DPICHANGED: {
        // moved to a screen of another DPI: take the place the system suggests, and lay out again
        // at the new DPI in the paint that follows (the stored place stays in screen pixels)
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (corners_decided_ && !rounded_corners) {
            // the radius follows the DPI even where the size came out the same
            apply_window_region(window, draw_scale(scale, window_dpi(window), pair_fit_.fit));
        }
        lift_fit_cap();
        repaint();
        return 0;
    }
    case WM_SIZE:
        // a new size (a fit, a move to another DPI) needs corners of its own; the sizes of the
        // windows' creation come before the corners are decided, and run() makes those
        if (corners_decided_ && !rounded_corners) {
            apply_window_region(window, draw_scale(scale, window_dpi(window), pair_fit_.fit));
        }
        break;
    case WM_DISPLAYCHANGE:
        // the game changed the resolution: the stored places are judged against the new screen
        place(window, table_of(window));
        lift_fit_cap();
        repaint();
        break;
    case WM_TIMER:
        if (wparam == drag_timer_id) {
            follow_drag();
            return 0;
        }
        if (wparam == topmost_timer_id) {
            reassert_topmost();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        begin_drag(window);
        return 0;
    case WM_MOUSEMOVE:
        // a release that never reached us (the capture was taken away) ends the drag here
        if ((wparam & MK_LBUTTON) == 0) {
            end_drag(window);
        } else {
            drag_.last_move_with_button = ::GetTickCount();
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
        apply_changes();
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

int OverlayApp::run(KeptWindows kept) {
    if (kept.windows[0] && kept.windows[1]) {
        // the last launch's windows, where the player left them: nothing to create or to map again
        windows_ = std::move(kept.windows);
        class_registered_ = kept.class_registered;
        for (const UniqueWindow& window : windows_) {
            ::SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
    } else if (!create_windows()) {
        return 1;
    }
    apply_opacity();
    rounded_corners = ask_rounded_corners(windows_[0].get()) && ask_rounded_corners(windows_[1].get());
    corners_decided_ = true;
    if (!rounded_corners) {
        for (const UniqueWindow& window : windows_) {
            apply_window_region(window.get(), draw_scale(scale, window_dpi(window.get()), pair_fit_.fit));
        }
    }
    // placed first, so that a window is never seen where it does not belong
    place(windows_[0].get(), Table::allies);
    place(windows_[1].get(), Table::enemies);
    for (const UniqueWindow& window : windows_) {
        ::ShowWindow(window.get(), SW_SHOWNA);
    }
    keep_on_top(true);
    repaint(); // windows kept from the last launch still show its tables

    // known before the watcher starts, so that its first refresh is not lost
    thread_id_ = ::GetCurrentThreadId();
    // the watcher holds its own share of the signal: should this thread be terminated, the owner
    // still reaches the watcher through it. It tells this thread what changed, so that nothing here
    // wakes on a timer to ask.
    watcher_ = std::thread([this, thread = thread_id_, stop = watcher_stop_] {
        players_watcher(display, *stop,
                        {[thread] { post_to_thread(thread, refresh()); },
                         [thread] {
                             post_to_thread(thread, battle_ended());
                         }});
    });

    MSG message{};
    while (!relaunch_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == WM_TIMER && rainbow_timer_ != 0 &&
            message.wParam == rainbow_timer_) {
            animate();
        } else if (message.hwnd == nullptr && handle_thread_message(message)) {
            // a change of what is shown, or how, repaints both windows once
            apply_changes();
        } else {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    if (rainbow_timer_ != 0) {
        ::KillTimer(nullptr, std::exchange(rainbow_timer_, 0));
    }
    keep_on_top(false);
    if (drag_.dragging) {
        end_drag(drag_.window);
    }
    watcher_stop_->request();
    watcher_.join();
    for (WindowLook& look : looks_) {
        look.title_font.reset();
        look.body_font.reset();
    }
    if (relaunch_) {
        // the next launch takes the windows over; until it does, they know no app that may be gone
        for (const UniqueWindow& window : windows_) {
            ::SetWindowLongPtrW(window.get(), GWLP_USERDATA, 0);
        }
        return 0;
    }
    for (UniqueWindow& window : windows_) {
        window.reset();
    }
    if (class_registered_) {
        ::UnregisterClassW(overlay_window_class, ::GetModuleHandleW(nullptr));
    }
    return 0;
}

DWORD WINAPI overlay_thread_main(LPVOID start) {
    std::unique_ptr<OverlayThreadStart> launch(static_cast<OverlayThreadStart*>(start));
    // a thread has a message queue only once it asks for one
    MSG peek{};
    ::PeekMessageW(&peek, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    KeptWindows kept;
    while (true) {
        // the starter waits for this: from here on, the launch is this thread's
        ::SetEvent(launch->queue_ready->get());
        // everything but the windows is the launch's own, as on a thread of its own
        OverlayApp app(launch->launch, launch->watcher_stop, launch->rows_painted);
        const int result = app.run(std::move(kept));
        std::unique_ptr<OverlayThreadStart> next = app.take_relaunch();
        if (!next) {
            // the texts still queued for this thread are its own to free
            MSG left{};
            while (::PeekMessageW(&left, nullptr, msg_session_line, msg_session_line, PM_REMOVE) != FALSE) {
                delete reinterpret_cast<std::wstring*>(left.lParam);
            }
            return static_cast<DWORD>(result);
        }
        kept = app.take_windows();
        launch = std::move(next);
    }
}

} // namespace kestrova::overlay
