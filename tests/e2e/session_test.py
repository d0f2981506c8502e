#!/usr/bin/env python3
"""A session of three battles through kestrova.exe: each battle goes into the data folder's battle
history, its players met before are marked, and after each battle ends the author's statistics,
which the scripted service changes from battle to battle, give the battle's outcome and the
session's figures: on the console, in the next battle's allies' window, in session.html and in
history.sqlite (read with Python's sqlite3)."""

import json
import re
import sqlite3
import time

import kestrova_e2e as k
from kestrova_e2e import OverlayShot, capture, expect, harness

AUTHOR = 5001
ALLIES = [[5001, 5002, 5003, 5004, 5005, 5006, 5007], [5001, 5002, 5008, 5009, 5010, 5011, 5012],
          [5001, 5002, 5003, 5014, 5015, 5016, 5017]]
OTHERS = list(range(5002, 5018)) + list(range(6001, 6019))


def career(battles, wins, losses, damage):
    return {"statistics": {"all": {"battles": battles, "wins": wins, "losses": losses, "damage_dealt": damage}}}


def answers(author):
    everyone = {str(a): career(2000 + a % 100 * 37, 1000 + a % 100 * 23, 950, 2400000) for a in OTHERS}
    everyone[str(AUTHOR)] = author
    return everyone


# the author's career: before the session, then after a win, a loss and a win
COUNTS = [career(1000, 520, 470, 1500000), career(1001, 521, 470, 1502400),
          career(1002, 521, 471, 1503000), career(1003, 522, 471, 1506300)]
SESSION_LINES = ["Session: 1 battle, 1 win (100.0 %), 2400 avg damage",
                 "Session: 2 battles, 1 win (50.0 %), 1500 avg damage",
                 "Session: 3 battles, 2 wins (66.7 %), 2100 avg damage"]


def newest_roster(session):
    """The records of the newest players file by account, once it holds the whole roster."""
    files = k.players_files(session)
    try:
        records = json.loads((session.data / files[-1]).read_text(encoding="utf-8")) if files else []
    except (OSError, ValueError):
        return None  # being replaced
    return {r["account_id"]: r for r in records} if len(records) == 14 else None


def session_page(session):
    """The figures session.html shows (battles, wins, win rate, average damage), or None."""
    try:
        text = (session.data / "session.html").read_text(encoding="utf-8")
    except OSError:
        return None
    return tuple(re.search(r'id="%s">([^<]*)<' % name, text).group(1)
                 for name in ("battles", "wins", "win-rate", "avg-damage"))


def three_battle_session(args):
    # each battle asks once for its roster, then once after its end, when the service already counts
    # it: the answers follow that order
    steps = [{"times": 1, "accounts": answers(COUNTS[0])},
             {"times": 2, "accounts": answers(COUNTS[1])},
             {"times": 2, "accounts": answers(COUNTS[2])},
             {"accounts": answers(COUNTS[3])}]
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = steps
    paths["/wotb/tanks/stats/"] = [{"tanks": {str(a): {"battles": 60, "wins": 33, "damage_dealt": 90000}
                                              for a in [AUTHOR] + OTHERS}}]
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = capture.new_session(args, "e2e-session", config={"lang": "en", "wg_region": "eu", "display_fields": "1111101111"},
                                environment=k.environment(server))
        games = []
        heights = []
        try:
            capture.run_to_hotkeys(s, first_start=False)
            expect(any(m.startswith("Win chance: k = 1 (default") for m in s.log_messages()),
                   "Run did not say which k the win chance uses")
            for number in (1, 2, 3):
                recording = k.DATA / f"session_{number}.wotreplay"
                games.append(k.FakeGame(args, replays.windows, capture.NICK, recording, write_seconds=0.2,
                                        hold_seconds=6))
                games[-1].started()
                if number == 1:
                    time.sleep(0.5)
                    capture.press_f1(args, s)
                    s.wait("the first players file", lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
                else:
                    s.wait(f"the automatic capture of battle {number}",
                           lambda: s.log_messages().count("[auto] Players list received") == number - 1)
                # a capture taken the moment the live file appears may hold no roster yet: its
                # retry fills the file in
                records = k.wait_for(f"the roster of battle {number}", lambda: newest_roster(s), timeout=15)
                if number == 1:
                    k.wait_for("session.html at the session's first battle",
                               lambda: session_page(s) == ("0", "0", "\u2013", "\u2013"), timeout=10)
                if number == 2:
                    expect(records[5002].get("met_before") == 1 and records[6001].get("met_before") == 1
                           and "met_before" not in records[5008] and "met_before" not in records[AUTHOR],
                           f"met before in battle 2: {[(a, r.get('met_before')) for a, r in records.items()]}")
                shot = k.wait_for(f"the allies' window of battle {number}",
                                  lambda: (lambda o: o if o.allies else None)(OverlayShot.take()), timeout=15)
                time.sleep(1.0)  # the tank pass repaints once
                shot = OverlayShot.take()
                shot.save(args.artifacts, f"session-{number}")
                heights.append(shot.allies[3] - shot.allies[1])
                games[-1].wait_ended()
                s.wait(f"the session line after battle {number}",
                       lambda: SESSION_LINES[number - 1] in s.log_messages())
            s.save_screen("e2e-session")
            k.wait_for("session.html after the third battle",
                       lambda: session_page(s) == ("3", "2", "66.7 %", "2100"), timeout=10)
            # the session row appears below the averages once there are figures: battle 1 had none
            expect(heights[1] > heights[0] and heights[2] == heights[1],
                   f"the allies' windows were {heights} px high: no session row from battle 2 on")
            history = sqlite3.connect(s.data / "history.sqlite")
            try:
                rows = history.execute("SELECT outcome, (SELECT count(*) FROM battle_players p WHERE "
                                       "p.battle_id = b.id) FROM battles b ORDER BY id").fetchall()
            finally:
                history.close()
            expect(rows == [("win", 14), ("loss", 14), ("win", 14)], f"the history holds {rows}")
            expect(k.alive(s), "kestrova.exe ended")
        finally:
            k.keep_artefacts(args, s, "session")
            for game in games:
                game.kill()
            capture.end_session(s)


if __name__ == "__main__":
    raise SystemExit(k.run_one([three_battle_session]))
