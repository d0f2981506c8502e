/*
 * Runs the statistics server as a child process and exchanges data with it through files in one
 * folder. The constructor writes the script, starts the child and polls for the port file, from
 * which it builds the base URL; requests() later parses the child's request log. The helpers
 * spawn, still_running and stop exist once per platform: one set tracks the child by process id
 * and signals it, the Windows set has no process to track and stops it with a file. The TempFolder
 * passed in must outlive the server, which keeps only paths into it.
 */
#include "stats_server.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kestrova::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Long enough for the slowest test (ten timeouts would not fit, none of the tests does that), short
// enough that a server orphaned by a crashed test goes away on its own.
constexpr const char* idle_exit_seconds = "60";

// The first entry is the program itself. Paths go through unix_path because the child is a Linux
// program even when the test is a Windows one.
std::vector<std::string> server_arguments(const fs::path& folder, const std::optional<fs::path>& certs) {
    std::vector<std::string> args = {
        KESTROVA_TEST_PYTHON,
        KESTROVA_STATS_SERVER,
        "serve",
        "--script",
        unix_path(folder / "script.json"),
        "--port-file",
        unix_path(folder / "port"),
        "--requests",
        unix_path(folder / "requests.jsonl"),
        "--output",
        unix_path(folder / "server.log"),
        "--idle-exit",
        idle_exit_seconds,
        "--quit-file",
        unix_path(folder / "quit"),
    };
    if (certs) {
        args.push_back("--tls-dir");
        args.push_back(unix_path(*certs));
    }
    return args;
}

#ifdef _WIN32

long long spawn(const std::vector<std::string>& args) {
    std::wstring command_line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (i == 0) {
            arg = "Z:" + arg; // Wine runs a Unix program given by its DOS path
        }
        // Quotes keep a path with spaces as one argument. Characters are widened one by one and
        // nothing is escaped, so arguments must be ASCII without double quotes.
        command_line += (i ? L" \"" : L"\"") + std::wstring(arg.begin(), arg.end()) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        throw std::runtime_error("cannot start the test server, error " + std::to_string(GetLastError()));
    }
    // Wine hands out no handles for a Unix child; the server is stopped through /__quit instead
    if (process.hProcess != nullptr) {
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // A placeholder for the process id, which still_running and stop ignore on this platform.
    return 0;
}

// The child cannot be watched here, so a failed start shows only when the constructor's deadline
// passes.
bool still_running(long long) {
    return true;
}

// A file rather than GET /__quit: a client may not trust the server's certificate.
void stop(long long, const fs::path& folder) {
    std::ofstream(folder / "quit").put('\n');
}

#else

long long spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // posix_spawn finds the end of the arguments by this null. The other pointers refer to strings
    // in args, which must stay unchanged until the call returns.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error(std::string("cannot start the test server ") + argv[0]);
    }
    return pid;
}

bool still_running(long long pid) {
    int status = 0;
    // With WNOHANG, 0 means the child is still running. A child that has ended is reaped here, and
    // any later call gives false too.
    return waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == 0;
}

void stop(long long pid, const fs::path&) {
    kill(static_cast<pid_t>(pid), SIGTERM);
    int status = 0;
    // Waiting reaps the child and makes sure it no longer uses the folder when the test removes
    // it.
    waitpid(static_cast<pid_t>(pid), &status, 0);
}

#endif

} // namespace

StatsServer::StatsServer(const TempFolder& dir, const nlohmann::json& script)
    : StatsServer(dir, script, Options{}) {}

StatsServer::StatsServer(const TempFolder& dir, const nlohmann::json& script, Options options)
    : folder_(dir / "server"), certs_(options.own_ca ? folder_ / "certs" : test_ca_folder()) {
    fs::create_directories(folder_);
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the child starts.
    std::ofstream(folder_ / "script.json") << script.dump(2);
    // own_ca implies TLS, even if the tls option is left false.
    const bool tls = options.tls || options.own_ca;
    pid_ = spawn(server_arguments(folder_, tls ? std::optional(certs_) : std::nullopt));
    const auto port_file = folder_ / "port";
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The port file is the sign that the server is up. The wait ends early if the child is seen to
    // have exited, otherwise after 30 seconds, and the error carries the server's log.
    while (!fs::exists(port_file)) {
        if (!still_running(pid_) || std::chrono::steady_clock::now() > deadline) {
            const auto log = folder_ / "server.log";
            throw std::runtime_error("the test server did not start: " +
                                     (fs::exists(log) ? read_file(log) : ""));
        }
        std::this_thread::sleep_for(20ms);
    }
    base_url_ = (tls ? "https://localhost:" : "http://127.0.0.1:") + read_file(port_file);
}

StatsServer::~StatsServer() {
    stop(pid_, folder_);
}

std::vector<nlohmann::json> StatsServer::requests() const {
    std::vector<nlohmann::json> entries;
    const auto file = folder_ / "requests.jsonl";
    // No file yet counts as no requests.
    if (!fs::exists(file)) {
        return entries;
    }
    for (const auto& line : read_lines(file)) {
        entries.push_back(nlohmann::json::parse(line));
    }
    return entries;
}

fs::path test_ca_folder() {
#ifdef _WIN32
    return fs::path("Z:" KESTROVA_TEST_CA_DIR);
#else
    return fs::path(KESTROVA_TEST_CA_DIR);
#endif
}

TrustTestCa::TrustTestCa() {
#ifndef _WIN32
    // The optional lets the variable be set on this platform only; on Windows it stays empty.
    bundle_.emplace("CURL_CA_BUNDLE", unix_path(test_ca_folder() / "ca.pem"));
#endif
}

} // namespace kestrova::test
