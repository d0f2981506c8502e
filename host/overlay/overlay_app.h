#pragma once

// One overlay thread's object: the two always-on-top windows, their fonts, the 500 ms timer and
// the message loop, with the display data it shows. Other threads reach it only through posted
// messages; the watcher thread shares the display's rows.

#include <windows.h>

#include <array>
#include <memory>
#include <thread>
#include <utility>

#include "overlay/battle_state.h"
#include "overlay/overlay_display.h"
#include "overlay/overlay_launch.h"
#include "overlay/render_table.h"
#include "overlay/stop_signal.h"
#include "overlay/table_layout.h"
#include "win32/handles.h"

namespace kestrova::overlay {

inline constexpr wchar_t overlay_window_class[] = L"KestrovaOverlayWnd";
inline constexpr wchar_t allies_window_title[] = L"\u0421\u043e\u044e\u0437\u043d\u0438\u043a\u0438";
inline constexpr wchar_t enemies_window_title[] =
    L"\u041f\u0440\u043e\u0442\u0438\u0432\u043d\u0438\u043a\u0438";

struct WindowTraits {
    using Handle = HWND;
    static Handle empty() noexcept { return nullptr; }
    static bool is_set(Handle h) noexcept { return h != nullptr; }
    static void close(Handle h) noexcept { ::DestroyWindow(h); }
};
using UniqueWindow = win32::UniqueHandle<WindowTraits>;

// How one window was last drawn: the fonts for its draw scale, the fit and rectangle it was laid
// out at, and where it shows rainbow cells.
struct WindowLook {
    float scale = 0.0F; // the draw scale the fonts are made for; 0 before the first paint
    float fit = 0.0F;   // 0 before the first paint
    Rect laid_out;
    Rect animated_area; // its rainbow cells, empty for none
    win32::UniqueFont title_font;
    win32::UniqueFont body_font;
};

struct DragState {
    bool dragging = false;
    POINT pressed{};                 // cursor, screen coordinates
    POINT window_origin{};           // the window's top-left corner at the press
    HWND window = nullptr;           // the window being dragged
    DWORD last_move_with_button = 0; // GetTickCount of the press or of the last move with the button down
};

struct OverlayThreadStart;

// What one launch of an overlay thread leaves to the next: its windows, and whether it registered
// their class (which goes with the windows, once they are destroyed).
struct KeptWindows {
    std::array<UniqueWindow, 2> windows; // allies, enemies
    bool class_registered = false;
};

class OverlayApp {
public:
    // `watcher_stop` ends the players watcher; its owner may raise it from another thread.
    // `rows_painted`, when given, is set at the first paint that shows a player's row.
    explicit OverlayApp(const OverlayLaunch& launch,
                        std::shared_ptr<StopSignal> watcher_stop = std::make_shared<StopSignal>(),
                        std::shared_ptr<win32::UniqueEvent> rows_painted = nullptr);
    OverlayApp(const OverlayApp&) = delete;
    OverlayApp& operator=(const OverlayApp&) = delete;
    ~OverlayApp();

    // Creates the windows, or takes over `kept` from the thread's last launch, and runs the message
    // loop until WM_QUIT or a relaunch; 1 when a window cannot be made.
    int run(KeptWindows kept = {});
    // After run: the launch that ended the loop, if one did, and what it is to take over.
    std::unique_ptr<OverlayThreadStart> take_relaunch() noexcept { return std::move(relaunch_); }
    KeptWindows take_windows() noexcept {
        return {std::move(windows_), std::exchange(class_registered_, false)};
    }

    OverlayDisplay display;
    float opacity = 0.92F;
    float scale = 1.0F; // the player's size; the windows are drawn at it times DPI / 96 times the fit
    bool visible = true;
    bool rounded_corners = false; // the window manager rounds them; else a window region does
    // icon draws are logged once per overlay thread, not on every paint
    bool squad_draw_logged = false;
    bool gunmark_draw_logged = false;
    bool tank_statistics_draw_logged = false;

    [[nodiscard]] Table table_of(HWND window) const noexcept;
    // Rounds the window's corners at its draw scale with a window region.
    void apply_window_region(HWND window, float draw_scale) const;

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // true when `message` is one of the overlay's own
    bool handle_thread_message(const MSG& message);

    bool create_windows();
    void place(HWND window, Table table) const;
    void paint(HWND window);
    WindowLook& look_of(HWND window) noexcept;
    // The window's draw scale, with fonts made for it.
    WindowLook& look_for(HWND window);
    // resizes the window to what its paint drew (the enemies window keeps its right edge) inside
    // its monitor's work area; the window's new rectangle
    Rect fit(HWND window, Table table, const DrawnTable& drawn, float draw_scale,
             const Rect& work_area) const;
    // Both windows drawn smaller while they would overlap, full size again once they have room;
    // judged once both are laid out at the current fit.
    void refit();
    // What is shown or where it is has changed: the windows may be given their full size again.
    void lift_fit_cap() noexcept { pair_fit_.ceiling = 1.0F; }
    void show(bool shown);
    // the slow timer that puts the windows back on top while they are shown
    void keep_on_top(bool shown) const;
    void reassert_topmost() const;
    void apply_opacity() const;
    void change_opacity(int direction, bool repaint_after);
    void change_scale(int direction);
    void repaint() const;
    // A watcher cycle: everything after a change, else only the rainbow cells that animate.
    void refresh_windows() const;
    void on_timer();
    void store_display_fields() const;

    void begin_drag(HWND window);
    void drag_to(HWND window) const;
    void follow_drag();
    void end_drag(HWND window);

    std::array<UniqueWindow, 2> windows_; // allies, enemies
    std::array<WindowLook, 2> looks_;
    PairFit pair_fit_; // the draw-scale factor both windows share
    UINT_PTR timer_ = 0;
    BattleEndCheck battle_end_;
    DragState drag_;
    std::shared_ptr<StopSignal> watcher_stop_;
    std::shared_ptr<win32::UniqueEvent> rows_painted_;
    std::thread watcher_;
    DWORD thread_id_ = 0;
    bool class_registered_ = false;
    bool corners_decided_ = false; // rounded_corners holds the answer
    std::unique_ptr<OverlayThreadStart> relaunch_;
};

// What an overlay thread is started with: its own copy of the launch record, an event it sets once
// its message queue exists, so that the starter's posts (WM_QUIT above all) cannot be lost, and its
// watcher's stop signal. The event and the signal are shared with the owner, so either side may
// outlive the other.
struct OverlayThreadStart {
    OverlayLaunch launch;
    std::shared_ptr<win32::UniqueEvent> queue_ready;
    std::shared_ptr<StopSignal> watcher_stop;
    std::shared_ptr<win32::UniqueEvent> rows_painted; // set at the first paint of a player's row
};

// The overlay thread: runs an OverlayApp on the heap OverlayThreadStart it is given and frees it,
// then one for each relaunch it is posted, on the same two windows. The exit code is the last
// run's result.
DWORD WINAPI overlay_thread_main(LPVOID start);

} // namespace kestrova::overlay
