#!/usr/bin/env python3
"""Builds the two sample battles of `make demo` and the statistics service's answers for them:
scripts/demo/battle_1.wotreplay, battle_2.wotreplay and answers.json. Run it again after a change;
the recordings are made as the test fixtures are (real pickle and protoc --encode).
"""

import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import make_export_fixtures as mef  # noqa: E402
import make_fixtures as mf  # noqa: E402

NICKS = [
    ["Newcomer", "Iron_Wolf", "Quiet_Storm", "Brick", "Falcon_77", "Marsh", "Tin_Can",
     "Red_Baron", "Night_Owl", "Gravel", "Steel_Rain", "Otter", "Blue_Moon", "Copper"],
    ["Newcomer", "Rook", "Sparrow_9", "Hammer", "Ember", "Lynx", "Old_Oak",
     "Vortex", "Pebble", "Granite_5", "Wisp", "Badger", "Cobalt", "Thorn"],
]


def tier_tanks(tier):
    with open(os.path.join(ROOT, "data", "tanks_wargaming.json"), encoding="utf-8") as f:
        tanks = json.load(f)
    return sorted(int(i) for i, t in tanks.items() if t["level"] == tier)


def battle(number, tier, rng):
    accounts = [number * 1000 + i for i in range(1, 15)]
    tanks = rng.sample(tier_tanks(tier), len(accounts))
    platoon = {accounts[1]: 7, accounts[2]: 7, accounts[9]: 8, accounts[10]: 8}
    players = [mef.player(a, nick, 1 if i < 7 else 2, serialized_veh_data=mef.tank(t),
                          prebattle_id=platoon.get(a, 0))
               for i, (a, nick, t) in enumerate(zip(accounts, NICKS[number - 1], tanks))]
    record = mef.base_record(accounts, {a: (1 if i < 7 else 2) for i, a in enumerate(accounts)})
    record["battleLevel"] = tier
    data = mf.recording([mf.create_packet("Newcomer", record), mf.method_packet(47, players)])
    answers = {}
    for a in accounts:
        battles = rng.randrange(300, 30000)
        answers[str(a)] = {"statistics": {"all": {
            "battles": battles, "wins": battles * rng.randrange(42, 68) // 100,
            "damage_dealt": battles * rng.randrange(600, 2600)}}}
    return data, answers


def main():
    rng = random.Random(20261221)  # the same files on every run
    answers = {}
    for number, tier in ((1, 8), (2, 7)):
        data, accounts = battle(number, tier, rng)
        with open(os.path.join(HERE, f"battle_{number}.wotreplay"), "wb") as f:
            f.write(data)
        answers.update(accounts)
    with open(os.path.join(HERE, "answers.json"), "w", encoding="utf-8") as f:
        json.dump({"paths": {"/wotb/account/info/": [{"accounts": answers}]}}, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
