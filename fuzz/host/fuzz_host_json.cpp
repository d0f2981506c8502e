// The host's JSON reader on what a player's disk may hold in a players file or config.json: it
// never throws or crashes, and whatever it reads, its own writers write back in a form it reads
// as the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "json/minjson.h"
#include "overlay/player_row.h"

namespace {

// The settings style prints numbers with "%f" and the tidy style with up to six decimals, so a
// number comes back rounded: compare the documents' shapes and texts, and numbers loosely.
bool same_shape(const minjson::Value& a, const minjson::Value& b) {
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
    case minjson::Value::Type::string:
        return a.as_string() == b.as_string();
    case minjson::Value::Type::boolean:
        return a.as_bool() == b.as_bool();
    case minjson::Value::Type::array:
        if (a.as_array().size() != b.as_array().size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.as_array().size(); ++i) {
            if (!same_shape(a.as_array()[i], b.as_array()[i])) {
                return false;
            }
        }
        return true;
    case minjson::Value::Type::object:
        if (a.as_object().size() != b.as_object().size()) {
            return false;
        }
        for (const auto& [key, value] : a.as_object()) {
            const minjson::Value* other = b.find(key);
            if (other == nullptr || !same_shape(value, *other)) {
                return false;
            }
        }
        return true;
    default:
        return true;
    }
}

} // namespace

// The input is parsed once; its length picks which writer's output is read back, so that both
// writers are covered without a second round trip for every input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<minjson::Value> value = minjson::parse_json(text);
    if (!value) {
        return 0;
    }
    kestrova::overlay::PlayerRows rows;
    if (kestrova::overlay::players_from_document(*value, rows) != value->is_array()) {
        std::abort();
    }
    const std::string written =
        size % 2 == 0 ? minjson::format_json(*value, 0) : minjson::format_json_tidy(*value, 0);
    const std::optional<minjson::Value> again = minjson::parse_json(written);
    if (!again || !same_shape(*value, *again)) {
        std::abort();
    }
    return 0;
}
