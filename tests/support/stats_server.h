#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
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
        bool tls = false;
    };

    StatsServer(const TempFolder& dir, const nlohmann::json& script);
    StatsServer(const TempFolder& dir, const nlohmann::json& script, Options options);
    StatsServer(const StatsServer&) = delete;
    StatsServer& operator=(const StatsServer&) = delete;
    ~StatsServer();

    // "http://127.0.0.1:PORT" (https with Options::tls)
    const std::string& base_url() const { return base_url_; }
    // The throw-away CA that signed the server's certificate (Options::tls).
    std::filesystem::path ca_file() const { return folder_ / "certs" / "ca.pem"; }
    // One entry per request received so far, in arrival order.
    std::vector<nlohmann::json> requests() const;

private:
    std::filesystem::path folder_;
    std::string base_url_;
    long long pid_ = 0;
};

} // namespace kestrova::test
