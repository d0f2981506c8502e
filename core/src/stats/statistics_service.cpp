/*
 * Holds the constant table of each publisher's texts and its rule for when an answer is an error.
 * Callers take an entry from statistics_service and call through document_error, so the shared
 * request code needs no publisher branches of its own.
 */
#include "stats/statistics_service.h"

namespace kestrova::core {

namespace {

// Null for a missing member and a non-string one alike; otherwise it points into the answer and
// lives no longer than that.
const std::string* string_of(const std::optional<AnswerText>& text) {
    return text && text->string ? &*text->string : nullptr;
}

// A missing or non-string status is accepted; only an explicit refusal is an error.
std::optional<std::string> wg_document_error(const AnswerHeader& answer) {
    // Status "error" with a numeric code and message "SOURCE_NOT_AVAILABLE" gives "wg api error: ?
    // - SOURCE_NOT_AVAILABLE".
    const std::string* status = string_of(answer.status);
    if (status == nullptr || *status == "ok") {
        return std::nullopt;
    }
    const std::string* code = string_of(answer.error_code);
    const std::string* message = string_of(answer.error_message);
    return "wg api error: " + (code != nullptr ? *code : std::string("?")) + " - " +
           (message != nullptr ? *message : std::string());
}

std::optional<std::string> lesta_document_error(const AnswerHeader& answer) {
    const std::string* status = string_of(answer.status);
    if (status != nullptr && *status == "ok") {
        return std::nullopt;
    }
    return std::string("lesta api status not ok");
}

// Filled by position, so the values must follow the member order of StatisticsService.
constexpr StatisticsService wargaming{
    "[wg] ", "wg api", "wg api client builder failed", "wg api retries exhausted", &wg_document_error, false};
constexpr StatisticsService lesta{"[lesta] ",
                                  "lesta api",
                                  "lesta api client builder failed",
                                  "lesta api retries exhausted",
                                  &lesta_document_error,
                                  true};

} // namespace

const StatisticsService& statistics_service(Publisher publisher) noexcept {
    return publisher == Publisher::Lesta ? lesta : wargaming;
}

} // namespace kestrova::core
