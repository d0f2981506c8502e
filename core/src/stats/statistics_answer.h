#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace kestrova::core {

// A member that is a string, or present with another value.
struct AnswerText {
    std::optional<std::string> string; // empty when the value is not a string
};

// What every answer of the publishers' services says about itself.
struct AnswerHeader {
    std::optional<AnswerText> status;        // top-level "status"
    std::optional<AnswerText> error_code;    // "error"."code", when "error" is an object
    std::optional<AnswerText> error_message; // "error"."message"
};

// What the export reads of one account info answer, gathered while the body is parsed, so that a large
// answer is never held as a document of its own. Where a key occurs twice, the later value counts, as
// in a JSON object.
struct StatisticsAnswer : AnswerHeader {
    using Text = AnswerText;
    using Header = AnswerHeader;
    struct Counts {
        std::uint64_t battles = 0; // a value that is not a non-negative integer counts as 0
        std::uint64_t wins = 0;
        std::uint64_t damage_dealt = 0;
        std::uint64_t losses = 0;
    };
    struct Account {
        // a list is the tank statistics' form: the tank's entry, or none when it was never played
        enum class Kind { null_value, object, list, other } kind = Kind::other;
        std::optional<std::string> nickname; // a string "nickname" of an object
        std::optional<Counts> all;           // "statistics" (or the list's entry) has an "all" object
    };

    bool has_data = false; // "data" is an object
    // the accounts of "data" that the export asked about, by account id
    std::unordered_map<std::uint32_t, Account> accounts;
};

} // namespace kestrova::core
