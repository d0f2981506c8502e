#pragma once

// The decisions of the menus as functions over the typed line and the stored values, so that the
// screens only draw, read and store.

#include <windows.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "l10n/localization.h"
#include "overlay/overlay_messages.h"
#include "settings/publishers.h"
#include "settings/setting_rules.h"

namespace kestrova::menus {

// A choice is the whole typed line: exactly "1" .. "count" gives 1 .. count; "01", " 1" or "1 " do not.
std::optional<int> numbered_choice(std::wstring_view line, int count);

// "1" English, "2" Russian, "3" Ukrainian.
std::optional<Language> language_choice(std::wstring_view line);

// "1" the publisher's first region's code, "2" its second, and so on.
std::optional<std::string_view> region_choice(std::wstring_view line, const PublisherEntry& publisher);

// The nickname length to store for a typed line: its leading base-10 integer clamped to 3..24;
// nothing when the line holds no integer or one outside the 32-bit range.
std::optional<int> nick_length_from_input(std::wstring_view line);

// Whether items 1 and 2 (nickname, tank) are offered: smart display chooses them itself.
bool nickname_and_tank_offered(const DisplayFields& fields);

// The display fields screen's items 1..7 in the order shown: the columns, then smart display;
// item 8 goes back.
inline constexpr std::array<DisplayField, 7> display_field_items{
    DisplayField::nickname,     DisplayField::tank,           DisplayField::battles,
    DisplayField::win_rate,     DisplayField::average_damage, DisplayField::tank_statistics,
    DisplayField::smart_display};
inline constexpr int display_fields_back = 8;

// What one line typed on the display fields screen does.
struct DisplayFieldsStep {
    DisplayFields fields; // after the line
    bool save = false;    // a flag changed
    bool back = false;    // "8"
};
DisplayFieldsStep apply_display_fields_choice(const DisplayFields& fields, std::wstring_view line);

// The column flags as the overlay's message carries them: bit 0 nickname, bit 1 tank, bit 2
// battles, bit 3 win rate, bit 4 average damage, bit 5 tank statistics.
unsigned column_mask(const DisplayFields& fields);

// The messages a running overlay gets after a line on the display fields screen, in order.
using OverlayPost = overlay::OverlayMessage;
std::vector<OverlayPost> display_fields_posts(std::wstring_view line, const DisplayFields& after);

} // namespace kestrova::menus
