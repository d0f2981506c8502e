/*
 * Turns the header of a service's answer into a refusal message, or into nothing when its data may
 * be used, under a lenient or a strict rule of the RefusalRule form, and finds the service that
 * belongs to a publisher.
 */
#include "stats/statistics_service.h"

#include "config/publishers.h"

namespace kestrova::core {

namespace {

const std::string* string_of(const std::optional<AnswerText>& text) {
    return text && text->string ? &*text->string : nullptr;
}

} // namespace

// A missing or non-string status is accepted; only an explicit refusal is an error.
std::optional<std::string> refused_by_status_text(std::string_view api_name, const AnswerHeader& answer) {
    const std::string* status = string_of(answer.status);
    if (status == nullptr || *status == "ok") {
        return std::nullopt;
    }
    const std::string* code = string_of(answer.error_code);
    const std::string* message = string_of(answer.error_message);
    return std::string(api_name) + " error: " + (code != nullptr ? *code : std::string("?")) + " - " +
           (message != nullptr ? *message : std::string());
}

std::optional<std::string> refused_unless_status_ok(std::string_view api_name, const AnswerHeader& answer) {
    // string_of gives null for a missing status and for one such as "status": 1, so both are
    // refused here, while refused_by_status_text lets both through.
    const std::string* status = string_of(answer.status);
    if (status != nullptr && *status == "ok") {
        return std::nullopt;
    }
    return std::string(api_name) + " status not ok";
}

const StatisticsService& statistics_service(Publisher publisher) noexcept {
    return publisher_info(publisher).service;
}

} // namespace kestrova::core
