#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <winhttp.h>
#endif

#include "http/http_client.h"
#include "stats_server.h"
#include "test_env.h"
#ifdef _WIN32
#include "http/winhttp_error.h"
#endif

namespace kestrova::core {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::ScopedEnv;
using test::StatsServer;
using test::TempFolder;

// Throws instead of using an assertion, because gtest's fatal assertions work only in functions
// that return void. The defaults suit tests that are not about timeouts or body limits.
HttpClient make_client(std::chrono::milliseconds timeout = 5s, std::size_t body_limit = max_response_body) {
    auto client = HttpClient::create("ua-test/1.0", timeout, body_limit);
    if (!client) {
        throw std::runtime_error("no HTTP client");
    }
    // *client is an lvalue, so without the move the return would ask for a copy.
    return std::move(*client);
}

TEST(HttpClient, ReturnsStatusAndBodyWithoutFollowingRedirects) {
    const TempFolder dir("http-basic");
    const StatsServer server(dir,
                             json{{"paths",
                                   {{"/ok", {{{"body", {{"a", 1}}}}}},
                                    {"/moved", {{{"status", 302}, {"headers", {{"Location", "/ok"}}}}}}}}});
    auto client = make_client();

    const auto ok = client.get(server.base_url() + "/ok?x=1");
    ASSERT_TRUE(ok) << ok.error().reason;
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, R"({"a": 1})");

    const auto moved = client.get(server.base_url() + "/moved");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 302);

    const auto missing = client.get(server.base_url() + "/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, R"({"status":"error"})");

    const auto requests = server.requests();
    // Three calls must leave three requests. A followed redirect would add a second "/ok" and
    // report 200 in place of 302.
    ASSERT_EQ(requests.size(), 3u) << "the redirect must not be followed";
    EXPECT_EQ(requests[0]["target"], "/ok?x=1");
    EXPECT_EQ(requests[0]["user_agent"], "ua-test/1.0");
}

// A body is all or nothing: when it is cut short or too long, the status stays and the body is
// nullopt, not a partial text. The limit is inclusive, so 1048576 bytes arrive whole and 1048577
// do not.
TEST(HttpClient, BodyThatCannotBeReadInFullIsAbsent) {
    const TempFolder dir("http-body");
    // a small limit keeps the test quick under Wine; the production limit goes through the same checks
    constexpr std::size_t limit = 1u << 20;
    const StatsServer server(dir, json{{"paths",
                                        {{"/cut", {{{"raw", "0123456789"}, {"truncate", 4}}}},
                                         {"/cap", {{{"size", limit}}}},
                                         {"/over", {{{"size", limit + 1}, {"status", 503}}}}}}});
    auto client = make_client(20s, limit);

    const auto cut = client.get(server.base_url() + "/cut");
    ASSERT_TRUE(cut) << cut.error().reason;
    EXPECT_EQ(cut->status, 200);
    EXPECT_EQ(cut->body, std::nullopt);

    const auto cap = client.get(server.base_url() + "/cap");
    ASSERT_TRUE(cap) << cap.error().reason;
    ASSERT_TRUE(cap->body);
    EXPECT_EQ(cap->body->size(), limit);

    // The 503 is kept although its body is dropped, so a caller can still act on the status.
    const auto over = client.get(server.base_url() + "/over");
    ASSERT_TRUE(over) << over.error().reason;
    EXPECT_EQ(over->status, 503);
    EXPECT_EQ(over->body, std::nullopt);
}

TEST(HttpClient, NoResponseIsANetworkError) {
    const TempFolder dir("http-network");
    const StatsServer server(
        dir,
        json{{"paths", {{"/close", {{{"close", true}}}}, {"/slow", {{{"delay", 2.0}, {"body", "late"}}}}}}});
    auto client = make_client(500ms);
    const std::string urls[] = {
        server.base_url() + "/close",
        server.base_url() + "/slow", // past the total timeout
        "http://127.0.0.1:1/refused", "ftp://127.0.0.1/file", "no url at all",
    };
    for (const auto& url : urls) {
        const auto result = client.get(url);
        EXPECT_FALSE(result) << url << " gave status " << (result ? result->status : 0);
    }
}

// A request that timed out leaves its connection unusable: the server may still answer on it. The
// next request goes out on a connection of its own and gets its own answer, at once.
TEST(HttpClient, ARequestAfterATimeoutGetsItsOwnAnswer) {
    const TempFolder dir("http-after-timeout");
    const StatsServer server(
        dir, json{{"paths", {{"/a", {{{"delay", 1.5}, {"raw", "late"}}, {{"raw", "second"}}}}}}});
    auto client = make_client(500ms);
    // a first exchange makes a connection the client could keep for the next
    const auto first = client.get(server.base_url() + "/a?ok");
    EXPECT_FALSE(first) << "the slow answer came within the timeout";

    for (const char* query : {"?again", "?third"}) {
        const auto next = client.get(server.base_url() + "/a" + query);
        ASSERT_TRUE(next) << query << ": " << next.error().reason;
        EXPECT_EQ(next->body, "second") << query;
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1]["target"], "/a?again");
    EXPECT_NE(requests[1]["peer"], requests[0]["peer"]) << "the timed-out connection was used again";
}

#ifdef _WIN32
TEST(HttpClient, FailureReasonCarriesTheSystemText) {
    const std::string access = winhttp_failure_reason("WinHttpConnect", ERROR_ACCESS_DENIED);
    const std::string prefix = "WinHttpConnect failed, error 5: ";
    EXPECT_EQ(access.substr(0, prefix.size()), prefix) << access;
    EXPECT_GT(access.size(), prefix.size()) << access;
    EXPECT_EQ(access.find_first_of("\r\n"), std::string::npos) << access;
    // a code without a text keeps the number alone
    EXPECT_EQ(winhttp_failure_reason("WinHttpConnect", 0x2FFFFFFF), "WinHttpConnect failed, error 805306367");
    // WinHTTP's own codes: their text comes from winhttp.dll where it has one
    const std::string refused = winhttp_failure_reason("WinHttpSendRequest", ERROR_WINHTTP_CANNOT_CONNECT);
    EXPECT_EQ(refused.rfind("WinHttpSendRequest failed, error 12029", 0), 0u) << refused;
}
#endif

// WinHTTP trusts the system store, which holds the test CA under Wine once the test_ca fixture ran;
// libcurl is pointed at it.
TEST(HttpClient, HttpsTrustsTheTestCaAndRefusesAnUnknownOne) {
    const TempFolder dir("http-tls");
    const StatsServer trusted(dir, json{{"paths", {{"/ok", {{{"raw", "secure"}}}}}}}, {.tls = true});
    const TempFolder other_dir("http-tls-unknown");
    const StatsServer unknown(other_dir, json{{"paths", {{"/ok", {{{"raw", "forged"}}}}}}}, {.own_ca = true});
    const test::TrustTestCa trust;
    auto client = make_client();

    const auto answer = client.get(trusted.base_url() + "/ok");
    ASSERT_TRUE(answer) << answer.error().reason;
    EXPECT_EQ(answer->body, "secure");

    const auto refused = client.get(unknown.base_url() + "/ok");
    EXPECT_FALSE(refused) << "a certificate from an unknown CA was accepted";
    // The refusal comes during the handshake, so the request itself never reached the server.
    EXPECT_TRUE(unknown.requests().empty());
}

} // namespace
} // namespace kestrova::core
