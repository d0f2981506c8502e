/*
 * Sends one request until it is answered, refused or out of attempts. Each round of
 * send_with_rotation picks an id from the IdRotation, waits for that id's turn at the pacer,
 * sends, and lets the request's read callback and classify_answer judge the body. The rotation
 * belongs to the caller and remembers refused ids, so a refusal in one request also spares the
 * next ones that id. Failed attempts share the code at the end of the loop, which tells the
 * observer and pauses.
 */
#include "stats/service_request.h"

#include <algorithm>
#include <thread>

#include "log/core_log.h"
#include "stats/request_pacer.h"

namespace kestrova::core {

namespace {

using namespace std::chrono_literals;

// The pause grows with the attempt: 400 ms after the first, 800 ms after the second. Ten attempts
// have nine pauses between them, 18 s in all.
constexpr auto backoff_step = 400ms;

std::string attempt_suffix(int attempt, int attempts) {
    return " (attempt " + std::to_string(attempt) + "/" + std::to_string(attempts) + ")";
}

} // namespace

void sleep_for_retry(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
}

std::string id_tail(std::string_view application_id) {
    // The min keeps the subtraction from wrapping for an id shorter than four characters, where
    // substr would throw.
    return std::string(
        application_id.substr(application_id.size() - std::min<std::size_t>(4, application_id.size())));
}

// refused_ takes its size from ids_ after the move, which works because ids_ is declared first in
// the class and so initialized first. Swapping the two declarations would break this.
IdRotation::IdRotation(std::vector<std::string> ids) : ids_(std::move(ids)), refused_(ids_.size(), false) {}

std::optional<std::size_t> IdRotation::pick(std::size_t turn) const {
    // With three ids, turn 5 tries entries 2, 0 and 1. With no ids the loop body never runs, so
    // there is no modulo by zero.
    for (std::size_t step = 0; step < ids_.size(); ++step) {
        const std::size_t index = (turn + step) % ids_.size();
        if (!refused_[index]) {
            return index;
        }
    }
    return std::nullopt;
}

void IdRotation::refuse(std::size_t index) {
    refused_[index] = true;
}

std::string IdRotation::refused_tails() const {
    std::string tails;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (refused_[i]) {
            tails += (tails.empty() ? "" : ", ") + id_tail(ids_[i]);
        }
    }
    return tails;
}

std::expected<void, Failure> send_with_rotation(HttpClient& client, const StatisticsService& service,
                                                IdRotation& ids, std::size_t turn,
                                                const ServiceRequest& request, FetchStep step,
                                                FetchObserver* observer, const RetryPause& pause) {
    const std::string tag(service.log_tag);
    // the application id is a credential: the log shows a mask in its place
    const std::string shown_url = request.url("***");
    bool logged = false;
    // No condition ends this loop; the returns do. Rounds that end in a refused id cannot go on
    // forever, since each one takes an id away from pick.
    for (int attempt = 1;; ++attempt) {
        const auto index = ids.pick(turn);
        if (!index) {
            const std::string tails = ids.refused_tails();
            return std::unexpected(
                Failure(std::string(service.api_name) + " refused the application id " + tails,
                        FailureCause::application_id_refused, tails));
        }
        // This comes before the observer and the log, so a request given up at its deadline shows
        // up in neither. The wait can be long when other requests share the id.
        if (!wait_for_request_turn(ids.id(*index), request.deadline)) {
            return std::unexpected(
                Failure(std::string(service.retries_exhausted), FailureCause::service_unavailable));
        }
        step.attempt = attempt;
        if (observer != nullptr) {
            observer->sending(step);
        }
        if (!logged) {
            // only a request that goes out: one left unsent at a deadline is not in the log
            core_log(tag + "GET " + shown_url);
            logged = true;
        }
        const auto response = client.get(request.url(ids.id(*index)));
        std::string reason;
        if (!response) {
            core_log(tag + "network error for " + shown_url + attempt_suffix(attempt, request.attempts) +
                     ": " + response.error().reason);
            reason = "no answer: " + response.error().reason;
        } else if (response->status < 200 || response->status > 299) {
            core_log(tag + "http=" + std::to_string(response->status) + " for " + shown_url +
                     attempt_suffix(attempt, request.attempts));
            reason = "HTTP status " + std::to_string(response->status);
        } else if (!response->body) {
            // The status was 2xx but there is no body to read, so this counts as a failed attempt
            // like a network error.
            reason = "the answer was cut off or too large";
        } else if (const auto header = request.read(*response->body)) {
            // read has already run by now, so whatever the callback stored may come from an answer
            // that is about to be rejected. Callers may use it only once this function reports
            // success.
            const AnswerKind kind = classify_answer(service, *header);
            switch (kind) {
            case AnswerKind::ok:
                return {};
            case AnswerKind::refused_id:
                // another id of the rotation may still be good; this one never will be in this export
                core_log(tag + "application id ***" + id_tail(ids.id(*index)) +
                         " refused (INVALID_APPLICATION_ID)");
                ids.refuse(*index);
                --attempt; // a refusal is not an attempt at the request: the next id gets the same number
                continue;
            case AnswerKind::request_limit:
            case AnswerKind::source_unavailable:
                core_log(tag + std::string(answer_kind_name(kind)) + " for " + shown_url +
                         attempt_suffix(attempt, request.attempts));
                reason = "the service answered " + std::string(answer_kind_name(kind));
                // Leaves only the switch and goes on to the retry code below, unlike the continue
                // above, which starts the next round of the loop.
                break;
            case AnswerKind::refused:
                return std::unexpected(Failure(*service.document_error(*header)));
            }
        } else {
            // like an unreadable body, a silent failed attempt in the log
            reason = "the answer is not a statistics document";
        }
        // The count starts at 1 and is compared for equality, so request.attempts has to be at
        // least 1.
        const bool last = attempt == request.attempts;
        const auto pause_length = backoff_step * attempt;
        if (observer != nullptr) {
            observer->failed(step, reason,
                             last ? std::nullopt : std::optional<std::chrono::milliseconds>(pause_length));
        }
        if (last) {
            // the last attempt's cause, so that a caller without the log still learns what went wrong
            return std::unexpected(Failure(std::string(service.retries_exhausted) + ": " + reason,
                                           FailureCause::service_unavailable));
        }
        pause(pause_length);
    }
}

} // namespace kestrova::core
