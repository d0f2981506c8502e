/*
 * Serves fixed HTTP bodies from a background thread on a loopback socket. The constructor binds,
 * listens and learns its port before the thread starts, so base_url() is usable as soon as the
 * object exists. The thread takes one connection at a time: it reads the request head, records the
 * target, sends the response and closes. The request list is shared with the test's thread under
 * the mutex, and an atomic flag ends the loop.
 */
#include "local_http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <stdexcept>

namespace kestrova::test {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
void close_socket(Socket s) {
    closesocket(s);
}
struct WinsockSession {
    WinsockSession() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockSession() { WSACleanup(); }
};
#else
using Socket = int;
void close_socket(Socket s) {
    close(s);
}
#endif

// The class keeps sockets as std::intptr_t so that its header needs no platform socket headers;
// this turns them back.
Socket to_socket(std::intptr_t s) {
    return static_cast<Socket>(s);
}

} // namespace

LocalHttpServer::LocalHttpServer(std::map<std::string, std::string> bodies) : bodies_(std::move(bodies)) {
#ifdef _WIN32
    // Being a function-local static, the session starts with the first server and lasts until the
    // process exits, so later servers share it.
    static WinsockSession session;
#endif
    const Socket s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below writes the chosen one back into
    // the address.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close_socket(s);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    listener_ = static_cast<std::intptr_t>(s);
    port_ = ntohs(address.sin_port);
    // Started last, because serve() reads listener_ on the new thread.
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The order matters: the flag ends the loop, the join waits out a request in progress, and
    // only then is the listener closed.
    stop_ = true;
    thread_.join();
    close_socket(to_socket(listener_));
}

std::string LocalHttpServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::serve() {
    const Socket listener = to_socket(listener_);
    while (!stop_) {
        // a short wait, so that the destructor's stop flag is seen without closing under accept
        fd_set ready;
        // select overwrites the set, and on Linux the timeout too, so both are built anew each
        // round.
        FD_ZERO(&ready);
        FD_SET(listener, &ready);
        timeval wait{0, 20000};
        if (select(static_cast<int>(listener + 1), &ready, nullptr, nullptr, &wait) <= 0) {
            continue;
        }
        const Socket client = accept(listener, nullptr, nullptr);
        if (client == static_cast<Socket>(-1)) {
            continue;
        }
        answer(static_cast<std::intptr_t>(client));
        close_socket(client);
    }
}

void LocalHttpServer::answer(std::intptr_t client_handle) {
    const Socket client = to_socket(client_handle);
    std::string request;
    char buffer[4096];
    // The head may arrive in pieces. A client that closes before the blank line gets no response
    // and is not recorded.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const auto n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /path?query HTTP/1.1"
    const auto first_space = request.find(' ');
    const auto second_space = request.find(' ', first_space + 1);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so this takes 6 characters from 4:
    // "/a?b=1".
    const std::string target = request.substr(first_space + 1, second_space - first_space - 1);
    {
        // Recorded before the response goes out, so a test that has its reply already finds the
        // request in requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(target);
    }
    // Without a '?' find gives npos, and substr keeps the whole target.
    const auto found = bodies_.find(target.substr(0, target.find('?')));
    const std::string status = found == bodies_.end() ? "404 Not Found" : "200 OK";
    const std::string body = found == bodies_.end() ? std::string("not here") : found->second;
    const std::string response =
        "HTTP/1.1 " + status +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    // send may take only part of the data, so the rest is offered again from where it stopped.
    while (sent < response.size()) {
        const auto n = send(client, response.data() + sent, static_cast<int>(response.size() - sent), 0);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace kestrova::test
