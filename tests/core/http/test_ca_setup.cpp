// Puts the test CA into the Wine prefix's machine Root store, the store WinHTTP trusts, after showing
// that WinHTTP refuses a server of that CA while the store lacks it. ctest runs it before the HTTPS
// tests (fixture "test_ca"). Running it again changes nothing: earlier copies of the test CA go first.
//
//   test_ca_setup            the setup
//   test_ca_setup probe URL  one GET: exit 0 for status 200, 2 for a refused certificate, 1 otherwise
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <wincrypt.h>

#include "http/http_client.h"
#include "stats_server.h"
#include "test_env.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr wchar_t test_ca_subject[] = L"Kestrova test CA";

enum ProbeResult : int { accepted = 0, failed = 1, refused = 2 };

struct StoreCloser {
    void operator()(HCERTSTORE store) const noexcept { CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

Store open_machine_root() {
    return Store(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root"));
}

int probe(const std::string& url) {
    auto client = kestrova::core::HttpClient::create("kestrova-test-ca-probe", 10s);
    if (!client) {
        std::printf("probe: no HTTP client\n");
        return failed;
    }
    const auto response = client->get(url);
    if (response) {
        std::printf("probe: status %d\n", response->status);
        return response->status == 200 ? accepted : failed;
    }
    std::printf("probe: %s\n", response.error().reason.c_str());
    // ERROR_WINHTTP_SECURE_FAILURE, ERROR_WINHTTP_SECURE_CHANNEL_ERROR
    const auto& reason = response.error().reason;
    return reason.ends_with(" 12175") || reason.ends_with(" 12157") ? refused : failed;
}

// In a process of its own: a process may keep the Root store it read first.
int probe_in_new_process(const std::string& url) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command_line =
        L"\"" + std::wstring(self) + L"\" probe " + std::wstring(url.begin(), url.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("CreateProcessW failed, error %lu\n", GetLastError());
        return failed;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = failed;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// A system store may keep changes in memory until it is closed; other processes read the registry.
bool commit(HCERTSTORE store) {
    if (!CertControlStore(store, 0, CERT_STORE_CTRL_COMMIT, nullptr)) {
        std::printf("CertControlStore (commit) failed, error %lu\n", GetLastError());
        return false;
    }
    return true;
}

bool remove_test_cas(HCERTSTORE store) {
    int removed = 0;
    // the deletion frees the context, so every search starts again from the top
    while (PCCERT_CONTEXT found = CertFindCertificateInStore(
               store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W, test_ca_subject, nullptr)) {
        if (!CertDeleteCertificateFromStore(found)) {
            std::printf("CertDeleteCertificateFromStore failed, error %lu\n", GetLastError());
            return false;
        }
        ++removed;
    }
    std::printf("removed %d earlier copies of the test CA\n", removed);
    return commit(store);
}

bool add_test_ca(HCERTSTORE store, const std::string& der) {
    if (!CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                          static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                          nullptr)) {
        std::printf("CertAddEncodedCertificateToStore failed, error %lu\n", GetLastError());
        return false;
    }
    return commit(store);
}

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

int setup() {
    // the CA's key lies in the build folder: trusting it is for a private Wine prefix only
    if (!running_under_wine()) {
        std::printf("FAILED: not under Wine; a test CA is not added to this machine's Root store\n");
        return 1;
    }
    const kestrova::test::TempFolder dir("test-ca-setup");
    // the first TLS server makes the test CA
    const kestrova::test::StatsServer server(dir, json{{"paths", {{"/ok", {{{"raw", "trusted"}}}}}}},
                                             {.tls = true});
    const std::string url = server.base_url() + "/ok";
    const std::string der = kestrova::test::read_file(server.ca_file().replace_filename("ca.der"));

    const Store store = open_machine_root();
    if (!store) {
        std::printf("CertOpenStore (LocalMachine Root) failed, error %lu\n", GetLastError());
        return 1;
    }
    if (!remove_test_cas(store.get())) {
        return 1;
    }
    if (const int before = probe_in_new_process(url); before != refused) {
        std::printf("FAILED: without the test CA in the Root store WinHTTP must refuse %s (probe gave %d)\n",
                    url.c_str(), before);
        return 1;
    }
    if (!add_test_ca(store.get(), der)) {
        return 1;
    }
    if (const int after = probe_in_new_process(url); after != accepted) {
        std::printf("FAILED: with the test CA in the Root store WinHTTP must accept %s (probe gave %d)\n",
                    url.c_str(), after);
        return 1;
    }
    std::printf(
        "the test CA is in the prefix's machine Root store; WinHTTP refused %s before and accepts it now\n",
        url.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "probe") {
        return probe(argv[2]);
    }
    return argc == 1 ? setup() : 1;
}
