/*
 * Turns a decoded pickle document into a BasePlayerCreate. record_fields() first locates the named
 * values of a record, given either as a dictionary or as a positional sequence, and a FieldReader
 * then passes each one to a converter that checks its kind and range before storing it. The nested
 * turbo statistics take the same path as the root record. The first error stops further conversion
 * and is what the caller gets, so a partly filled result is never returned.
 */
#include "payloads/base_player_create.h"

#include <array>
#include <optional>
#include <string_view>

namespace kestrova::replay {
namespace {

using pickle::Document;
using pickle::Kind;
using pickle::ValueId;

template <class T>
using Result = std::expected<T, ReplayError>;

// out of line: a field that reads well then sets up no room for the texts of this one
[[gnu::noinline]] std::unexpected<ReplayError> wrong(std::string_view field, std::string_view what) {
    // Gives messages such as "battleLevel: not an integer".
    return std::unexpected(ReplayError{PickleError{std::string(field) + ": " + std::string(what)}});
}

// Lists and tuples are interchangeable wherever this test is used.
bool is_sequence(const Document& doc, ValueId id) {
    return doc.kind(id) == Kind::list || doc.kind(id) == Kind::tuple;
}

// `max` must fit in T, as it does for the three wrappers below, so that the final cast loses
// nothing. With a max of 0xFF, 255 passes and 256 is reported as out of range. A boolean is
// refused, since its kind is not integer.
template <class T>
Result<T> unsigned_value(const Document& doc, ValueId id, std::string_view field, std::uint64_t max) {
    if (doc.kind(id) != Kind::integer) {
        return wrong(field, "not an integer");
    }
    auto value = doc.integer(id).to_u64();
    if (!value || *value > max) {
        return wrong(field, "integer out of range");
    }
    return static_cast<T>(*value);
}

Result<std::uint8_t> byte_value(const Document& doc, ValueId id, std::string_view field) {
    return unsigned_value<std::uint8_t>(doc, id, field, 0xFF);
}
Result<std::uint32_t> u32_value(const Document& doc, ValueId id, std::string_view field) {
    return unsigned_value<std::uint32_t>(doc, id, field, 0xFFFF'FFFF);
}
Result<std::uint64_t> u64_value(const Document& doc, ValueId id, std::string_view field) {
    return unsigned_value<std::uint64_t>(doc, id, field, UINT64_MAX);
}

// Signed counterpart of unsigned_value: -1 is accepted, and 2147483648, one above INT32_MAX, is
// refused.
Result<std::int32_t> i32_value(const Document& doc, ValueId id, std::string_view field) {
    if (doc.kind(id) != Kind::integer) {
        return wrong(field, "not an integer");
    }
    auto value = doc.integer(id).to_i64();
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        return wrong(field, "integer out of range");
    }
    return static_cast<std::int32_t>(*value);
}

// An integer where a float belongs is taken at its value, as Python's own arithmetic would.
Result<double> float_value(const Document& doc, ValueId id, std::string_view field) {
    if (doc.kind(id) == Kind::real) {
        return doc.real(id);
    }
    if (doc.kind(id) == Kind::integer) {
        auto value = doc.integer(id);
        // Tested first, so that the magnitude is used only for an integer that is not marked huge.
        if (value.huge) {
            return wrong(field, "integer too large for a float");
        }
        // Sign and magnitude are stored apart, so -3 arrives as magnitude 3 with `negative` set.
        // Above 2^53 the conversion may round: 9007199254740993 becomes 9007199254740992.
        const double magnitude = static_cast<double>(value.magnitude);
        return value.negative ? -magnitude : magnitude;
    }
    return wrong(field, "not a float");
}

Result<bool> bool_value(const Document& doc, ValueId id, std::string_view field) {
    // No truthiness as in Python: an integer 0 or 1 is refused.
    if (doc.kind(id) != Kind::boolean) {
        return wrong(field, "not a boolean");
    }
    return doc.truth(id);
}

// Finds the named fields of a record. Slot i of the result holds field names[i] when present.
template <std::size_t N>
Result<std::array<std::optional<ValueId>, N>> record_fields(const Document& doc, ValueId id,
                                                            const std::array<std::string_view, N>& names,
                                                            std::string_view record) {
    // Slots start empty and a dictionary key that is not found leaves its slot so. Whether that is
    // an error is decided later, by FieldReader::required() or optional().
    std::array<std::optional<ValueId>, N> slots{};
    if (!is_sequence(doc, id) && doc.kind(id) != Kind::dict) {
        return wrong(record, "neither a dictionary nor a sequence");
    }
    const auto items = doc.items(id);
    if (is_sequence(doc, id)) {
        // Position is the only link between value and name here, so the count must match exactly.
        // Nine values for the ten root fields give "a sequence of 9 values, expected 10".
        if (items.size() != N) {
            return wrong(record, "a sequence of " + std::to_string(items.size()) + " values, expected " +
                                     std::to_string(N));
        }
        for (std::size_t i = 0; i < N; ++i) {
            slots[i] = items[i];
        }
        return slots;
    }
    // A dictionary's items lie flat as key, value, key, value. Testing k + 1 keeps the value's
    // index in range and needs no subtraction, which would wrap on an empty dictionary.
    for (std::size_t k = 0; k + 1 < items.size(); k += 2) {
        // Keys that are not strings, like string keys that match no name, are passed over without
        // an error.
        if (!doc.is_string(items[k])) {
            continue;
        }
        const std::string_view key = doc.bytes(items[k]);
        for (std::size_t i = 0; i < N; ++i) {
            if (key == names[i]) {
                // Only the wanted names are checked for repeats. A second occurrence is refused
                // instead of letting either value win silently.
                if (slots[i]) {
                    return wrong(names[i], "key given twice");
                }
                slots[i] = items[k + 1];
            }
        }
    }
    return slots;
}

// Converts the fields of one record in turn and keeps the first error.
class FieldReader {
public:
    // Keeps a reference, so the document must outlive the reader.
    explicit FieldReader(const Document& doc) : doc_(doc) {}

    template <class T, class Convert>
    void required(const std::optional<ValueId>& slot, std::string_view name, Convert convert, T& target) {
        // After a failure the remaining calls do nothing, so the order of the calls decides which
        // error is reported. If battleLevel is missing and mmType is 300, the caller sees
        // "battleLevel: missing".
        if (error_) {
            return;
        }
        if (!slot) {
            error_ = wrong(name, "missing").error();
            return;
        }
        store(convert(doc_, *slot, name), target);
    }

    // Absent when the key is missing or holds None.
    template <class T, class Convert>
    void optional(const std::optional<ValueId>& slot, std::string_view name, Convert convert,
                  std::optional<T>& target) {
        // The slot is tested before it is dereferenced for the None check, so this order has to
        // stay.
        if (error_ || !slot || doc_.kind(*slot) == Kind::none) {
            return;
        }
        // emplace() creates the value before the outcome is known. If the conversion fails, a
        // default value stays in the target, but finish() then returns the error in place of the
        // record.
        store(convert(doc_, *slot, name), target.emplace());
    }

    // Has to end each sequence of reads: required() and optional() return nothing, so an error
    // shows up only here.
    template <class T>
    Result<T> finish(T value) {
        if (error_) {
            return std::unexpected(*error_);
        }
        return value;
    }

private:
    // On failure the target keeps what it held before.
    template <class R, class T>
    void store(R result, T& target) {
        if (result) {
            target = std::move(*result);
        } else {
            error_ = result.error();
        }
    }

    const Document& doc_;
    std::optional<ReplayError> error_;
};

// The order is part of the format: it gives each value's place when the record is a sequence, and
// the f[i], n[i] pairs below index by it. A name inserted in the middle shifts the indices after
// it.
constexpr std::array<std::string_view, 11> kTurboFields = {"turboBattleChance",
                                                           "turboLeaveChance",
                                                           "possibleTurboBattlesNotForSkip",
                                                           "possibleTurboBattlesForSkip",
                                                           "turboBattlesForSkip",
                                                           "turboBattlesNotForSkip",
                                                           "abSkip",
                                                           "beta",
                                                           "premiumVehDiff",
                                                           "htDiff",
                                                           "alpha"};

// The unnamed parameter gives this the signature FieldReader expects of a converter. It is not
// needed, because errors name the inner field, as in "turboBattleChance: missing".
Result<TurboBattlesStatistics> to_turbo_stats(const Document& doc, ValueId id, std::string_view) {
    auto fields = record_fields(doc, id, kTurboFields, "turboBattlesStats");
    if (!fields) {
        return std::unexpected(fields.error());
    }
    const auto& f = *fields;
    const auto& n = kTurboFields;
    TurboBattlesStatistics out;
    FieldReader read(doc);
    read.required(f[0], n[0], float_value, out.turbo_battle_chance);
    read.required(f[1], n[1], float_value, out.turbo_leave_chance);
    read.required(f[2], n[2], u32_value, out.possible_turbo_battles_not_for_skip);
    read.required(f[3], n[3], u32_value, out.possible_turbo_battles_for_skip);
    read.required(f[4], n[4], u32_value, out.turbo_battles_for_skip);
    read.required(f[5], n[5], u32_value, out.turbo_battles_not_for_skip);
    read.required(f[6], n[6], i32_value, out.ab_skip);
    read.required(f[7], n[7], float_value, out.beta);
    read.required(f[8], n[8], i32_value, out.premium_veh_diff);
    read.required(f[9], n[9], i32_value, out.ht_diff);
    read.required(f[10], n[10], float_value, out.alpha);
    return read.finish(out);
}

// Maps an account number to a pair of category and value: the entry 7: (2, 1500) becomes {7, {2,
// 1500}}. Entries keep the dictionary's item order, and a repeated account is kept twice. One bad
// entry fails the whole field, under the field's name and not the account's.
Result<std::vector<std::pair<std::uint64_t, BattleCategory>>> to_categories(const Document& doc, ValueId id,
                                                                            std::string_view field) {
    if (doc.kind(id) != Kind::dict) {
        return wrong(field, "not a dictionary");
    }
    const auto items = doc.items(id);
    std::vector<std::pair<std::uint64_t, BattleCategory>> out;
    out.reserve(items.size() / 2);
    for (std::size_t k = 0; k + 1 < items.size(); k += 2) {
        auto account = u64_value(doc, items[k], field);
        if (!account) {
            return std::unexpected(account.error());
        }
        const ValueId pair = items[k + 1];
        // The kind is tested before the items are counted, and the exact size makes the indices 0
        // and 1 below valid.
        if (!is_sequence(doc, pair) || doc.items(pair).size() != 2) {
            return wrong(field, "value is not a pair");
        }
        auto category = byte_value(doc, doc.items(pair)[0], field);
        if (!category) {
            return std::unexpected(category.error());
        }
        auto value = u32_value(doc, doc.items(pair)[1], field);
        if (!value) {
            return std::unexpected(value.error());
        }
        out.emplace_back(*account, BattleCategory{*category, *value});
    }
    return out;
}

// Same walk as to_categories(), with one number per account. Seconds may be written as an integer,
// since float_value() accepts both kinds.
Result<std::vector<std::pair<std::uint64_t, double>>> to_wait_times(const Document& doc, ValueId id,
                                                                    std::string_view field) {
    if (doc.kind(id) != Kind::dict) {
        return wrong(field, "not a dictionary");
    }
    const auto items = doc.items(id);
    std::vector<std::pair<std::uint64_t, double>> out;
    out.reserve(items.size() / 2);
    for (std::size_t k = 0; k + 1 < items.size(); k += 2) {
        auto account = u64_value(doc, items[k], field);
        if (!account) {
            return std::unexpected(account.error());
        }
        auto seconds = float_value(doc, items[k + 1], field);
        if (!seconds) {
            return std::unexpected(seconds.error());
        }
        out.emplace_back(*account, *seconds);
    }
    return out;
}

// Keeps the order and any repeats of the list. An empty list gives an empty vector, which differs
// from an absent field.
Result<std::vector<std::uint64_t>> to_account_ids(const Document& doc, ValueId id, std::string_view field) {
    if (!is_sequence(doc, id)) {
        return wrong(field, "not a list");
    }
    std::vector<std::uint64_t> out;
    out.reserve(doc.items(id).size());
    for (ValueId item : doc.items(id)) {
        auto account = u64_value(doc, item, field);
        if (!account) {
            return std::unexpected(account.error());
        }
        out.push_back(*account);
    }
    return out;
}

// As with kTurboFields, the order gives each value's place in a sequence and must agree with the
// indices in to_base_player_create().
constexpr std::array<std::string_view, 10> kFields = {"playersBattleCategoriesIds",
                                                      "battleLevel",
                                                      "battleCategoryId",
                                                      "mouseEnabled",
                                                      "mmType",
                                                      "camouflageSlot",
                                                      "avgMmr",
                                                      "playerWaitTimes",
                                                      "accountDatabaseIds",
                                                      "turboBattlesStats"};

// The element type of avgMmr is not used, so any list serves and only its length is kept.
Result<std::size_t> list_length(const Document& doc, ValueId id, std::string_view field) {
    if (!is_sequence(doc, id)) {
        return wrong(field, "not a list");
    }
    return doc.items(id).size();
}

} // namespace

// The root may be a dictionary or a sequence of ten values. In a dictionary an optional field can
// be left out, while in a sequence it must hold None to keep the later values in place.
std::expected<BasePlayerCreate, ReplayError> to_base_player_create(const Document& doc) {
    auto fields = record_fields(doc, doc.root(), kFields, "BasePlayerCreate");
    if (!fields) {
        return std::unexpected(fields.error());
    }
    const auto& f = *fields;
    const auto& n = kFields;
    BasePlayerCreate out;
    FieldReader read(doc);
    read.optional(f[0], n[0], to_categories, out.players_battle_categories_ids);
    read.required(f[1], n[1], byte_value, out.battle_level);
    read.required(f[2], n[2], byte_value, out.battle_category_id);
    read.required(f[3], n[3], bool_value, out.mouse_enabled);
    read.required(f[4], n[4], byte_value, out.mm_type);
    read.required(f[5], n[5], byte_value, out.camouflage_slot);
    read.optional(f[6], n[6], list_length, out.avg_mmr_length);
    read.optional(f[7], n[7], to_wait_times, out.player_wait_times);
    read.optional(f[8], n[8], to_account_ids, out.account_database_ids);
    // to_turbo_stats() runs its own FieldReader, and its first error becomes this reader's error.
    // When the record is present, all eleven of its fields are required.
    read.optional(f[9], n[9], to_turbo_stats, out.turbo_battles_stats);
    return read.finish(std::move(out));
}

} // namespace kestrova::replay
