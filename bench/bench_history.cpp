// The met-before lookup of a 14-player roster on a history of 10,000 battles, beside the same lookup
// on a history of 100 battles: the ratio shows what a long history costs. Also the whole write of one
// battle (its rows and the lookup, one transaction) on the large history. Measured in one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "history/battle_history.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova::core;
using Clock = std::chrono::steady_clock;

// 14 players drawn from a pool the size of a busy server's regulars, so that players recur
std::vector<PlayerRecord> battle_roster(std::mt19937& random) {
    // The draw starts at 2 because account 1 is kept for the author in slot 0, so the author is in
    // every roster while the other thirteen recur only by chance.
    std::uniform_int_distribution<std::uint32_t> account(2, 60000);
    std::vector<PlayerRecord> records(14);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].account_id = i == 0 ? 1 : account(random);
        records[i].team_number = i < 7 ? 1 : 2;
        records[i].battles = 5000;
        records[i].win_rate = 51.5f;
        records[i].avg_damage = 1400.0f;
        records[i].nickname = "Player_" + std::to_string(records[i].account_id);
    }
    records[0].is_author = true;
    return records;
}

// Starts from an empty file and writes battles numbered 0 to battles - 1. A failed open or write
// ends the process, so a caller always gets the full count. The generator is taken by reference:
// each fill moves it on, and reordering the calls changes the rosters drawn later.
BattleHistory filled(const fs::path& path, int battles, std::mt19937& random) {
    fs::remove(path);
    auto history = BattleHistory::open(path);
    if (!history) {
        std::printf("FAILED: %s\n", history.error().message.c_str());
        std::exit(1);
    }
    for (int b = 0; b < battles; ++b) {
        auto records = battle_roster(random);
        // The entry holds a pointer to the records, so they must outlive it. The number in the
        // arena text keeps the battles distinct, as their timestamps are all the same.
        const BattleEntry entry{"wg/eu/arena:" + std::to_string(b), "2026-01-01T00:00:00Z",
                                Publisher::Wargaming, "eu", &records};
        if (!history->record_battle(entry, records)) {
            std::printf("FAILED: battle %d was not written\n", b);
            std::exit(1);
        }
    }
    // The explicit move is needed because the value returned is only a part of the local, which is
    // not moved implicitly.
    return std::move(*history);
}

// Median of `rounds` timings of `work`, in microseconds.
template <class Work>
double median_us(int rounds, Work work) {
    // Needs at least one round, since the middle element is read unconditionally. An even count
    // takes the upper middle: 200 rounds give index 100, the 101st smallest.
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

double lookup_us(BattleHistory& history, std::mt19937& random) {
    // The rosters are drawn before the clock runs, so that the timings hold the lookup and not the
    // random draws.
    std::vector<std::vector<std::uint32_t>> rosters;
    for (int i = 0; i < 200; ++i) {
        std::vector<std::uint32_t> ids;
        for (const auto& r : battle_roster(random)) {
            ids.push_back(r.account_id);
        }
        rosters.push_back(std::move(ids));
    }
    // With 200 rounds over 200 rosters, each roster is looked up once.
    std::size_t next = 0;
    std::size_t met = 0;
    const double us = median_us(200, [&] {
        const auto counts = history.met_before(rosters[next++ % rosters.size()], Publisher::Wargaming);
        met += counts ? counts->size() : 0;
    });
    std::printf("  (%zu players met before over the 200 lookups)\n", met);
    return us;
}

} // namespace

int main() {
    const fs::path folder =
        fs::temp_directory_path() / ("kestrova-bench-history-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The fixed seed makes every run draw the same rosters, as long as the order of the calls
    // below stays.
    std::mt19937 random(29);
    const auto started = Clock::now();
    BattleHistory large = filled(folder / "large.sqlite", 10000, random);
    const double fill_s = std::chrono::duration<double>(Clock::now() - started).count();
    BattleHistory small = filled(folder / "small.sqlite", 100, random);
    std::printf("battle history: 10,000 battles of 14 players written in %.2f s (%.0f us a battle)\n", fill_s,
                fill_s * 1e6 / 10000);
    const double small_us = lookup_us(small, random);
    const double large_us = lookup_us(large, random);
    std::printf("met-before lookup, 14-player roster, 100 battles:    %8.1f us (median of 200)\n", small_us);
    std::printf("met-before lookup, 14-player roster, 10,000 battles: %8.1f us (median of 200)\n", large_us);
    std::printf("10,000 battles / 100 battles: %.2fx\n", large_us / small_us);
    // The fill used 0 to 9999, so numbering from 10000 makes each timed write a new battle.
    int b = 10000;
    const double write_us = median_us(50, [&] {
        auto records = battle_roster(random);
        const BattleEntry entry{"wg/eu/arena:" + std::to_string(b++), "2026-01-01T00:00:00Z",
                                Publisher::Wargaming, "eu", &records};
        static_cast<void>(large.record_battle(entry, records));
    });
    std::printf("one battle recorded with its lookup on 10,000 battles: %.1f us (median of 50)\n", write_us);
    // With an error code, a failed removal does not throw and the exit status stays 0.
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
