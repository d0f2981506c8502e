// WinHTTP backend of HttpClient (Windows builds): system TLS, system proxy and certificate store.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include <kestrova/text/utf16.h>

#include "http/http_client.h"
#include "http/winhttp_error.h"

namespace kestrova::core {

namespace {

// HINTERNET is a void pointer, so one owner type serves the session, the connection and the
// request.
struct InternetDeleter {
    void operator()(HINTERNET handle) const noexcept { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

using Clock = std::chrono::steady_clock;

// Call it directly after the failed function: another Win32 call in between could replace the
// thread's last error.
HttpError failure(const char* call) {
    return HttpError{winhttp_failure_reason(call, GetLastError())};
}

// WinHTTP only knows per-operation timeouts; giving each operation what is left of the budget bounds
// the whole exchange by the total timeout.
int remaining_ms(Clock::time_point deadline) {
    // Rounds towards zero, so less than one millisecond left counts as none. With a 30 s budget
    // and 12.4 s used, the result is 17600; a deadline already past gives 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
}

// Call it before each step that can block. False means that the budget is spent or the limits
// could not be set, and the step must not be started.
bool limit_next_operation(HINTERNET request, Clock::time_point deadline) {
    const int left = remaining_ms(deadline);
    // WinHTTP takes a timeout of 0 as no limit at all, so a spent budget must stop here and never
    // reach the calls below.
    if (left <= 0) {
        return false;
    }
    DWORD value = static_cast<DWORD>(left);
    return WinHttpSetTimeouts(request, left, left, left, left) &&
           WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &value, sizeof value);
}

std::optional<std::uint64_t> content_length(HINTERNET request) {
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    // The size is in bytes, not characters. A missing header, or one too long for the buffer,
    // counts as no announced length.
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        // The bound is tested before the multiplication, so that length * 10 + 9 still fits in 64
        // bits. "1024" builds up as 1, 10, 102, 1024; a sign, space or other character gives no
        // length.
        if (*c < L'0' || *c > L'9' || length > (UINT64_MAX - 9) / 10) {
            return std::nullopt;
        }
        length = length * 10 + static_cast<std::uint64_t>(*c - L'0');
    }
    return length;
}

// Decides whether data that has ended is a whole body: 60 bytes of an announced 100 give nothing.
// Without an announced length, the end of the data has to be taken as the end of the body.
std::optional<std::string> finished(std::string body, std::optional<std::uint64_t> announced) {
    if (announced && *announced != body.size()) {
        return std::nullopt;
    }
    return body;
}

// Repeats four steps until the data ends: wait for bytes, check them against the limit, grow the
// buffer, read into it. A failure in any of them discards what was read so far.
std::optional<std::string> read_body(HINTERNET request, Clock::time_point deadline, std::size_t limit) {
    // a peer that closes early ends the data without an error on some stacks; the announced length tells
    const auto announced = content_length(request);
    if (announced && *announced > limit) {
        return std::nullopt;
    }
    std::string body;
    for (;;) {
        // Renewed in every round, so that a peer sending a few bytes at a time cannot stretch the
        // exchange beyond the deadline.
        if (!limit_next_operation(request, deadline)) {
            return std::nullopt;
        }
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) {
            return std::nullopt;
        }
        if (available == 0) {
            return finished(std::move(body), announced);
        }
        // Tested before the buffer grows. With a limit of 1000 and 900 bytes held, 200 available
        // bytes are refused; the body never exceeds the limit, so the subtraction cannot wrap.
        if (available > limit - body.size()) {
            return std::nullopt;
        }
        const std::size_t used = body.size();
        // Grown first so that WinHTTP writes straight behind the bytes already held.
        body.resize(used + available);
        DWORD read = 0;
        if (!WinHttpReadData(request, body.data() + used, available, &read)) {
            return std::nullopt;
        }
        // A read may deliver less than was available: with 900 bytes held, 50 available and 30
        // read, the body goes from 950 back to 930.
        body.resize(used + read);
        if (read == 0) {
            return finished(std::move(body), announced);
        }
    }
}

} // namespace

// Only the session lasts between requests; get opens a connection and a request of its own each
// time.
class HttpClient::Impl {
public:
    Internet session;
    std::chrono::milliseconds timeout{};
    std::size_t body_limit = max_response_body;
};

std::optional<HttpClient> HttpClient::create(std::string user_agent, std::chrono::milliseconds total_timeout,
                                             std::size_t body_limit) {
    // A user agent that cannot be converted to UTF-16 gives no client.
    const auto agent = text::wide_from_utf8(user_agent);
    if (!agent) {
        return std::nullopt;
    }
    // The automatic proxy (per-user settings and WPAD) exists from Windows 8.1; older stacks get the
    // machine's default proxy.
    HINTERNET session = WinHttpOpen(agent->c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) {
        session = WinHttpOpen(agent->c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    }
    if (session == nullptr) {
        return std::nullopt;
    }
    auto impl = std::make_unique<Impl>();
    impl->session.reset(session);
    impl->timeout = total_timeout;
    impl->body_limit = body_limit;
    return HttpClient(std::move(impl));
}

HttpClient::HttpClient(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

std::expected<HttpResponse, HttpError> HttpClient::get(std::string_view url) {
    // Fixed once, before anything else, so that all later steps draw on the same budget.
    const auto deadline = Clock::now() + impl_->timeout;
    const auto wide_url = text::wide_from_utf8(url);
    if (!wide_url || wide_url->size() > 0xFFFF) {
        return std::unexpected(HttpError{"the URL cannot be used"});
    }
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Null pointers with lengths of -1 ask WinHttpCrackUrl to point into wide_url instead of
    // copying, so wide_url must outlive `parts`.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
        DWORD(-1);
    if (!WinHttpCrackUrl(wide_url->c_str(), static_cast<DWORD>(wide_url->size()), 0, &parts)) {
        return std::unexpected(failure("WinHttpCrackUrl"));
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
        return std::unexpected(HttpError{"only http and https are supported"});
    }
    // The parts are not null-terminated, hence the copy by length; a component that is absent may
    // be a null pointer and becomes an empty string.
    const auto piece = [](const wchar_t* text, DWORD length) {
        return text != nullptr ? std::wstring(text, length) : std::wstring();
    };
    const std::wstring host = piece(parts.lpszHostName, parts.dwHostNameLength);
    // WinHTTP splits the query from the path: "/a" and "?b=1" are joined again to "/a?b=1".
    std::wstring target =
        piece(parts.lpszUrlPath, parts.dwUrlPathLength) + piece(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.empty()) {
        target = L"/";
    }

    // This sends nothing yet: the host is resolved and connected to in WinHttpSendRequest.
    // Declared before the request, so that the request handle is closed first.
    const Internet connection(WinHttpConnect(impl_->session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) {
        return std::unexpected(failure("WinHttpConnect"));
    }
    // The port alone does not turn on TLS; without this flag an https URL would be requested in
    // plain text.
    const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    const Internet request(WinHttpOpenRequest(connection.get(), L"GET", target.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request) {
        return std::unexpected(failure("WinHttpOpenRequest"));
    }
    // Same behaviour as the other backend: a redirect is an answer of its own, and no cookie headers
    // join the user agent.
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    DWORD no_cookies = WINHTTP_DISABLE_COOKIES;
    // Both must be in place before the request is sent. If either is rejected the request is given
    // up, not sent with other behaviour.
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects) ||
        !WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies)) {
        return std::unexpected(failure("WinHttpSetOption"));
    }
    if (!limit_next_operation(request.get(), deadline)) {
        return std::unexpected(HttpError{"timed out"});
    }
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            0)) {
        return std::unexpected(failure("WinHttpSendRequest"));
    }
    // Sending has used part of the budget, so the limits are set again: after 4 s of 30 s, waiting
    // for the answer may take 26 s.
    if (!limit_next_operation(request.get(), deadline)) {
        return std::unexpected(HttpError{"timed out"});
    }
    // Waits for the status line and headers. Up to here no status is known, so every failure is an
    // HttpError.
    if (!WinHttpReceiveResponse(request.get(), nullptr)) {
        return std::unexpected(failure("WinHttpReceiveResponse"));
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    // The number flag makes WinHTTP store the status as a DWORD instead of text.
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::unexpected(failure("WinHttpQueryHeaders"));
    }
    // From here a failure costs only the body: if the time runs out while reading, the caller
    // still gets the status, with the body absent.
    return HttpResponse{static_cast<int>(status), read_body(request.get(), deadline, impl_->body_limit)};
}

} // namespace kestrova::core
