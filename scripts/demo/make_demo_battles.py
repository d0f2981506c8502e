#!/usr/bin/env python3
"""Builds the two sample battles of `make demo` and the statistics service's answers for them:
scripts/demo/battle_1.wotreplay, battle_2.wotreplay and answers.json. Run it again after a change;
the recordings are made as the test fixtures are (real pickle and protoc --encode).

The newcomer plays both battles on one account, each battle has an arena number of its own (one row
each in the battle history), and two players of the first battle meet the newcomer again in the
second, so that the second battle shows the met-before mark. answers.json also says how the
newcomer's own counts grow with each battle played (demo_service.py answers with them), which gives
the session line.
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
    ["Newcomer", "Iron_Wolf", "Sparrow_9", "Hammer", "Ember", "Lynx", "Old_Oak",
     "Red_Baron", "Pebble", "Granite_5", "Wisp", "Badger", "Cobalt", "Thorn"],
]
AUTHOR = 1001
# the players of battle 1 who are in battle 2 too: an ally again, and an enemy again
MET_AGAIN = {1: 1002, 7: 1008}
# each battle's own number, as the game gives it in the first create packet
ARENAS = {1: 4200000000001, 2: 4200000000002}
# what each battle adds to the newcomer's counts: a win, then a loss
GROWTH = [{"battles": 1, "wins": 1, "losses": 0, "damage_dealt": 2400},
          {"battles": 1, "wins": 0, "losses": 1, "damage_dealt": 1100}]


def tier_tanks(tier):
    with open(os.path.join(ROOT, "data", "tanks_wargaming.json"), encoding="utf-8") as f:
        tanks = json.load(f)
    return sorted(int(i) for i, t in tanks.items() if t["level"] == tier)


def battle(number, tier, rng):
    accounts = [number * 1000 + i for i in range(1, 15)]
    if number > 1:
        accounts = [AUTHOR if i == 0 else MET_AGAIN.get(i, a) for i, a in enumerate(accounts)]
    tanks = rng.sample(tier_tanks(tier), len(accounts))
    platoon = {accounts[1]: 7, accounts[2]: 7, accounts[9]: 8, accounts[10]: 8}
    players = [mef.player(a, nick, 1 if i < 7 else 2, serialized_veh_data=mef.tank(t),
                          prebattle_id=platoon.get(a, 0))
               for i, (a, nick, t) in enumerate(zip(accounts, NICKS[number - 1], tanks))]
    record = mef.base_record(accounts, {a: (1 if i < 7 else 2) for i, a in enumerate(accounts)})
    record["battleLevel"] = tier
    data = mf.recording([mf.create_packet("Newcomer", record, value64=ARENAS[number]),
                         mf.method_packet(47, players)])
    answers = {}
    for a in accounts:
        battles = rng.randrange(300, 30000)
        wins = battles * rng.randrange(42, 68) // 100
        answers[str(a)] = {"statistics": {"all": {
            "battles": battles, "wins": wins, "losses": battles - wins - battles // 100,
            "damage_dealt": battles * rng.randrange(600, 2600)}}}
    # the figures in each player's tank, from a generator of their own so that the battles stay as
    # they were made before the tank columns had answers
    tank_rng = random.Random(20261221 + number)
    tank_figures = {}
    for a, t in zip(accounts, tanks):
        battles = tank_rng.randrange(3, 900)
        tank_figures[str(a)] = [garage_tank(t, battles, battles * tank_rng.randrange(38, 72) // 100,
                                            battles * tank_rng.randrange(500, 2900), tank_rng)]
    return data, answers, tank_figures


def garage_tank(tank_id, battles, wins, damage, rng):
    return {"tank_id": tank_id, "all": {
        "battles": battles, "wins": wins, "damage_dealt": damage,
        "frags": battles * rng.randrange(50, 130) // 100, "spotted": battles * rng.randrange(60, 160) // 100,
        "dropped_capture_points": battles * rng.randrange(20, 120) // 100}}


def shared_garage(account, rng):
    """The tanks every demo player also owns, so that the first battle's garages already give each
    of them expected values and the second battle's players a rating."""
    out = []
    for t in tier_tanks(8)[:12] + tier_tanks(7)[:12]:
        battles = rng.randrange(20, 400)
        skill = rng.uniform(0.7, 1.4)
        out.append(garage_tank(t, battles, int(battles * min(0.7, 0.49 * skill)),
                               int(battles * 1500 * skill), rng))
    return out


def main():
    rng = random.Random(20261221)  # the same files on every run
    answers = {}
    tanks = {}
    for number, tier in ((1, 8), (2, 7)):
        data, accounts, tank_figures = battle(number, tier, rng)
        with open(os.path.join(HERE, f"battle_{number}.wotreplay"), "wb") as f:
            f.write(data)
        # a player met again keeps the figures of the first battle
        for account, answer in accounts.items():
            answers.setdefault(account, answer)
        # a player met again drove another tank: the garage holds both
        for account, figures in tank_figures.items():
            tanks.setdefault(account, []).extend(figures)
    garage_rng = random.Random(20270104)
    for account in sorted(tanks):
        tanks[account].extend(t for t in shared_garage(account, garage_rng)
                              if t["tank_id"] not in {o["tank_id"] for o in tanks[account]})
    paths = {"/wotb/account/info/": [{"accounts": answers}], "/wotb/tanks/stats/": [{"tanks": tanks}]}
    with open(os.path.join(HERE, "answers.json"), "w", encoding="utf-8") as f:
        json.dump({"paths": paths, "author_growth": {"account": str(AUTHOR), "after_each_battle": GROWTH}},
                  f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
