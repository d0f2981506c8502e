#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "publisher.h"
#include "stats/statistics_answer.h"

namespace kestrova::core {

// What differs between the two publishers' account services; everything else is shared.
struct StatisticsService {
    std::string_view log_tag;           // starts every log line
    std::string_view api_name;          // starts the failure messages
    std::string_view builder_failed;    // the client could not be built
    std::string_view retries_exhausted; // ten failed attempts for one batch
    // The error message when the document reports a refusal; nothing when its data may be used.
    std::optional<std::string> (*document_error)(const AnswerHeader& answer);
    // Lesta answers carry the nickname, which fills records the recording left without one.
    bool fills_nicknames;
};

const StatisticsService& statistics_service(Publisher publisher) noexcept;

} // namespace kestrova::core
