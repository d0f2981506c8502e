#!/usr/bin/env python3
"""Whole battles as a player meets them: kestrova.exe in a tmux pane under Wine, fake-game.exe
writing the live recording, press-key.exe pressing the hotkeys through SendInput, the scripted
statistics server answering, and the two overlay windows checked on the Xvfb screen.

The capture test of tests/host/pipeline already checks the first start, F1's log lines and work
files and the monitor's log lines in detail; these scenarios start the same way and check what that
test cannot see: the overlay on screen, its hotkeys, the end of a battle, the Tanks Blitz client and
an outage of the statistics service. Screenshots (e2e-*.png) and console screens stay as artefacts.
"""

import json
import subprocess
import sys
import time

import kestrova_e2e as k
from kestrova_e2e import Failure, OverlayShot, capture, expect, harness, ui

# the allies table's first row is the author's in this recording's in-game order
AUTHOR = "ТанкИСТ_Ёж"
FIRST_ALLY_AFTER_AUTHOR = "Solo"


def changed_lines(before, after, rect):
    """The screen lines inside rect whose pixels differ between two screenshots."""
    left, top, right, bottom = rect
    return [y for y in range(top, bottom)
            if any(before.pixel(x, y) != after.pixel(x, y) for x in range(left, right))]


def bands(lines, gap=3):
    """Consecutive line numbers grouped into (first, last) bands."""
    groups = []
    for y in lines:
        if groups and y - groups[-1][1] <= gap:
            groups[-1][1] = y
        else:
            groups.append([y, y])
    return [tuple(g) for g in groups]


def window_opacity(title):
    """The opacity Wine gave the X window of an overlay window (1.0 when it set none)."""
    ids = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True).stdout.split()
    expect(ids, f"no X window titled {title}")
    out = subprocess.run(["xprop", "-id", ids[-1], "_NET_WM_WINDOW_OPACITY"], capture_output=True, text=True).stdout
    if "=" not in out:
        return 1.0
    return int(out.split("=")[1].strip()) / 0xFFFFFFFF


def stored(session, member):
    return ((session.config() or {}).get("overlay_positions") or {}).get(member)


def expect_tables(shot, what):
    expect(shot.allies and shot.enemies, f"{what}: both overlay windows should show (allies {shot.allies}, "
                                          f"enemies {shot.enemies})")
    # rows bring the win-rate scale's colours: 55 % and 60 % stand in both teams' tables
    for name, rect in (("allies", shot.allies), ("enemies", shot.enemies)):
        for colour in (k.GREEN, k.LIGHT_BLUE):
            expect(shot.colour_count(rect, colour, 8) > 20, f"{what}: the {name} table shows no rows "
                                                             f"(no pixels of {colour})")


def wargaming_battle(args):
    """First start to F1 in a battle, the overlay and its hotkeys, the end of the battle, and the
    next battle captured and shown without F1."""
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": k.wg_answers()}]
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = capture.new_session(args, "e2e-wg", environment=k.environment(server))
        games = []
        try:
            capture.run_to_hotkeys(s, first_start=True)
            expect("Found replays folder: " + replays.windows in s.log_messages(),
                   "the replays folder in the Wine user's profile was not found by itself")

            games.append(k.FakeGame(args, replays.windows, capture.NICK, k.WG_RECORDING, hold_seconds=20))
            games[-1].started()
            time.sleep(1.2)  # the recording is written over one second
            capture.press_f1(args, s)
            s.wait("the players file", lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
            for line in ("Capture hotkey pressed: starting export", "Magic number OK"):
                expect(line in s.log_messages(), f"{line!r} not logged")
            players = s.data / k.players_files(s)[0]
            records = json.loads(players.read_text(encoding="utf-8"))
            expect([r.get("nickname") for r in records if r.get("is_author")] == [AUTHOR], "the author is not marked")

            shot = k.wait_for("both tables with rows", _tables_or_none, timeout=10)
            shot.save(args.artifacts, "wg-f1")
            s.save_screen("e2e-wg-f1")
            expect(shot.allies[:2] == (8, 60), f"the allies window is not at its default place: {shot.allies}")
            expect(shot.enemies[2] == shot.shot.width - 8, f"the enemies window is not 8 px from the right: "
                                                           f"{shot.enemies}")

            # the author's row carries the mark: moving "is_author" to the next ally changes exactly
            # those two rows and nothing in the enemies table
            moved = [dict(r, is_author=(r.get("nickname") == FIRST_ALLY_AFTER_AUTHOR)) for r in records]
            players.write_text(json.dumps(moved, ensure_ascii=False), encoding="utf-8")
            time.sleep(1.2)
            after = OverlayShot.take()
            players.write_text(json.dumps(records, ensure_ascii=False), encoding="utf-8")
            after.save(args.artifacts, "wg-author-moved")
            rows = bands(changed_lines(shot.shot, after.shot, shot.allies))
            expect(len(rows) == 2, f"moving the author mark changed {len(rows)} row bands: {rows}")
            expect(not changed_lines(shot.shot, after.shot, shot.enemies), "moving the author mark changed enemies")
            first_row_top = rows[0][0]
            expect(rows[1][0] - first_row_top < 30, f"the author's and the next row are not neighbours: {rows}")
            time.sleep(1.0)

            hotkeys(args, s, shot)

            # the battle ends: tables empty at once, the file goes about 3 s later
            games[-1].wait_ended()
            gone = k.Stopwatch(lambda: not players.exists())
            emptied = k.wait_for("the tables to empty", _empty_or_none, timeout=5)
            emptied.save(args.artifacts, "wg-ended")
            gone_after = gone.result(timeout=10)
            expect(gone_after is not None and 2.0 <= gone_after <= 5.0,
                   f"the players file went {gone_after} s after the battle ended")

            time.sleep(2.0)  # six empty polls release the monitor's latch
            # the roster is written at once, as the game does, so the monitor's early copy holds it
            games.append(k.FakeGame(args, replays.windows, capture.NICK, k.WG_RECORDING, write_seconds=0.2,
                                    hold_seconds=8))
            games[-1].started()
            s.wait("the automatic capture", lambda: "[auto] Players list received" in s.log_messages())
            shot = k.wait_for("both tables after the automatic capture", _tables_or_none, timeout=10)
            shot.save(args.artifacts, "wg-auto")
            s.save_screen("e2e-wg-auto")
            expect(s.count("Capture hotkey pressed: starting export") == 1, "F1 ran more than once")
            expect(k.alive(s), "kestrova.exe ended")
        finally:
            k.keep_artefacts(args, s, "wg")
            for game in games:
                game.kill()
            capture.end_session(s)


def hotkeys(args, s, shot):
    """F3/F4 change the windows' opacity, Ctrl with minus/plus their size, each stored; F2 hides
    and shows both windows."""
    start = window_opacity(k.ALLIES_TITLE)
    expect(abs(start - 0.92) < 0.01, f"the windows start at opacity {start:.3f}, not 0.92")
    k.press(args, "F3", "F3")
    k.wait_for("two F3 presses stored", lambda: _close(stored(s, "opacity"), 0.82))
    for title in (k.ALLIES_TITLE, k.ENEMIES_TITLE):
        k.wait_for(f"{title} at opacity 0.82", lambda: abs(window_opacity(title) - 0.82) < 0.01, timeout=5)
    k.press(args, "F4")
    k.wait_for("F4 stored", lambda: _close(stored(s, "opacity"), 0.87))

    k.press(args, "ctrl+plus", "ctrl+plus")
    k.wait_for("two Ctrl+plus presses stored", lambda: _close(stored(s, "scale"), 1.2))
    bigger = k.wait_for("larger windows", lambda: _grown(shot, 1.15), timeout=5)
    bigger.save(args.artifacts, "wg-scale-1.2")
    expect(bigger.enemies[2] == shot.enemies[2], f"the enemies window did not keep its right edge: "
                                                 f"{shot.enemies} -> {bigger.enemies}")
    k.press(args, "ctrl+minus")
    k.wait_for("Ctrl+minus stored", lambda: _close(stored(s, "scale"), 1.1))

    k.press(args, "F2")
    hidden = k.wait_for("hidden windows", _hidden_or_none, timeout=5)
    hidden.save(args.artifacts, "wg-hidden")
    k.press(args, "F2")
    k.wait_for("shown windows", _tables_or_none, timeout=5).save(args.artifacts, "wg-shown")
    expect(s.count("Overlay toggled (visibility)") == 2, "the two F2 presses were not logged")


def _close(value, target):
    return isinstance(value, (int, float)) and abs(value - target) < 0.001


def _tables_or_none():
    shot = OverlayShot.take()
    try:
        expect_tables(shot, "")
    except Failure:
        return None
    return shot


def _empty_or_none():
    shot = OverlayShot.take()
    if not (shot.allies and shot.enemies):
        return None
    empty = all(shot.colour_count(rect, colour) == 0 for rect in (shot.allies, shot.enemies)
                for colour in (k.GREEN, k.LIGHT_BLUE))
    return shot if empty else None


def _hidden_or_none():
    shot = OverlayShot.take()
    return shot if shot.allies is None and shot.enemies is None else None


def _grown(before, factor):
    shot = OverlayShot.take()
    if not (shot.allies and shot.enemies):
        return None
    width = lambda r: r[2] - r[0]  # noqa: E731
    ok = all(width(a) >= factor * width(b) for a, b in ((shot.allies, before.allies), (shot.enemies, before.enemies)))
    return shot if ok else None


def tanks_blitz_outage(args):
    """Tanks Blitz (client 3, data.replay, the Lesta service) during an outage that answers 503 to
    every attempt of the first capture: the overlay shows the red failure and the program goes on;
    the next battle's F1 works once the service is back."""
    # both teams get a 55 % and a 60 % player, as in the Wargaming battle
    lesta_accounts = {"3001": k.statistics(2), "3002": k.statistics(3), "3003": k.statistics(2),
                      "3004": k.statistics(3), "3005": k.statistics(0)}
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"status": 503, "raw": "Service Unavailable", "times": 10},
                                    {"accounts": lesta_accounts}]
    with k.LestaDocuments(args.scratch) as replays, harness.StatsServer(args.scratch, paths) as server:
        s = capture.new_session(args, "e2e-lesta", config={"lang": "en"}, environment=k.environment(server, replays))
        games = []
        try:
            k.run_lesta_to_hotkeys(s)
            expect("Found replays folder: " + replays.windows in s.log_messages(),
                   "the Tanks Blitz replays folder was not found by itself")
            # long enough for the outage's ten attempts and the waits between them (18 s)
            games.append(k.FakeGame(args, replays.windows, capture.NICK, k.LESTA_RECORDING, client="tanksblitz",
                                    hold_seconds=24))
            games[-1].started()
            time.sleep(1.2)
            capture.press_f1(args, s)
            shot = k.wait_for("the red failure status", _failed_status_or_none, timeout=60)
            shot.save(args.artifacts, "lesta-outage")
            s.save_screen("e2e-lesta-outage")
            attempts = server.requests("/wotb/account/info/")
            expect(len(attempts) == 10, f"{len(attempts)} requests during the outage, expected 10")
            expect(all(r["application_id"] in harness.LESTA_IDS for r in attempts), "not the Lesta ids")
            log = s.log_messages()
            for line in ("Using recording folder: recording_Tester.tbreplay", "Export finished with error"):
                expect(line in log, f"{line!r} not logged")
            expect(k.players_files(s) == [], f"players files after the outage: {k.players_files(s)}")
            expect(k.alive(s), "kestrova.exe ended during the outage")

            games[-1].wait_ended()
            time.sleep(2.5)
            games.append(k.FakeGame(args, replays.windows, capture.NICK, k.LESTA_RECORDING, client="tanksblitz",
                                    hold_seconds=20))
            games[-1].started()
            time.sleep(1.2)
            capture.press_f1(args, s)
            s.wait("the players file", lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
            shot = k.wait_for("both tables once the service is back", _tables_or_none, timeout=10)
            shot.save(args.artifacts, "lesta-back")
            s.save_screen("e2e-lesta-back")
            expect(shot.colour_count(shot.allies, k.RED, 0) == 0, "the failure still shows")
            records = json.loads((s.data / k.players_files(s)[0]).read_text(encoding="utf-8"))
            expect(any(r.get("battles") for r in records), "no statistics once the service is back")
        finally:
            k.keep_artefacts(args, s, "lesta")
            for game in games:
                game.kill()
            capture.end_session(s)


def _failed_status_or_none():
    shot = OverlayShot.take()
    # the status line is drawn in red in the allies window (the enemies window shows the same)
    if shot.allies and shot.colour_count(shot.allies, k.RED, 0) > 30:
        return shot
    return None


def main():
    return k.run_one([wargaming_battle, tanks_blitz_outage])


if __name__ == "__main__":
    sys.exit(main())
