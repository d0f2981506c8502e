// libcurl backend of HttpClient (Linux builds).
#include <cstdint>
#include <curl/curl.h>
#include <utility>

#include "config/environment.h"
#include "http/http_client.h"

namespace kestrova::core {

namespace {

// Lets unique_ptr own the handle, so that every early return in create also releases it.
struct CurlEasyDeleter {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// The outcome is kept for the life of the process: once the initialisation has failed, every later
// create gives nothing.
bool curl_ready() {
    // curl_global_init is not thread-safe on every libcurl; the static runs it exactly once
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// State of one transfer, living on the stack of get. `easy` is borrowed from the client, and
// `started` marks that the announced length has been looked at.
struct BodySink {
    CURL* easy = nullptr;
    std::size_t limit = max_response_body;
    std::string body;
    bool started = false;
};

// libcurl calls this for each piece of the body as it arrives. Returning the number of bytes
// offered continues the transfer; a different number ends it.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (!sink.started) {
        // the announced length, as WinHTTP is asked for it: refused before any of the body is kept,
        // and otherwise the one allocation the body needs
        sink.started = true;
        curl_off_t announced = -1;
        // libcurl reports -1 when the server announced no length. Nothing is reserved then, and
        // only the running check below limits the body.
        if (curl_easy_getinfo(sink.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced >= 0) {
            if (static_cast<std::uint64_t>(announced) > sink.limit) {
                return 0;
            }
            sink.body.reserve(static_cast<std::size_t>(announced));
        }
    }
    // Written as a subtraction so that no sum can overflow; the body never exceeds the limit, so
    // it cannot wrap either. With a limit of 10 and 8 bytes held, 2 more are taken and 3 are
    // refused.
    if (bytes > sink.limit - sink.body.size()) {
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    }
    sink.body.append(data, bytes);
    return bytes;
}

// The usual convention of curl-based programs: CURL_CA_BUNDLE, then SSL_CERT_FILE, name the trusted roots.
std::optional<std::string> ca_bundle_from_environment() {
    // The first variable that is set and not empty wins; an empty one counts as unset.
    for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
        if (auto value = environment_utf8(name); value && !value->empty()) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

// libcurl keeps a pointer to `error`, so this object must stay at one address. It is held through
// a unique_ptr, and moving an HttpClient moves only the pointer.
class HttpClient::Impl {
public:
    CurlEasy easy;
    std::string user_agent;
    std::optional<std::string> ca_bundle;
    std::optional<std::string> ca_path;
    std::size_t body_limit = max_response_body;
    char error[CURL_ERROR_SIZE] = {};
};

std::optional<HttpClient> HttpClient::create(std::string user_agent, std::chrono::milliseconds total_timeout,
                                             std::size_t body_limit) {
    if (!curl_ready()) {
        return std::nullopt;
    }
    auto impl = std::make_unique<Impl>();
    impl->easy.reset(curl_easy_init());
    if (!impl->easy) {
        return std::nullopt;
    }
    impl->user_agent = std::move(user_agent);
    impl->body_limit = body_limit;
    impl->ca_bundle = ca_bundle_from_environment();
    // Independent of the bundle: a directory, a bundle, both or neither may be set.
    if (auto dir = environment_utf8("SSL_CERT_DIR"); dir && !dir->empty()) {
        impl->ca_path = std::move(dir);
    }
    CURL* easy = impl->easy.get();
    // The chain stops at the first option that libcurl rejects, and create then gives nothing, so
    // no client exists with, say, certificate checks or the time limit left unset.
    bool ok =
        curl_easy_setopt(easy, CURLOPT_USERAGENT, impl->user_agent.c_str()) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout.count())) == CURLE_OK &&
        // timeouts must not use SIGALRM: exports run on several threads of a host process
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body) == CURLE_OK &&
        // refuses an announced length above the limit as soon as the headers are in
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(body_limit)) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl->error) == CURLE_OK;
    // Without a value the option is not touched, and libcurl keeps its built-in default for the
    // trusted roots.
    if (ok && impl->ca_bundle) {
        ok = curl_easy_setopt(easy, CURLOPT_CAINFO, impl->ca_bundle->c_str()) == CURLE_OK;
    }
    if (ok && impl->ca_path) {
        ok = curl_easy_setopt(easy, CURLOPT_CAPATH, impl->ca_path->c_str()) == CURLE_OK;
    }
    if (!ok) {
        return std::nullopt;
    }
    return HttpClient(std::move(impl));
}

HttpClient::HttpClient(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
HttpClient::~HttpClient() = default;

std::expected<HttpResponse, HttpError> HttpClient::get(std::string_view url) {
    CURL* easy = impl_->easy.get();
    // A string_view need not end in a null character, which libcurl requires.
    const std::string url_text(url);
    BodySink sink{easy, impl_->body_limit, {}, false};
    // Cleared so that the text of an earlier failure cannot be reported for this request.
    impl_->error[0] = '\0';
    // The sink is local to this call, so its address has to be set again before each transfer.
    if (curl_easy_setopt(easy, CURLOPT_URL, url_text.c_str()) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink) != CURLE_OK) {
        return std::unexpected(HttpError{"the URL cannot be used"});
    }
    const CURLcode result = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // The status is not judged here: a 404 with a complete body is a response like a 200.
    if (result == CURLE_OK) {
        return HttpResponse{static_cast<int>(status), std::move(sink.body)};
    }
    // The status line arrived but the transfer failed later. If on_body stops a 200 for its size,
    // the caller gets 200 without a body, and the part already received is dropped.
    if (status != 0) {
        return HttpResponse{static_cast<int>(status), std::nullopt};
    }
    // The buffer describes this particular failure; the general text for the code serves when
    // libcurl left it empty.
    return std::unexpected(HttpError{impl_->error[0] != '\0' ? impl_->error : curl_easy_strerror(result)});
}

} // namespace kestrova::core
