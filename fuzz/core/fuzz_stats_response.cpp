// Feeds arbitrary bytes to the statistics answer handling: the first byte picks the publisher (low
// bit) and the tank asked about (the rest), the rest is the body, read both as an account info answer
// and as a tank statistics answer. Checks the invariants the players file relies on.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "rating/rating.h"
#include "stats/garage.h"
#include "stats/stats_response.h"

using kestrova::core::PlayerRecord;
using kestrova::core::Publisher;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto publisher = (data[0] & 1) != 0 ? Publisher::Lesta : Publisher::Wargaming;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    // records for every account the answer names (found with a document parser), and one it does not
    std::vector<PlayerRecord> records(1);
    records[0].account_id = 4294967295u;
    const auto dom = nlohmann::json::parse(body, nullptr, false);
    if (dom.is_object() && dom.contains("data") && dom.at("data").is_object()) {
        for (const auto& [key, value] : dom.at("data").items()) {
            std::uint32_t id = 0;
            if (std::from_chars(key.data(), key.data() + key.size(), id).ec == std::errc{}) {
                records.push_back(PlayerRecord{.account_id = id});
            }
        }
    }
    std::vector<std::uint32_t> ids;
    for (const auto& record : records) {
        ids.push_back(record.account_id);
    }
    // one account per input, named or not (picked by the length), so the body is read once as a
    // tank answer
    const auto tank_id = static_cast<std::uint16_t>(data[0] >> 1);
    PlayerRecord record = records[size % records.size()];
    const auto tanks = kestrova::core::parse_tank_statistics_body(body, record.account_id, tank_id);
    if (tanks.has_value() && dom.is_discarded()) {
        __builtin_trap();
    }
    if (tanks) {
        kestrova::core::apply_tank_statistics(*tanks, record);
        if (record.tank_win_rate.has_value() != record.tank_avg_damage.has_value() ||
            (record.tank_win_rate && (!record.tank_battles || *record.tank_battles == 0))) {
            __builtin_trap();
        }
    }
    // the same body as a whole garage, rated against expected values for the tank asked about
    if (const auto garage = kestrova::core::parse_garage_body(body, record.account_id)) {
        const kestrova::core::ExpectedTable expected{{tank_id, {2000, 0.9, 1.2, 0.6, 0.5}}};
        const auto ratings = kestrova::core::rate_player(garage->tanks, tank_id, expected);
        if (ratings.tank_rating && !ratings.rating && garage->tanks.size() == 1) {
            __builtin_trap(); // a lone tank rated on its own is the account's only tank
        }
    }
    const auto document = kestrova::core::parse_statistics_body(body, ids);
    // the streaming parser accepts exactly the documents a document parser accepts (within the nesting cap)
    if (document.has_value() && dom.is_discarded()) {
        __builtin_trap();
    }
    if (!document) {
        return 0;
    }
    const auto& service = kestrova::core::statistics_service(publisher);
    if (service.document_error(*document)) {
        return 0;
    }
    const auto before = records;
    kestrova::core::apply_statistics_document(*document, records, service);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.account_id != before[i].account_id || r.win_rate.has_value() != r.avg_damage.has_value() ||
            (r.win_rate && (!r.battles || *r.battles == 0)) || (r.win_rate && !(*r.win_rate >= 0.0f)) ||
            (publisher == Publisher::Wargaming && r.nickname != before[i].nickname)) {
            __builtin_trap();
        }
    }
    return 0;
}
