#include "stats/stats_response.h"

#include <cstdint>
#include <string>

namespace kestrova::core {

namespace {

using nlohmann::json;

constexpr std::string_view press_account_error = "Press Acc/Error";

bool nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

const json* member(const json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const std::string* string_member(const json& object, std::string_view key) {
    const json* value = member(object, key);
    return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// Only non-negative JSON integers count: a float such as 12.0, a string or a negative number gives 0.
std::uint64_t count_member(const json& object, std::string_view key) {
    const json* value = member(object, key);
    if (value == nullptr) {
        return 0;
    }
    if (value->is_number_unsigned()) {
        return value->get<std::uint64_t>();
    }
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    }
    return 0;
}

void apply_account(const json& account, PlayerRecord& record) {
    const json* statistics = member(account, "statistics");
    const json* all = statistics != nullptr ? member(*statistics, "all") : nullptr;
    if (all == nullptr || !all->is_object()) {
        return;
    }
    const auto battles = static_cast<std::uint32_t>(count_member(*all, "battles")); // modulo 2^32
    const auto wins = static_cast<float>(static_cast<std::uint32_t>(count_member(*all, "wins")));
    const auto damage = static_cast<float>(count_member(*all, "damage_dealt"));
    record.battles = battles;
    if (battles == 0) {
        record.win_rate.reset();
        record.avg_damage.reset();
        return;
    }
    const auto b = static_cast<float>(battles);
    const float share = wins / b; // divide first, then scale: the order fixes the float result
    record.win_rate = share * 100.0f;
    record.avg_damage = damage / b;
}

} // namespace

std::optional<json> parse_statistics_body(std::string_view body) {
    if (!nesting_within(body, max_statistics_nesting)) {
        return std::nullopt;
    }
    json document = json::parse(body, nullptr, false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    return document;
}

void apply_statistics_document(const json& document, std::vector<PlayerRecord>& records,
                               const StatisticsService& service) {
    const json* data = member(document, "data");
    if (data == nullptr || !data->is_object()) {
        return;
    }
    for (auto& record : records) {
        const json* account = member(*data, std::to_string(record.account_id));
        if (account == nullptr) {
            continue;
        }
        if (account->is_null()) {
            record.battles.reset();
            record.win_rate.reset();
            record.avg_damage.reset();
            if (service.fills_nicknames && !record.nickname) {
                record.nickname = std::string(press_account_error);
            }
            continue;
        }
        if (!account->is_object()) {
            continue;
        }
        apply_account(*account, record);
        if (service.fills_nicknames && !record.nickname) {
            if (const std::string* nickname = string_member(*account, "nickname")) {
                record.nickname = *nickname;
            }
        }
    }
}

} // namespace kestrova::core
