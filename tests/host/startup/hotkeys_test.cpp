/*
 * Checks which keys the hotkey registration asks for, in what order, and what it does when one is
 * refused, without touching the real desktop. A FakeDesktop supplies the registrar passed to
 * register_main_hotkeys or register_overlay_hotkeys; it answers from a set of taken keys and logs
 * each request. Tests fill that set first, run the registration, then compare the chosen keys and
 * the log. The last test covers the mapping from a hotkey to the overlay message it becomes.
 */
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <vector>

#include "startup/hotkeys.h"

namespace kestrova {
namespace {

// Member order matters: the expected lists below fill it by position as id, modifiers, key. The
// defaulted comparison lets whole vectors be compared.
struct Attempt {
    HotkeyId id;
    UINT modifiers;
    UINT key;
    friend bool operator==(const Attempt&, const Attempt&) = default;
};

// A registrar that refuses the keys another program holds and records every attempt.
struct FakeDesktop {
    std::set<UINT> taken;
    std::vector<Attempt> attempts;

    // The returned function keeps a pointer to this object, so the object must stay in place and
    // outlive it.
    TryRegisterHotkey registrar() {
        return [this](HotkeyId id, UINT modifiers, UINT key) {
            // Logged before the answer is known, so refused requests count too.
            attempts.push_back({id, modifiers, key});
            // Inserting fails when the key is already in the set, which means refused. A granted
            // key joins the set, so a second request for it is refused as well. Modifiers play no
            // part in the decision.
            return taken.insert(key).second;
        };
    }
};

TEST(MainHotkeys, UseTheUsualKeysWhenFree) {
    FakeDesktop desktop;
    UINT f1 = 0, f2 = 0;
    EXPECT_TRUE(register_main_hotkeys(f1, f2, desktop.registrar()));
    EXPECT_EQ(f1, static_cast<UINT>(VK_F1));
    EXPECT_EQ(f2, static_cast<UINT>(VK_F2));
    EXPECT_EQ(desktop.attempts, (std::vector<Attempt>{{HotkeyId::capture, MOD_NOREPEAT, VK_F1},
                                                      {HotkeyId::toggle_overlay, MOD_NOREPEAT, VK_F2}}));
}

TEST(MainHotkeys, FallBackThroughTheOddAndEvenFunctionKeysInOrder) {
    struct Case {
        std::set<UINT> taken;
        UINT f1;
        UINT f2;
    };
    // In the first case capture is refused F1 and gets F3, while the toggle still gets F2. In the
    // third, five refusals push capture on to F11.
    const Case cases[] = {
        {{VK_F1}, VK_F3, VK_F2},
        {{VK_F2}, VK_F1, VK_F4},
        {{VK_F1, VK_F3, VK_F5, VK_F7, VK_F9}, VK_F11, VK_F2},
        // both usual keys taken
        {{VK_F1, VK_F2}, VK_F3, VK_F4},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy of the set, because granted keys are added to it.
        FakeDesktop desktop{c.taken, {}};
        UINT f1 = 0, f2 = 0;
        EXPECT_TRUE(register_main_hotkeys(f1, f2, desktop.registrar()));
        EXPECT_EQ(f1, c.f1);
        EXPECT_EQ(f2, c.f2);
    }
}

TEST(MainHotkeys, NeverTryF12WhichTheSystemKeepsForTheDebugger) {
    FakeDesktop desktop{{VK_F2, VK_F4, VK_F6, VK_F8, VK_F10}, {}};
    // The 99 shows that a failed registration overwrites the output with 0.
    UINT f1 = 0, f2 = 99;
    EXPECT_FALSE(register_main_hotkeys(f1, f2, desktop.registrar()));
    EXPECT_EQ(f1, static_cast<UINT>(VK_F1));
    EXPECT_EQ(f2, 0u);
    // F12 is free in this fake, so asking for it would have succeeded; the log proves it was not
    // asked for.
    for (const Attempt& attempt : desktop.attempts) {
        EXPECT_NE(attempt.key, static_cast<UINT>(VK_F12));
    }
}

TEST(MainHotkeys, ReportFailureButKeepTheIdThatRegistered) {
    FakeDesktop desktop{{VK_F1, VK_F3, VK_F5, VK_F7, VK_F9, VK_F11}, {}};
    UINT f1 = 99, f2 = 0;
    // Running out of capture keys does not stop the toggle from being registered.
    EXPECT_FALSE(register_main_hotkeys(f1, f2, desktop.registrar()));
    EXPECT_EQ(f1, 0u);
    EXPECT_EQ(f2, static_cast<UINT>(VK_F2));
    EXPECT_EQ(desktop.attempts.size(), 7u); // six capture keys, then F2
}

TEST(OverlayHotkeys, RegisterOpacityAndBothMinusAndPlusKeys) {
    FakeDesktop desktop;
    desktop.taken.insert(VK_F3); // the capture's fallback
    // The result holds the ids that registered, in the order tried. The refused opacity_down is
    // left out and gets no substitute key.
    EXPECT_EQ(register_overlay_hotkeys(desktop.registrar()),
              (std::vector<HotkeyId>{HotkeyId::opacity_up, HotkeyId::shrink, HotkeyId::grow,
                                     HotkeyId::shrink_keypad, HotkeyId::grow_keypad}));
    constexpr UINT ctrl = MOD_CONTROL | MOD_NOREPEAT;
    EXPECT_EQ(desktop.attempts, (std::vector<Attempt>{{HotkeyId::opacity_down, MOD_NOREPEAT, VK_F3},
                                                      {HotkeyId::opacity_up, MOD_NOREPEAT, VK_F4},
                                                      {HotkeyId::shrink, ctrl, VK_OEM_MINUS},
                                                      {HotkeyId::grow, ctrl, VK_OEM_PLUS},
                                                      {HotkeyId::shrink_keypad, ctrl, VK_SUBTRACT},
                                                      {HotkeyId::grow_keypad, ctrl, VK_ADD}}));
}

TEST(OverlayHotkeys, BecomeOpacityAndSizeMessagesWithAllOnesForDown) {
    // Read as a signed number this is -1, the counterpart of the 1 sent for up.
    constexpr WPARAM down = ~WPARAM{0};
    const std::tuple<HotkeyId, UINT, WPARAM> cases[] = {
        {HotkeyId::opacity_down, WM_APP + 2, down},  {HotkeyId::opacity_up, WM_APP + 2, 1},
        {HotkeyId::shrink, WM_APP + 3, down},        {HotkeyId::grow, WM_APP + 3, 1},
        {HotkeyId::shrink_keypad, WM_APP + 3, down}, {HotkeyId::grow_keypad, WM_APP + 3, 1},
    };
    for (const auto& [id, message, wparam] : cases) {
        const auto forward = overlay_message_for(id);
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(forward.has_value());
        EXPECT_EQ(forward->message, message);
        EXPECT_EQ(forward->wparam, wparam);
    }
    EXPECT_FALSE(overlay_message_for(HotkeyId::capture).has_value());
    EXPECT_FALSE(overlay_message_for(HotkeyId::toggle_overlay).has_value());
}

} // namespace
} // namespace kestrova
