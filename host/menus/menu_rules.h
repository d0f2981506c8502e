#pragma once

// The decisions of the menus as functions over the typed line and the stored values, so that the
// screens only draw, read and store.

#include <windows.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/client_kind.h"
#include "l10n/localization.h"
#include "overlay/overlay_messages.h"
#include "settings/publishers.h"
#include "settings/setting_rules.h"

namespace kestrova::menus {

// A choice is the whole typed line: exactly "1" .. "count" gives 1 .. count, in as many digits as
// the number has; "01", " 1", "1 " or "+1" do not.
std::optional<int> numbered_choice(std::wstring_view line, int count);

// The item whose number the line is (numbered_choice over the items).
std::optional<TextKey> chosen_item(std::wstring_view line, std::span<const TextKey> items);

// The language screen's items: each name in its own language, so that anyone finds their own (the
// leading space is part of how the screen has always drawn them).
struct LanguageItem {
    Language language;
    std::wstring_view name;
};
inline constexpr std::array<LanguageItem, 3> language_items{{{Language::english, L" English"},
                                                             {Language::russian, L" Русский"},
                                                             {Language::ukrainian, L" Українська"}}};
// "1" English, "2" Russian, "3" Ukrainian.
std::optional<Language> language_choice(std::wstring_view line);

// "1" the publisher's first region's code, "2" its second, and so on.
std::optional<std::string_view> region_choice(std::wstring_view line, const PublisherEntry& publisher);

struct ClientItem {
    TextKey name;
    ClientKind kind;
};
inline constexpr std::array<ClientItem, 3> client_items{{{key::client1, ClientKind::steam_or_wargaming},
                                                         {key::client2, ClientKind::microsoft_store},
                                                         {key::client3, ClientKind::lesta}}};
std::optional<ClientKind> client_choice(std::wstring_view line);

// The nickname length to store for a typed line: its leading base-10 integer clamped to 3..24;
// nothing when the line holds no integer or one outside the 32-bit range.
std::optional<int> nick_length_from_input(std::wstring_view line);

// A folder path as a player pastes it: blanks around it and one pair of double quotes around that
// (Explorer's "Copy as path", a folder dragged onto the console) are dropped.
std::wstring pasted_path(std::wstring_view line);

// Whether items 1 and 2 (nickname, tank) are offered: smart display chooses them itself.
bool nickname_and_tank_offered(const DisplayFields& fields);

// The display fields screen's items, numbered from 1 in the order shown; the number after the
// last goes back.
struct DisplayFieldItem {
    DisplayField field;
    TextKey label;
};
inline constexpr std::array display_field_items{
#define KESTROVA_ITEM_LABEL(name, kind, stored, on, label) DisplayFieldItem{DisplayField::name, key::label},
    KESTROVA_DISPLAY_ITEMS(KESTROVA_ITEM_LABEL)
#undef KESTROVA_ITEM_LABEL
};
inline constexpr int display_fields_back = static_cast<int>(display_field_items.size()) + 1;

// The items that show nothing while the battle history is off: the history keeps what they show.
constexpr bool needs_battle_history(DisplayField field) noexcept {
    return field == DisplayField::met_before || field == DisplayField::session_row;
}

// What one line typed on the display fields screen does.
struct DisplayFieldsStep {
    DisplayFields fields; // after the line
    bool save = false;    // a flag changed
    bool back = false;    // the back number
};
DisplayFieldsStep apply_display_fields_choice(const DisplayFields& fields, std::wstring_view line);

// The column flags as the overlay's message carries them: bit 0 nickname, bit 1 tank, bit 2
// battles, bit 3 win rate, bit 4 average damage, bit 5 tank statistics, bit 6 rating, bit 7 tank
// rating.
unsigned column_mask(const DisplayFields& fields);

// The messages a running overlay gets after a line on the display fields screen, in order.
using OverlayPost = overlay::OverlayMessage;
std::vector<OverlayPost> display_fields_posts(std::wstring_view line, const DisplayFields& after);

} // namespace kestrova::menus
