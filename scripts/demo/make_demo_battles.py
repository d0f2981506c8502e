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
    # the figures in each player's tank, from a generator of their own so that the battles stay as
    # they were made before the tank columns had answers
    tank_rng = random.Random(20261221 + number)
    tank_figures = {}
    for a in accounts:
        battles = tank_rng.randrange(3, 900)
        tank_figures[str(a)] = {"battles": battles, "wins": battles * tank_rng.randrange(38, 72) // 100,
                                "damage_dealt": battles * tank_rng.randrange(500, 2900)}
    return data, answers, tank_figures


def main():
    rng = random.Random(20261221)  # the same files on every run
    answers = {}
    tanks = {}
    for number, tier in ((1, 8), (2, 7)):
        data, accounts, tank_figures = battle(number, tier, rng)
        with open(os.path.join(HERE, f"battle_{number}.wotreplay"), "wb") as f:
            f.write(data)
        answers.update(accounts)
        tanks.update(tank_figures)
    paths = {"/wotb/account/info/": [{"accounts": answers}], "/wotb/tanks/stats/": [{"tanks": tanks}]}
    with open(os.path.join(HERE, "answers.json"), "w", encoding="utf-8") as f:
        json.dump({"paths": paths}, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
