#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "publisher.h"
#include "stats/statistics_answer.h"

namespace kestrova::core {

// How a service's answer reports a refusal: the error message, or nothing when its data may be used.
// `api_name` starts the message.
using RefusalRule = std::optional<std::string> (*)(std::string_view api_name, const AnswerHeader& answer);

// A refusal only when "status" is a string other than "ok": the message carries the error's code and
// message ("<api> error: CODE - MESSAGE").
std::optional<std::string> refused_by_status_text(std::string_view api_name, const AnswerHeader& answer);
// Anything but "status": "ok" is a refusal ("<api> status not ok").
std::optional<std::string> refused_unless_status_ok(std::string_view api_name, const AnswerHeader& answer);

// What differs between the publishers' account services; everything else is shared.
struct StatisticsService {
    std::string_view log_tag;           // starts every log line
    std::string_view api_name;          // starts the failure messages
    std::string_view builder_failed;    // the client could not be built
    std::string_view retries_exhausted; // ten failed attempts for one batch
    RefusalRule refusal;
    // the service's answers carry the nickname, which fills records the recording left without one
    bool fills_nicknames;

    std::optional<std::string> document_error(const AnswerHeader& answer) const {
        return refusal(api_name, answer);
    }
};

const StatisticsService& statistics_service(Publisher publisher) noexcept;

} // namespace kestrova::core
