/*
 * Keeps the overlay's opacity, scale and window positions inside one JSON object of the settings
 * file, and holds the limits that every loaded or stepped opacity and scale is clamped to. Loads
 * go through stored_positions, which gives nothing when the file, the key or the expected type is
 * missing, so that callers fall back to a default or an absent coordinate. Saves go through
 * store_member, which changes one member inside a single ConfigFile update. Nothing is cached
 * here: each load reads the settings again.
 */
#include "overlay/overlay_store.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "settings/settings.h"

namespace kestrova::overlay {
namespace {

constexpr float min_opacity = 0.3F;
constexpr float max_opacity = 1.0F;
constexpr float opacity_step = 0.05F;
constexpr float min_scale = 0.5F;
constexpr float max_scale = 2.0F;
constexpr float scale_step = 0.1F;

// A file that cannot be read, a missing key and a value that is not an object all end as nullopt,
// so callers need only one fallback.
std::optional<minjson::Value> stored_positions(const std::wstring& settings_file) {
    const std::optional<minjson::Value::Object> config = ConfigFile(settings_file).read();
    if (!config) {
        return std::nullopt;
    }
    const auto it = config->find(std::string(config_keys::overlay_positions));
    if (it == config->end() || !it->second.is_object()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<double> stored_number(const std::wstring& settings_file, std::string_view key) {
    const std::optional<minjson::Value> positions = stored_positions(settings_file);
    const minjson::Value* value = positions ? positions->find(key) : nullptr;
    // A value of another type, such as "opacity": "0.5" in quotes, counts as absent and leads to
    // the default.
    return value != nullptr && value->is_number() ? std::optional(value->as_number()) : std::nullopt;
}

// A null point is accepted, so load_position can pass on a failed lookup without a check of its
// own.
std::optional<int> coordinate(const minjson::Value* point, std::string_view key) {
    const minjson::Value* value = point != nullptr ? point->find(key) : nullptr;
    if (value == nullptr || !value->is_number() || !std::isfinite(value->as_number())) {
        return std::nullopt;
    }
    // screen coordinates far beyond any desktop are clamped, not undefined
    return static_cast<int>(std::clamp(value->as_number(), -1.0e9, 1.0e9));
}

// Sets one member and leaves its siblings alone, so saving the scale keeps both window positions.
// A missing or non-object parent is first replaced by an empty object, because as_object below
// needs one.
void store_member(const std::wstring& settings_file, std::string_view key, minjson::Value value) {
    ConfigFile(settings_file).update([&](minjson::Value::Object& config) {
        minjson::Value& positions = config[std::string(config_keys::overlay_positions)];
        if (!positions.is_object()) {
            positions = minjson::Value::Object{};
        }
        positions.as_object()[std::string(key)] = std::move(value);
    });
}

} // namespace

float usable_opacity(double stored) noexcept {
    // Finiteness is tested first because NaN would pass through clamp unchanged. A stored 5.0
    // becomes 1.0 and a stored 0.1 becomes 0.3.
    return std::isfinite(stored) ? std::clamp(static_cast<float>(stored), min_opacity, max_opacity)
                                 : default_opacity;
}

float usable_scale(double stored) noexcept {
    return std::isfinite(stored) ? std::clamp(static_cast<float>(stored), min_scale, max_scale)
                                 : default_scale;
}

float stepped_opacity(float current, int direction) noexcept {
    // Only the sign of the direction counts, so -3 moves one step just as -1 does. From 0.98 a
    // step up would give 1.03, which the clamp cuts to 1.0.
    const float step = direction < 0 ? -opacity_step : direction > 0 ? opacity_step : 0.0F;
    return std::clamp(current + step, min_opacity, max_opacity);
}

float stepped_scale(float current, int direction) noexcept {
    const float step = direction < 0 ? -scale_step : direction > 0 ? scale_step : 0.0F;
    return std::clamp(current + step, min_scale, max_scale);
}

unsigned char opacity_alpha(float opacity) noexcept {
    // The cast drops the fraction: the default 0.92 gives 234.6 and so 234, the minimum 0.3 gives
    // 76.
    return static_cast<unsigned char>(std::clamp(opacity * 255.0F, 0.0F, 255.0F));
}

// These strings are the keys in the settings file, used by both load_position and save_positions;
// changing one loses the positions already saved under it.
std::string_view anchor_key(Anchor anchor) noexcept {
    return anchor == Anchor::left ? "left" : "right";
}

float load_opacity_from_store(const std::wstring& settings_file) {
    const std::optional<double> stored = stored_number(settings_file, "opacity");
    return stored ? usable_opacity(*stored) : default_opacity;
}

float load_scale_from_store(const std::wstring& settings_file) {
    const std::optional<double> stored = stored_number(settings_file, "scale");
    return stored ? usable_scale(*stored) : default_scale;
}

StoredPoint load_position(const std::wstring& settings_file, Anchor anchor) {
    const std::optional<minjson::Value> positions = stored_positions(settings_file);
    const minjson::Value* point = positions ? positions->find(anchor_key(anchor)) : nullptr;
    // The coordinates are judged separately, so the result can hold an x without a y.
    return {coordinate(point, "x"), coordinate(point, "y")};
}

void save_opacity_to_store(const std::wstring& settings_file, float value) {
    store_member(settings_file, "opacity", minjson::Value(static_cast<double>(value)));
}

void save_scale_to_store(const std::wstring& settings_file, float value) {
    store_member(settings_file, "scale", minjson::Value(static_cast<double>(value)));
}

void save_positions(const std::wstring& settings_file, Anchor anchor, Point point) {
    minjson::Value::Object stored{{"x", minjson::Value(point.x)}, {"y", minjson::Value(point.y)}};
    store_member(settings_file, anchor_key(anchor), minjson::Value(std::move(stored)));
}

} // namespace kestrova::overlay
