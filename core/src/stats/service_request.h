#pragma once

// One request to a publisher's service, sent the way every statistics request is: attempts with
// growing pauses, the answer judged by classify_answer, and the application ids taken in rotation,
// a refused one skipped in favour of the next.

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "http/http_client.h"
#include "stats/service_answer.h"
#include "stats/statistics_service.h"

namespace kestrova::core {

// Waits between a failed attempt and the next one. The loop reads no clock of its own (each request's
// deadline lives in the HTTP client), so the pause is all a caller needs to replace to make retries
// cost no time.
using RetryPause = std::function<void(std::chrono::milliseconds)>;

// The product's pause: sleeps the calling thread.
void sleep_for_retry(std::chrono::milliseconds pause);

inline constexpr int max_attempts = 10;

// Where a fetch stands: which batch of how many, which attempt of how many.
struct FetchStep {
    std::size_t batch = 0; // from 1
    std::size_t batches = 0;
    std::size_t accounts = 0; // in this batch
    int attempt = 0;          // from 1
    int attempts = 0;
};

// Told of every attempt, for a caller that shows progress (the command line; the host shows none).
// A fetch can take tens of seconds when the service is slow or down, and says nothing otherwise.
class FetchObserver {
public:
    virtual ~FetchObserver() = default;
    // The attempt's request goes out; its answer may take up to the request timeout.
    virtual void sending(const FetchStep& step) = 0;
    // The attempt failed; the next one follows after `pause`, or none does.
    virtual void failed(const FetchStep& step, std::string_view reason,
                        std::optional<std::chrono::milliseconds> pause) = 0;
};

// "1a2b": what logs and screens show of an application id, which is a credential.
std::string id_tail(std::string_view application_id);

// One publisher's application ids for the requests of one export. Request k starts at entry k modulo
// their number; an id the service refused is skipped from then on.
class IdRotation {
public:
    explicit IdRotation(std::vector<std::string> ids);

    // The entry request `turn` uses: its own, or the next one not refused; nothing once all are.
    std::optional<std::size_t> pick(std::size_t turn) const;
    void refuse(std::size_t index);
    const std::string& id(std::size_t index) const { return ids_[index]; }
    // the refused ids by their last four characters, "1a2b, 3c4d"
    std::string refused_tails() const;

private:
    std::vector<std::string> ids_;
    std::vector<bool> refused_;
};

struct ServiceRequest {
    // the request's URL with this application id (the log shows it with "***")
    std::function<std::string(std::string_view application_id)> url;
    // Reads a 2xx body and keeps what the caller needs of it; the header it returns is judged by
    // classify_answer. Nothing when the body is not the expected document (a failed attempt).
    std::function<std::optional<AnswerHeader>(std::string_view body)> read;
    int attempts = max_attempts;
    // No attempt starts after this: one whose turn of its id (see wait_for_request_turn) would come
    // later gives up without sending, as if the attempts had run out.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// Sends request `turn`, every attempt in its id's turn, until an answer is "ok": a refused id moves on
// to the next id at once (the
// export fails with application_id_refused when none is left); a network error, a status outside
// 2xx, an unreadable body, a request limit or an unavailable source is a failed attempt, retried after
// 400 ms x attempt up to the request's attempts; any other error of the document fails at once.
std::expected<void, Failure> send_with_rotation(HttpClient& client, const StatisticsService& service,
                                                IdRotation& ids, std::size_t turn,
                                                const ServiceRequest& request, FetchStep step,
                                                FetchObserver* observer, const RetryPause& pause);

} // namespace kestrova::core
