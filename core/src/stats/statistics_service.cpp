#include "stats/statistics_service.h"

#include <nlohmann/json.hpp>

namespace kestrova::core {

namespace {

using nlohmann::json;

const std::string* string_at(const json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// A missing or non-string status is accepted; only an explicit refusal is an error.
std::optional<std::string> wg_document_error(const json& document) {
    const std::string* status = string_at(document, "status");
    if (status == nullptr || *status == "ok") {
        return std::nullopt;
    }
    const auto error = document.find("error");
    const json none;
    const json& details = error != document.end() ? *error : none;
    const std::string* code = string_at(details, "code");
    const std::string* message = string_at(details, "message");
    return "wg api error: " + (code != nullptr ? *code : std::string("?")) + " - " +
           (message != nullptr ? *message : std::string());
}

std::optional<std::string> lesta_document_error(const json& document) {
    const std::string* status = string_at(document, "status");
    if (status != nullptr && *status == "ok") {
        return std::nullopt;
    }
    return std::string("lesta api status not ok");
}

constexpr StatisticsService wargaming{"[wg] ", "wg api client builder failed", "wg api retries exhausted",
                                      &wg_document_error, false};
constexpr StatisticsService lesta{"[lesta] ", "lesta api client builder failed",
                                  "lesta api retries exhausted", &lesta_document_error, true};

} // namespace

const StatisticsService& statistics_service(Publisher publisher) noexcept {
    return publisher == Publisher::Lesta ? lesta : wargaming;
}

} // namespace kestrova::core
