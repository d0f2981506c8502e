#pragma once

// The overlay's remembered state: "overlay_positions" in config.json (opacity, scale and the two
// window anchors), read and rewritten whole under the settings lock, plus the limits and steps of
// opacity and scale.

#include <string>
#include <string_view>

#include "overlay/table_layout.h"

namespace kestrova::overlay {

inline constexpr float default_opacity = 0.92F;
inline constexpr float default_scale = 1.0F;

// Clamped into range; a value that is not finite gives the default.
float usable_opacity(double stored) noexcept;
float usable_scale(double stored) noexcept;
// One hotkey step (-1 down, +1 up, 0 none) from the current value, clamped.
float stepped_opacity(float current, int direction) noexcept;
float stepped_scale(float current, int direction) noexcept;

// The window's alpha for an opacity, as SetLayeredWindowAttributes wants it.
unsigned char opacity_alpha(float opacity) noexcept;

enum class Anchor { left, right };
std::string_view anchor_key(Anchor anchor) noexcept;
inline Anchor anchor_of(Table table) noexcept {
    return table == Table::allies ? Anchor::left : Anchor::right;
}

float load_opacity_from_store(const std::wstring& settings_file);
float load_scale_from_store(const std::wstring& settings_file);
StoredPoint load_position(const std::wstring& settings_file, Anchor anchor);

void save_opacity_to_store(const std::wstring& settings_file, float value);
void save_scale_to_store(const std::wstring& settings_file, float value);
void save_positions(const std::wstring& settings_file, Anchor anchor, Point point);

} // namespace kestrova::overlay
