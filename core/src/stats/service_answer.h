#pragma once

#include <string>

#include "stats/statistics_answer.h"
#include "stats/statistics_service.h"

namespace kestrova::core {

// What an account service's answer says about itself, from its "status" and "error" members. Every
// request to the services (account info, encyclopedia, per-vehicle statistics) is judged by it.
enum class AnswerKind {
    ok,                 // the data may be used
    refused_id,         // INVALID_APPLICATION_ID: no retry helps; another id may
    request_limit,      // REQUEST_LIMIT_EXCEEDED: the same request succeeds after a pause
    source_unavailable, // SOURCE_NOT_AVAILABLE: the service is down for a moment
    refused,            // any other error the document reports: retrying cannot help
};

// The services name the error in "error"."message" (with a number as "code"); a string "code" with the
// name counts too. The Wargaming service's answer without a string "status" is accepted; Lesta's needs
// "status": "ok".
AnswerKind classify_answer(const StatisticsService& service, const AnswerHeader& header);

std::string_view answer_kind_name(AnswerKind kind) noexcept;

} // namespace kestrova::core
