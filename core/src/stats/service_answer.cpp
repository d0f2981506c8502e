/*
 * Sorts an answer into the AnswerKind that tells a caller to use the data, retry, change the id or
 * give up. The service's own document_error rules first: error names are compared only once it
 * reports an error, so a name beside an accepted status has no effect.
 */
#include "stats/service_answer.h"

namespace kestrova::core {

namespace {

// False for an absent member and for one that is not a string.
bool names(const std::optional<AnswerText>& text, std::string_view name) {
    return text && text->string && *text->string == name;
}

} // namespace

AnswerKind classify_answer(const StatisticsService& service, const AnswerHeader& header) {
    if (!service.document_error(header)) {
        return AnswerKind::ok;
    }
    const auto error_is = [&](std::string_view name) {
        return names(header.error_message, name) || names(header.error_code, name);
    };
    if (error_is("INVALID_APPLICATION_ID")) {
        return AnswerKind::refused_id;
    }
    if (error_is("REQUEST_LIMIT_EXCEEDED")) {
        return AnswerKind::request_limit;
    }
    if (error_is("SOURCE_NOT_AVAILABLE")) {
        return AnswerKind::source_unavailable;
    }
    return AnswerKind::refused;
}

std::string_view answer_kind_name(AnswerKind kind) noexcept {
    switch (kind) {
    case AnswerKind::ok:
        return "ok";
    case AnswerKind::refused_id:
        return "INVALID_APPLICATION_ID";
    case AnswerKind::request_limit:
        return "REQUEST_LIMIT_EXCEEDED";
    case AnswerKind::source_unavailable:
        return "SOURCE_NOT_AVAILABLE";
    // Leaves the switch for the shared fallback text.
    case AnswerKind::refused:
        break;
    }
    return "refused";
}

} // namespace kestrova::core
