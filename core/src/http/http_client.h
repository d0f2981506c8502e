#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::core {

// Bodies above this are refused: no real answer of the services comes near it, and a runaway or hostile
// peer must not be able to exhaust memory.
inline constexpr std::size_t max_response_body = 64u << 20;

struct HttpResponse {
    int status = 0;
    // Absent when the status line arrived but the body could not be read in full: the connection broke,
    // the time ran out, or it exceeded the client's body limit.
    std::optional<std::string> body;
};

// No response at all: bad URL, refused or broken connection, TLS failure, timeout before the status.
struct HttpError {
    std::string reason; // for diagnostics only; the callers' log lines are fixed texts
};

// One client, used by one thread at a time. GET only, no redirects followed, certificates always verified.
class HttpClient {
public:
    // Nothing when the platform's HTTP stack cannot be set up. A body longer than body_limit is refused.
    static std::optional<HttpClient> create(std::string user_agent, std::chrono::milliseconds total_timeout,
                                            std::size_t body_limit = max_response_body);

    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;
    ~HttpClient();

    // total_timeout bounds the whole exchange, from resolving the host to the last byte of the body.
    std::expected<HttpResponse, HttpError> get(std::string_view url);

    class Impl;

private:
    explicit HttpClient(std::unique_ptr<Impl> impl) noexcept;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrova::core
