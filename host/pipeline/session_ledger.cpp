#include "pipeline/session_ledger.h"

#include <algorithm>

namespace kestrova::pipeline {

void SessionLedger::add(std::int64_t battle_id, const std::optional<CareerCounts>& at_start) {
    if (holds(battle_id)) {
        return;
    }
    if (!groups_.empty() && at_start && groups_.back().begun_at == at_start->battles) {
        groups_.back().battle_ids.push_back(battle_id);
        return;
    }
    // battles waiting, and those the counts seen so far hold, are counted before this one, whatever
    // its start (a late export's counts may be older still)
    std::optional<std::uint64_t> counted_after;
    if (!groups_.empty()) {
        counted_after = groups_.back().end();
    } else if (!seen_.empty()) {
        counted_after = seen_.rbegin()->first;
    }
    if (!at_start && !counted_after) {
        return; // nothing to place the session's first battle by
    }
    const std::uint64_t start = std::max(at_start ? at_start->battles : 0, counted_after.value_or(0));
    groups_.push_back(
        {at_start ? std::optional<std::uint64_t>(at_start->battles) : std::nullopt, start, {battle_id}});
}

void SessionLedger::forget(std::int64_t battle_id) {
    for (auto group = groups_.begin(); group != groups_.end(); ++group) {
        if (std::erase(group->battle_ids, battle_id) > 0) {
            if (group->battle_ids.empty()) {
                groups_.erase(group);
            }
            return;
        }
    }
}

bool SessionLedger::holds(std::int64_t battle_id) const {
    return std::ranges::any_of(groups_, [&](const Group& group) {
        return std::ranges::find(group.battle_ids, battle_id) != group.battle_ids.end();
    });
}

bool SessionLedger::counted(std::int64_t battle_id) const {
    for (const Group& group : groups_) {
        const auto place = std::ranges::find(group.battle_ids, battle_id);
        if (place != group.battle_ids.end()) {
            const auto value = group.start + static_cast<std::uint64_t>(place - group.battle_ids.begin()) + 1;
            return !seen_.empty() && seen_.rbegin()->first >= value;
        }
    }
    return false;
}

std::vector<SettledBattles> SessionLedger::observe(const CareerCounts& counts) {
    seen_.try_emplace(counts.battles, counts);
    std::vector<SettledBattles> settled;
    while (!groups_.empty()) {
        const Group& first = groups_.front();
        // the counts seen once the first group was counted; values inside a group tell nothing
        const auto after = seen_.lower_bound(first.end());
        if (after == seen_.end()) {
            break;
        }
        // the groups that lie exactly between the counts seen at the first group's start and
        // `after`: one span of battles, told by the two counts together
        std::size_t spanned = 0;
        SettledBattles span{{}, std::nullopt, after->second};
        if (const auto before = seen_.find(first.start); before != seen_.end()) {
            std::uint64_t reach = first.start;
            for (const Group& group : groups_) {
                if (group.start != reach || group.end() > after->first) {
                    break;
                }
                reach = group.end();
                ++spanned;
                span.battle_ids.insert(span.battle_ids.end(), group.battle_ids.begin(),
                                       group.battle_ids.end());
                if (reach == after->first) {
                    break;
                }
            }
            if (reach == after->first) {
                span.before = before->second;
            }
        }
        if (!span.before) {
            // the counts passed the first group's values without showing where they began or ended
            span.battle_ids = first.battle_ids;
            spanned = 1;
        }
        settled.push_back(std::move(span));
        groups_.erase(groups_.begin(), groups_.begin() + static_cast<std::ptrdiff_t>(spanned));
    }
    // keep the counts the battles still waiting may be told from
    const std::uint64_t oldest_needed = groups_.empty() ? seen_.rbegin()->first : groups_.front().start;
    auto keep = seen_.upper_bound(oldest_needed);
    if (keep != seen_.begin()) {
        --keep;
    }
    seen_.erase(seen_.begin(), keep);
    return settled;
}

} // namespace kestrova::pipeline
