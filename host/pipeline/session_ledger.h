#pragma once

// Which battles of a session the author's career counts can tell apart. The service counts the
// author's battles in the order they were played, so each battle waiting for its outcome owns the
// next value of the battles count after the one before it; two battles that began at the same counts
// (the second started before the service had counted the first) own their values together and are
// told only as a pair. Pure data: the tracker feeds it what it sees and settles what it hands back.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kestrova::pipeline {

struct CareerCounts {
    std::uint64_t battles = 0;
    std::uint64_t wins = 0;
    std::uint64_t losses = 0;
    std::uint64_t damage_dealt = 0;
};

// Battles that the counts seen so far leave between `before` and `after`: their outcome is told
// from the two (one outcome for all of them, when they all ended alike). Without `before` nothing
// can tell them apart any more.
struct SettledBattles {
    std::vector<std::int64_t> battle_ids;
    std::optional<CareerCounts> before;
    CareerCounts after;
};

class SessionLedger {
public:
    // A captured battle of the session, with the author's counts at its start when its export had
    // them. A battle already held keeps its place; one without counts is placed after the others,
    // or not at all when no counts of the session were seen yet.
    void add(std::int64_t battle_id, const std::optional<CareerCounts>& at_start);
    // A later capture of the same battle took its place.
    void forget(std::int64_t battle_id);
    // The author's counts seen now (an answer of the service, or a battle's start): the battles
    // they settle, oldest first. Settled battles leave the ledger.
    std::vector<SettledBattles> observe(const CareerCounts& counts);

    [[nodiscard]] bool holds(std::int64_t battle_id) const;
    // The counts seen have reached the battle's place: it was counted, though it may wait for the
    // battles it began with to be told apart.
    [[nodiscard]] bool counted(std::int64_t battle_id) const;
    [[nodiscard]] bool empty() const { return groups_.empty(); }

private:
    // Battles that own the battles values (start, start + ids.size()] together: more than one when
    // they began at the same counts.
    struct Group {
        std::optional<std::uint64_t> begun_at; // the battles count at their start, when known
        std::uint64_t start = 0;
        std::vector<std::int64_t> battle_ids;
        [[nodiscard]] std::uint64_t end() const { return start + battle_ids.size(); }
    };

    std::vector<Group> groups_;                  // oldest first
    std::map<std::uint64_t, CareerCounts> seen_; // by battles count
};

} // namespace kestrova::pipeline
