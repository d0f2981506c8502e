#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "test_env.h"

namespace kestrova::test {

// tests/support/stats_server.py run as a child process for one test, answering from `script` (the
// format is documented at the top of that file). The Windows tests start the Linux interpreter
// through Wine, which runs Unix programs handed to CreateProcessW.
class StatsServer {
public:
    struct Options {
        // HTTPS for https://localhost:PORT (Wine matches a DNS name, not an IP address), with a
        // certificate from the test CA that the clients are told to trust (see TrustTestCa)...
        bool tls = false;
        // ...or from a CA of the server's own, which nothing trusts.
        bool own_ca = false;
    };

    StatsServer(const TempFolder& dir, const nlohmann::json& script);
    StatsServer(const TempFolder& dir, const nlohmann::json& script, Options options);
    StatsServer(const StatsServer&) = delete;
    StatsServer& operator=(const StatsServer&) = delete;
    ~StatsServer();

    // "http://127.0.0.1:PORT", or "https://localhost:PORT" with Options::tls
    const std::string& base_url() const { return base_url_; }
    // The throw-away CA that signed the server's certificate (Options::tls).
    std::filesystem::path ca_file() const { return certs_ / "ca.pem"; }
    // One entry per request received so far, in arrival order.
    std::vector<nlohmann::json> requests() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path certs_;
    std::string base_url_;
    long long pid_ = 0;
};

// The folder of the test CA that every TLS server without Options::own_ca presents, made by the
// first server that needs it and kept in the build tree. On Windows, the test "core_services_test_ca"
// puts it into the Wine prefix's machine Root store; the HTTPS tests require that fixture.
std::filesystem::path test_ca_folder();

// Makes the test CA trusted for the scope: libcurl is pointed at it; WinHTTP trusts the system
// store, which already holds it, so there is nothing to do there.
class TrustTestCa {
public:
    TrustTestCa();

private:
    std::optional<ScopedEnv> bundle_;
};

} // namespace kestrova::test
