#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::test {

// A plain HTTP/1.1 server on 127.0.0.1 inside the test process, for tests that run as a single
// program (also under Wine). It answers GET requests from a table of path -> body (the query is
// ignored for the lookup), 404 for anything else, and remembers every request target it saw.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::map<std::string, std::string> bodies);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string base_url() const;
    std::vector<std::string> requests() const;

private:
    void serve();
    void answer(std::intptr_t client);

    std::map<std::string, std::string> bodies_;
    std::intptr_t listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace kestrova::test
