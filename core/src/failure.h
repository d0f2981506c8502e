#pragma once

#include <string>

namespace kestrova::core {

// What the host can do something about; everything else is "other".
enum class FailureCause {
    other,
    application_id_refused, // the service refused every application id it was given
    application_id_missing, // no usable application id is configured
    service_unavailable,    // the retries of one request ran out
};

// An export's failure: the message for logs and the command line, and the cause for the host.
struct Failure {
    Failure(std::string text, FailureCause why = FailureCause::other, std::string ids = {})
        : message(std::move(text)), cause(why), refused_ids(std::move(ids)) {}

    std::string message;
    FailureCause cause;
    std::string refused_ids; // the refused ids by their last four characters, "1a2b, 3c4d"
};

} // namespace kestrova::core
