// Peak memory of reading one large account info answer (54 MB, under the 64 MiB cap), as a ratio to
// its size: the streaming reader the export uses, and for comparison a document of the whole answer.
// Each read runs in a child process of its own; an empty read in the same kind of child gives the
// baseline that is subtracted.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "stats/stats_response.h"

namespace {

// 100 accounts, each with the career figures the export reads and a long history it does not, the
// shape in which an answer grows large.
std::string large_answer(std::size_t target_size) {
    std::string history;
    for (std::size_t i = 0; history.size() < target_size / 100; ++i) {
        history.append(i == 0 ? "" : ",").append(R"({"battle":)").append(std::to_string(i));
        history.append(R"(,"damage":1234,"won":true})");
    }
    std::string out = R"({"status":"ok","meta":{"count":100},"data":{)";
    for (int id = 1; id <= 100; ++id) {
        out.append(id == 1 ? "\"" : ",\"").append(std::to_string(id)).append(R"(":{"nickname":"Player_)");
        out.append(std::to_string(id)).append(R"(","statistics":{"all":{"battles":1000,"wins":520,)");
        out.append(R"("damage_dealt":1500000},"history":[)").append(history).append("]}}");
    }
    return out.append("}}");
}

template <class Read>
double peak_of(Read read) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(read() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("FAILED: a read failed\n");
        std::exit(1);
    }
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

} // namespace

int main() {
    const std::string body = large_answer(54u << 20);
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 1; id <= 100; ++id) {
        ids.push_back(id);
    }
    const auto size = static_cast<double>(body.size());
    // the body itself is in every child already, so the baseline holds it
    const double baseline = peak_of([] { return true; });
    const double streamed = peak_of([&] {
        std::vector<kestrova::core::PlayerRecord> records(100);
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].account_id = ids[i];
        }
        const auto answer = kestrova::core::parse_statistics_body(body, ids);
        if (!answer) {
            return false;
        }
        kestrova::core::apply_statistics_document(
            *answer, records, kestrova::core::statistics_service(kestrova::core::Publisher::Wargaming));
        return records[99].battles == 1000u;
    });
    const double document =
        peak_of([&] { return !nlohmann::json::parse(body, nullptr, false).is_discarded(); });
    std::printf("answer: %.1f MB, 100 accounts\n", size / (1 << 20));
    std::printf("streaming read   peak %7.1f MB above the body: %.2f x its size\n",
                (streamed - baseline) / (1 << 20), (streamed - baseline) / size);
    std::printf("whole document   peak %7.1f MB above the body: %.2f x its size\n",
                (document - baseline) / (1 << 20), (document - baseline) / size);
    std::printf("document/streaming = %.1f\n", (document - baseline) / std::max(streamed - baseline, 1.0));
    return 0;
}
