#!/usr/bin/env python3
"""The battle history and the win chance through kestrova-export, checked against the SQLite file
with Python's own sqlite3 module and an independent computation of the model.

usage: run_history_tests.py --exe KESTROVA_EXPORT [--emulator WINE_RUN] GROUP [unittest arguments]

GROUP: export (--history on recordings made here) or report (--history-report on generated
histories). With --emulator the Windows program runs under Wine.
"""

import json
import math
import os
import random
import re
import sqlite3
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "export"))
import export_harness as h  # noqa: E402

sys.path.insert(0, os.path.join(h.ROOT, "tests", "support"))
import make_export_fixtures as mef  # noqa: E402
import make_fixtures as mf  # noqa: E402
from history_layout import LAYOUT_1 as SCHEMA  # noqa: E402

INFO = "/wotb/account/info/"
TANKS = "/wotb/tanks/stats/"
AUTHOR = 1


def battle_recording(path, arena, accounts, author=AUTHOR):
    """A recording of `accounts` (the first half in team 1) with the arena number `arena`."""
    order = list(accounts)
    half = len(order) // 2
    players = [mef.player(a, "P%d" % a, 1 if i < half else 2, serialized_veh_data=mef.tank(513))
               for i, a in enumerate(order)]
    data = mf.recording([
        mf.create_packet("P%d" % author, mef.base_record(order), value64=arena),
        mf.method_packet(47, players),
    ])
    with open(path, "wb") as f:
        f.write(data)
    return path


def career(battles, wins, losses, damage):
    return {"statistics": {"all": {"battles": battles, "wins": wins, "losses": losses, "damage_dealt": damage}}}


def accounts_for(ids):
    return {str(a): career(1000 + a, 500 + a % 50, 480, 1200000 + a) for a in ids}


# the model, written again from its definition
def strength(battles, win_rate, tank_battles, tank_win_rate):
    if tank_battles is not None and tank_battles >= 50 and tank_win_rate is not None and win_rate is not None:
        w, n = 0.6 * tank_win_rate + 0.4 * win_rate, tank_battles
    elif battles and win_rate is not None:
        w, n = win_rate, battles
    else:
        return 50.0
    return 50 + (w - 50) * n / (n + 100)


def logit(p):
    return math.log(p / (1 - p))


def sigmoid(x):
    return 1 / (1 + math.exp(-x))


def scored_battles(db_path, publisher="wg"):
    """(L of the author's side, won) per battle with a win or a loss and both rosters."""
    db = sqlite3.connect(db_path)
    out = []
    for battle_id, outcome in db.execute("SELECT id, outcome FROM battles WHERE publisher = ? AND outcome IN "
                                         "('win', 'loss') ORDER BY id", (publisher,)):
        rows = db.execute("SELECT team_number, battles, win_rate, tank_battles, tank_win_rate, is_author FROM "
                          "battle_players WHERE battle_id = ?", (battle_id,)).fetchall()
        own = [r[0] for r in rows if r[5]]
        if not own or own[0] not in (1, 2):
            continue
        sides = {1: 0.0, 2: 0.0}
        counts = {1: 0, 2: 0}
        for team, battles, wr, tb, twr, _ in rows:
            if team in (1, 2):
                sides[team] += logit(strength(battles, wr, tb, twr) / 100)
                counts[team] += 1
        if counts[1] and counts[2]:
            other = 3 - own[0]
            out.append((sides[own[0]] - sides[other], outcome == "win"))
    db.close()
    return out


def mle_k(battles):
    def slope(k):
        return sum(((1.0 if y else 0.0) - sigmoid(k * l)) * l for l, y in battles)
    if slope(0.25) <= 0:
        return 0.25
    if slope(2) >= 0:
        return 2.0
    low, high = 0.25, 2.0
    for _ in range(100):
        mid = (low + high) / 2
        if slope(mid) > 0:
            low = mid
        else:
            high = mid
    return (low + high) / 2


class HistoryCase(unittest.TestCase):
    def setUp(self):
        self.ws = h.Workspace(self.id().rsplit(".", 1)[-1])
        self.history = self.ws.path("history.sqlite")

    def tearDown(self):
        self.ws.cleanup()

    def export(self, recording, ids, players_name="players.json", garages=None, extra=()):
        paths = h.tank_db_steps()
        paths[INFO] = [{"accounts": accounts_for(ids)}]
        args = [recording, self.ws.path(players_name), "--history", self.history, *extra]
        if garages is None:
            args.append("--career-only")
        else:
            paths[TANKS] = [{"accounts": garages}]
        with h.StatsServer(self.ws.folder, paths) as server:
            run = self.ws.run(args, server.url)
        self.assertEqual(run.code, 0, run.describe())
        with open(self.ws.path(players_name), "rb") as f:
            records = {r["account_id"]: r for r in json.loads(f.read().decode("utf-8"))}
        return run, records

    def query(self, sql, *params):
        db = sqlite3.connect(self.history)
        try:
            return db.execute(sql, params).fetchall()
        finally:
            db.close()


class export(HistoryCase):
    def test_battles_are_kept_once_each_and_players_met_before_are_counted(self):
        first = [AUTHOR, 11, 12, 13, 21, 22, 23, 24]
        second = [AUTHOR, 11, 14, 15, 21, 25, 26, 27]
        run1, records1 = self.export(battle_recording(self.ws.path("b1.wotreplay"), 1001, first), first)
        self.assertTrue(all("met_before" not in r for r in records1.values()))
        # F1 then the roster retry: the same arena, exported twice, is one battle
        self.export(battle_recording(self.ws.path("b1-retry.wotreplay"), 1001, first), first, "retry.json")
        run2, records2 = self.export(battle_recording(self.ws.path("b2.wotreplay"), 1002, second), second)
        self.assertEqual(records2[11]["met_before"], 1)   # with
        self.assertEqual(records2[21]["met_before"], 1)   # against
        self.assertNotIn("met_before", records2[14])
        self.assertNotIn("met_before", records2[AUTHOR])
        self.assertEqual(self.query("SELECT count(*) FROM battles"), [(2,)])
        self.assertEqual(self.query("SELECT count(*) FROM battle_players"), [(len(first) + len(second),)])
        self.assertEqual(self.query("SELECT publisher, region, author_account_id, outcome, author_battles, "
                                    "author_losses FROM battles ORDER BY id")[0],
                         ("wg", "eu", AUTHOR, None, 1001, 480))
        captured = self.query("SELECT captured_at FROM battles")[0][0]
        self.assertRegex(captured, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        # the roster table's column, and the win chance line after it
        lines = run2.stdout.splitlines()
        self.assertEqual(lines[0].split()[-3:], ["met", "before", "rating"])
        p11 = next(line for line in lines if line.split()[1] == "P11")
        self.assertEqual(p11.split()[-2:], ["1", "-"])
        self.assertRegex(lines[-1], r"^Win chance of team 1: \d+\.\d %$")
        self.assertEqual(self.query("PRAGMA journal_mode"), [("wal",)])

    def test_the_tank_pass_updates_the_battle_it_follows(self):
        ids = [AUTHOR, 11, 21, 22]
        garages = {str(a): [{"tank_id": 513, "all": {"battles": 60 + a, "wins": 40, "damage_dealt": 90000}}]
                   for a in ids}
        self.export(battle_recording(self.ws.path("b.wotreplay"), 5, ids), ids, garages=garages)
        self.assertEqual(self.query("SELECT account_id, tank_battles FROM battle_players ORDER BY account_id"),
                         [(a, 60 + a) for a in sorted(ids)])

    def test_a_damaged_history_is_set_aside_and_the_export_goes_on(self):
        with open(self.history, "wb") as f:
            f.write(b"this is not a database" * 400)
        ids = [AUTHOR, 11, 21]
        run, records = self.export(battle_recording(self.ws.path("b.wotreplay"), 9, ids), ids)
        self.assertTrue(os.path.exists(self.history + ".bad"))
        self.assertEqual(self.query("SELECT count(*) FROM battles"), [(1,)])
        notices = [line for line in run.stderr.splitlines() if "history.sqlite.bad" in line]
        self.assertEqual(len(notices), 1, run.stderr)
        self.assertIn(11, records)

    def test_a_battle_exported_again_keeps_its_figures_after_fifteen_minutes(self):
        ids = [AUTHOR, 11, 12, 21, 22]
        recording = battle_recording(self.ws.path("b.wotreplay"), 31, ids)
        self.export(recording, ids)
        # the roster retry a moment later sees fewer players: the battle's rows are its rows
        fewer = [AUTHOR, 11, 21]
        self.export(battle_recording(self.ws.path("fewer.wotreplay"), 31, fewer), fewer, "retry.json")
        self.assertEqual(self.query("SELECT account_id FROM battle_players ORDER BY account_id"),
                         [(a,) for a in fewer])
        # the same recording an hour after its first capture, with the tank pass
        db = sqlite3.connect(self.history)
        db.execute("UPDATE battles SET captured_at = '2026-12-01T10:00:00Z'")
        db.commit()
        db.close()
        garages = {str(a): [{"tank_id": 513, "all": {"battles": 60, "wins": 40, "damage_dealt": 90000}}]
                   for a in ids}
        run, records = self.export(recording, ids, "again.json", garages=garages)
        notices = [line for line in run.stderr.splitlines() if "already in the history" in line]
        self.assertEqual(notices, ["kestrova-export: Battle already in the history (first recorded "
                                   "2026-12-01T10:00:00Z): its figures are kept"], run.stderr)
        self.assertEqual(self.query("SELECT account_id, tank_battles FROM battle_players ORDER BY account_id"),
                         [(a, None) for a in fewer])
        self.assertEqual(self.query("SELECT count(*), max(captured_at) FROM battles"), [(1, "2026-12-01T10:00:00Z")])
        self.assertEqual(records[12]["battles"], 1012)  # the players file itself is today's

    def test_the_win_chance_line_is_the_model_of_the_roster(self):
        ids = [AUTHOR, 11, 12, 21, 22, 23]
        run, records = self.export(battle_recording(self.ws.path("b.wotreplay"), 77, ids), ids)
        total = 0.0
        for r in records.values():
            term = logit(strength(r.get("battles"), r.get("win_rate"), None, None) / 100)
            total += term if r["team_number"] == 1 else -term
        expected = min(95.0, max(5.0, 100 * sigmoid(total)))
        self.assertEqual(run.stdout.splitlines()[-1], "Win chance of team 1: %.1f %%" % expected)


    def test_garages_are_learned_and_the_players_rated_as_an_independent_computation_says(self):
        rng = random.Random(36)
        levels = tank_levels()
        tanks = [513, 5137, 8513, 10513, 15137, 60001]  # the last is in no tank list: its tier is unknown

        def garage():
            out = []
            for t in tanks:
                b = rng.choice([5, 19, 20, 60, 300, 1200])
                skill = rng.uniform(0.6, 1.5)
                out.append({"tank_id": t, "all": {
                    "battles": b, "wins": int(b * rng.uniform(0.4, 0.6)), "damage_dealt": int(b * 1500 * skill),
                    "frags": int(b * 0.8 * skill), "spotted": int(b * 1.1 * rng.uniform(0.5, 1.5)),
                    "dropped_capture_points": int(b * 0.5 * rng.uniform(0, 2))}})
            return out

        first = [AUTHOR, 11, 12, 13, 14, 15, 16, 17]
        second = [AUTHOR, 11, 21, 22, 23, 24, 25, 26]
        garages = {str(a): garage() for a in first}
        self.export(battle_recording(self.ws.path("b1.wotreplay"), 3601, first), first, garages=garages)
        # met again, with other figures: the first garage is the one that counts
        later = {str(a): garage() for a in second}
        run, records = self.export(battle_recording(self.ws.path("b2.wotreplay"), 3602, second), second,
                                   "players2.json", garages=later)
        counted = dict(later)
        counted.update(garages)
        expected = expected_values(counted, levels)

        csv = self.ws.run(["--expected-values", self.history])
        self.assertEqual(csv.code, 0, csv.describe())
        lines = csv.stdout.replace("\r\n", "\n").splitlines()
        self.assertEqual(lines[0], "tank_id,tank,tier,accounts,damage,win_rate,frags,spotted,defence")
        rows = [line.split(",") for line in lines[1:]]
        self.assertEqual([int(r[0]) for r in rows], sorted(expected))
        names = tank_names()
        for r in rows:
            t = int(r[0])
            n, e = expected[t]
            self.assertEqual(r[1], names.get(t, ""))
            self.assertEqual(r[2], str(levels[t]) if t in levels else "")
            self.assertEqual(int(r[3]), n)
            for got, want, places in zip(r[4:], [e[0], e[4] * 100, e[1], e[2], e[3]], [2, 3, 4, 4, 4]):
                self.assertAlmostEqual(float(got), want, delta=0.6 * 10 ** -places, msg=r)
        self.assertGreater(len(rows), 3)
        self.assertLess(len(rows), len(tanks) + 1)

        # the second battle's players, rated after its garages were learned
        e_table = {t: e for t, (n, e) in expected.items()}
        rated = 0
        for a in second:
            want_rating, want_tank = ratings_of(later[str(a)], 513, e_table)
            self.assertEqual(records[a].get("rating"), want_rating, a)
            self.assertEqual(records[a].get("tank_rating"), want_tank, a)
            rated += want_rating is not None
        self.assertGreater(rated, 0)
        self.assertEqual(self.query("SELECT account_id, rating, tank_rating FROM battle_players WHERE battle_id = 2 "
                                    "ORDER BY account_id"),
                         [(a, records[a].get("rating"), records[a].get("tank_rating")) for a in sorted(second)])
        header = run.stdout.splitlines()[0].split()
        self.assertEqual(header[-1], "rating")
        row = next(line for line in run.stdout.splitlines() if line.split()[1] == "P%d" % second[1])
        self.assertEqual(row.split()[-1], str(records[second[1]].get("rating", "-")))

        report = self.ws.run(["--history-report", self.history])
        self.assertEqual(report.code, 0, report.describe())
        accounts = len(set(first) | set(second))
        self.assertEqual(report.stdout.replace("\r\n", "\n").splitlines()[-1],
                         "Expected values: %d tanks from %d players" % (len(expected), accounts))
        # another region has learned nothing
        other = self.ws.run(["--expected-values", self.history, "--region", "na"])
        self.assertEqual(other.stdout.replace("\r\n", "\n"),
                         "tank_id,tank,tier,accounts,damage,win_rate,frags,spotted,defence\n")


def tank_list():
    with open(os.path.join(h.ROOT, "data", "tanks_wargaming.json"), encoding="utf-8") as f:
        return json.load(f)


def tank_levels():
    return {int(k): v["level"] for k, v in tank_list().items() if v.get("level")}


def tank_names():
    return {int(k): v["short"] for k, v in tank_list().items()}


def expected_values(garages, levels):
    """The expected values written again from their definition: {tank: (n, [damage, frags, spotted,
    defence, win share])} for tanks with at least 5 accounts."""
    keys = ["damage_dealt", "frags", "spotted", "dropped_capture_points", "wins"]
    n, sums = {}, {}
    for garage in garages.values():
        for entry in garage:
            a = entry["all"]
            if a["battles"] < 20:
                continue
            t = entry["tank_id"]
            n[t] = n.get(t, 0) + 1
            sums[t] = [s + a[k] / a["battles"] for s, k in zip(sums.get(t, [0] * 5), keys)]
    out = {}
    for t in n:
        pool = [u for u in n if t not in levels or levels.get(u) == levels[t]]
        prior = [sum(sums[u][i] for u in pool) / sum(n[u] for u in pool) for i in range(5)]
        if n[t] >= 5:
            out[t] = (n[t], [(sums[t][i] + 25 * prior[i]) / (n[t] + 25) for i in range(5)])
    return out


def rating(actual, expected):
    r = [a / e for a, e in zip(actual, expected)]  # damage, frags, spotted, defence, wins
    win_c = max(0, (r[4] - 0.71) / 0.29)
    dmg_c = max(0, (r[0] - 0.22) / 0.78)
    frag_c = max(0, min(dmg_c + 0.2, (r[1] - 0.12) / 0.88))
    spot_c = max(0, min(dmg_c + 0.1, (r[2] - 0.38) / 0.62))
    def_c = max(0, min(dmg_c + 0.1, (r[3] - 0.10) / 0.90))
    return round(980 * dmg_c + 210 * dmg_c * frag_c + 155 * frag_c * spot_c + 75 * def_c * frag_c
                 + 145 * min(1.8, win_c))


def ratings_of(garage, battle_tank, e_table):
    keys = ["damage_dealt", "frags", "spotted", "dropped_capture_points", "wins"]
    battles = sum(entry["all"]["battles"] for entry in garage)
    covered = [entry for entry in garage if entry["tank_id"] in e_table]
    account = None
    if battles and sum(entry["all"]["battles"] for entry in covered) >= 0.6 * battles:
        actual = [sum(entry["all"][k] for entry in covered) for k in keys]
        wanted = [sum(entry["all"]["battles"] * e_table[entry["tank_id"]][i] for entry in covered)
                  for i in range(5)]
        account = rating(actual, wanted)
    tank = None
    for entry in covered:
        if entry["tank_id"] == battle_tank and entry["all"]["battles"] >= 10:
            tank = rating([entry["all"][k] / entry["all"]["battles"] for k in keys], e_table[battle_tank])
    return account, tank




def generate_history(path, k, count, seed, coin_flips=False):
    """A history of `count` 7-against-7 battles whose outcomes are drawn from the model with `k`
    (or from a fair coin), written with Python's sqlite3 in the program's layout."""
    rng = random.Random(seed)
    db = sqlite3.connect(path)
    db.executescript(SCHEMA)
    for b in range(1, count + 1):
        rows = []
        for slot in range(14):
            team = 1 if slot < 7 else 2
            battles = rng.choice([0, 30, 400, 2000, 8000, 20000])
            wr = rng.gauss(50, 6) if battles else None
            tb = rng.choice([None, 10, 80, 300])
            twr = rng.gauss(52, 9) if tb else None
            rows.append((b, b * 100 + slot, team, battles, wr, tb, twr, 1 if slot == 0 else 0))
        sides = {1: 0.0, 2: 0.0}
        for _, _, team, battles, wr, tb, twr, _ in rows:
            sides[team] += logit(strength(battles, wr, tb, twr) / 100)
        p = 0.5 if coin_flips else sigmoid(k * (sides[1] - sides[2]))
        outcome = "win" if rng.random() < p else "loss"
        if b % 50 == 0:
            outcome = None if b % 100 == 0 else "draw"  # neither scored nor fitted
        db.execute("INSERT INTO battles (id, battle_key, captured_at, publisher, region, author_account_id, "
                   "outcome) VALUES (?, ?, '2026-01-01T00:00:00Z', 'wg', 'eu', ?, ?)",
                   (b, "wg/eu/arena:%d" % b, b * 100, outcome))
        db.executemany("INSERT INTO battle_players (battle_id, account_id, team_number, battles, win_rate, "
                       "tank_battles, tank_win_rate, is_author) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", rows)
    db.commit()
    db.close()


class report(HistoryCase):
    def run_report(self):
        run = self.ws.run(["--history-report", self.history])
        self.assertEqual(run.code, 0, run.describe())
        return run.stdout.replace("\r\n", "\n").splitlines()

    def number(self, lines, pattern):
        for line in lines:
            m = re.match(pattern, line)
            if m:
                return [float(g) for g in m.groups()]
        self.fail("no line %r in %s" % (pattern, lines))

    def test_the_fit_recovers_k_and_the_scores_match_an_independent_computation(self):
        true_k = 0.6
        generate_history(self.history, true_k, 3000, seed=11)
        lines = self.run_report()
        battles = scored_battles(self.history)
        self.assertEqual(lines[0], "Battles with a known outcome: %d" % len(battles))
        k, fitted_on = self.number(lines, r"^k in use: (\d\.\d{4}) \(fitted on (\d+) battles\)$")
        self.assertEqual(fitted_on, len(battles))
        self.assertAlmostEqual(k, mle_k(battles), places=3)
        information = sum(sigmoid(true_k * l) * (1 - sigmoid(true_k * l)) * l * l for l, _ in battles)
        self.assertLess(abs(k - true_k), 3 / math.sqrt(information))
        shown = [min(0.95, max(0.05, sigmoid(k * l))) for l, _ in battles]
        brier = sum((p - y) ** 2 for p, (_, y) in zip(shown, battles)) / len(battles)
        loss = -sum(math.log(p) if y else math.log(1 - p) for p, (_, y) in zip(shown, battles)) / len(battles)
        model_brier, constant_brier = self.number(lines, r"^Brier score: model (\d\.\d{4}), constant 50 % (\d\.\d{4})$")
        model_loss, constant_loss = self.number(lines, r"^Log-loss: model (\d\.\d{4}), constant 50 % (\d\.\d{4})$")
        self.assertAlmostEqual(model_brier, brier, delta=0.00006)
        self.assertAlmostEqual(model_loss, loss, delta=0.00006)
        self.assertEqual((constant_brier, constant_loss), (0.25, 0.6931))
        self.assertLess(model_brier, 0.25)
        self.number(lines, r"^Brier score: mean win rate difference (\d\.\d{4}), constant 50 % 0\.2500$")
        self.number(lines, r"^Log-loss: mean win rate difference (\d\.\d{4}), constant 50 % 0\.6931$")
        bins = [line for line in lines if re.match(r"^\s+\d+-\d+ %: ", line)]
        self.assertEqual(len(bins), 10)
        self.assertEqual(sum(int(b.split(", ")[-1].rstrip(" *")) for b in bins), len(battles))
        for b in bins:
            self.assertEqual(b.endswith(" *"), int(b.split(", ")[-1].rstrip(" *")) < 20, b)
        self.assertFalse(any("no better" in line for line in lines))

    def test_coin_flips_show_no_skill(self):
        generate_history(self.history, 1.0, 2000, seed=5, coin_flips=True)
        lines = self.run_report()
        self.assertIn("The model is no better than a constant 50 % on these battles.", lines)

    def test_too_few_battles_keep_the_default_k_and_fit_no_baseline(self):
        generate_history(self.history, 1.0, 60, seed=3)
        lines = self.run_report()
        self.assertEqual(lines[1], "k in use: 1 (default)")
        self.assertIn("Mean win rate difference: too few battles for a fitted baseline (%d of 100)"
                      % len(scored_battles(self.history)), lines)
        self.assertFalse(any(line.startswith("Brier score: mean win rate difference") for line in lines))

    def test_a_report_only_reads(self):
        generate_history(self.history, 1.0, 120, seed=4)
        empty = self.ws.path("empty.sqlite")
        open(empty, "wb").close()
        def files():
            # the histories and whatever SQLite might make beside them (not the launcher's own files)
            return {name: open(self.ws.path(name), "rb").read() for name in os.listdir(self.ws.folder)
                    if ".sqlite" in name}
        before = files()
        self.run_report()
        run = self.ws.run(["--history-report", empty])
        self.assertEqual(run.code, 0, run.describe())
        self.assertIn("Battles with a known outcome: 0", run.stdout)
        after = files()
        self.assertEqual(sorted(after), sorted(before))
        self.assertTrue(after == before, "a report changed a file")

    def test_expected_values_need_a_history_and_a_region_of_the_publisher(self):
        generate_history(self.history, 1.0, 10, seed=3)  # the first layout, which has no expected values
        before = open(self.history, "rb").read()
        run = self.ws.run(["--expected-values", self.history])
        self.assertEqual((run.code, run.stdout.replace("\r\n", "\n")),
                         (0, "tank_id,tank,tier,accounts,damage,win_rate,frags,spotted,defence\n"),
                         run.describe())
        self.assertEqual(self.run_report()[-1], "Expected values: 0 tanks from 0 players")
        self.assertTrue(open(self.history, "rb").read() == before, "a reader changed the history")
        for args, code, message in [
                (["--expected-values", self.ws.path("none.sqlite")], 1, "no battle history at"),
                (["--expected-values", self.history, "--region", "mars"], 2, "unknown region 'mars' of wg: use eu, na, asia"),
                (["--expected-values", self.history, "--publisher", "lesta", "--region", "eu"], 2, "lesta has one region"),
                (["--expected-values", self.history, "--history", self.history], 2, "--expected-values takes no")]:
            run = self.ws.run(args)
            self.assertEqual(run.code, code, run.describe())
            self.assertIn(message, run.stderr)

    def test_a_missing_history_is_an_error_and_stays_missing(self):
        run = self.ws.run(["--history-report", self.ws.path("none.sqlite")])
        self.assertEqual(run.code, 1)
        self.assertIn("no battle history at", run.stderr)
        self.assertFalse(os.path.exists(self.ws.path("none.sqlite")))


GROUPS = ["export", "report"]


if __name__ == "__main__":
    sys.exit(h.run_group(globals(), GROUPS))
