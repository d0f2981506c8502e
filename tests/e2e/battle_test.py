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
from kestrova_e2e import Failure, OverlayShot, capture, expect, harness, overlay_rows, ui

ROOT = k.ROOT
# the Tanks Blitz battle's two tanks, named apart from the Wargaming database's "IS" and "T-34"
LESTA_TANK_NAMES = {"513": "ИС", "1": "Т-34"}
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


def table_problems(shot, records, scale):
    return overlay_rows.table_problems(shot.shot, {"allies": shot.allies, "enemies": shot.enemies}, records, scale)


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

            shot = wait_tables("both tables with rows", records, 1.0)
            shot.save(args.artifacts, "wg-f1")
            s.save_screen("e2e-wg-f1")
            expect(shot.allies[:2] == (8, 60), f"the allies window is not at its default place: {shot.allies}")
            expect(shot.enemies[2] == shot.shot.width - 8, f"the enemies window is not 8 px from the right: "
                                                           f"{shot.enemies}")

            # the author's row carries the mark: moving "is_author" to the next ally changes exactly
            # those two rows and nothing in the enemies table
            moved = [dict(r, is_author=(r.get("nickname") == FIRST_ALLY_AFTER_AUTHOR)) for r in records]
            players.write_text(json.dumps(moved, ensure_ascii=False), encoding="utf-8")
            # the watcher reads the file again and both windows repaint from that one read
            after = k.wait_for("the author mark to move", lambda: (lambda a: a if changed_lines(
                shot.shot, a.shot, shot.allies) else None)(OverlayShot.take()), timeout=10)
            players.write_text(json.dumps(records, ensure_ascii=False), encoding="utf-8")
            after.save(args.artifacts, "wg-author-moved")
            changed = bands(changed_lines(shot.shot, after.shot, shot.allies))
            expect(not changed_lines(shot.shot, after.shot, shot.enemies), "moving the author mark changed enemies")
            # exactly the two rows where the players file puts those players
            order = [nickname for nickname, _ in overlay_rows.expected_table(records, allies=True)[0]]
            places, _ = overlay_rows.row_bands(shot.allies, len(order), 1.0)
            wanted = [places[order.index(AUTHOR)], places[order.index(FIRST_ALLY_AFTER_AUTHOR)]]
            expect(len(changed) == 2 and all(row[0] <= band[0] and band[1] < row[1] for band, row in zip(changed, wanted)),
                   f"moving the author mark changed the lines {changed}, not those of rows {wanted}")
            k.wait_for("the author mark back in place", lambda: not changed_lines(
                shot.shot, OverlayShot.take().shot, shot.allies), timeout=10)

            hotkeys(args, s, shot, records)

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
            records = json.loads((s.data / k.players_files(s)[0]).read_text(encoding="utf-8"))
            shot = wait_tables("both tables after the automatic capture", records, stored(s, "scale"))
            shot.save(args.artifacts, "wg-auto")
            s.save_screen("e2e-wg-auto")
            expect(s.count("Capture hotkey pressed: starting export") == 1, "F1 ran more than once")
            expect(k.alive(s), "kestrova.exe ended")
        finally:
            k.keep_artefacts(args, s, "wg")
            for game in games:
                game.kill()
            capture.end_session(s)


def hotkeys(args, s, shot, records):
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
    wait_tables("shown windows", records, stored(s, "scale"), timeout=5).save(args.artifacts, "wg-shown")
    expect(s.count("Overlay toggled (visibility)") == 2, "the two F2 presses were not logged")


def _close(value, target):
    return isinstance(value, (int, float)) and abs(value - target) < 0.001


def wait_tables(what, records, scale, timeout=10):
    """The first screenshot whose two tables show every row as the players file says; on a timeout
    the last screenshot's differences are the failure."""
    last = []

    def shown():
        shot = OverlayShot.take()
        last[:] = table_problems(shot, records, scale)
        return None if last else shot
    try:
        return k.wait_for(what, shown, timeout=timeout)
    except Failure:
        raise Failure(f"timed out waiting for {what}: " + "; ".join(last)) from None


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
    # the Tanks Blitz database names these tanks in Cyrillic, the Wargaming one in Latin letters
    lesta_tanks = json.loads((ROOT / "data" / "tanks_lesta.json").read_text(encoding="utf-8"))
    lesta_tanks.update({tank: dict(lesta_tanks[tank], short=name) for tank, name in LESTA_TANK_NAMES.items()})
    paths["/tanks_lesta.json"] = [{"body": lesta_tanks}]
    with k.LestaDocuments(args.scratch) as replays, harness.StatsServer(args.scratch, paths) as server:
        s = capture.new_session(args, "e2e-lesta", config={"lang": "en"}, environment=k.environment(server, replays))
        games = []
        try:
            k.run_lesta_to_hotkeys(s)
            found = [m for m in s.log_messages() if m.startswith("Found replays folder")]
            expect("Found replays folder: " + replays.windows in found,
                   f"the Tanks Blitz replays folder {replays.windows} was not found by itself: {found}")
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
            for line in ("Using recording folder: recording_Tester.tbreplay", "Export finished with error",
                         "The statistics service did not answer (a network fault or an outage; log.txt names "
                         "the cause): check the connection, then press F1 again"):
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
            records = json.loads((s.data / k.players_files(s)[0]).read_text(encoding="utf-8"))
            shot = wait_tables("both tables once the service is back", records, 1.0)
            shot.save(args.artifacts, "lesta-back")
            s.save_screen("e2e-lesta-back")
            expect(shot.colour_count(shot.allies, k.RED, 0) == 0, "the failure still shows")
            expect(any(r.get("battles") for r in records), "no statistics once the service is back")
            tanks = {str(r["account_id"]): r.get("tank_short") for r in records if r.get("tank_id") is not None}
            expect(tanks == {"3001": LESTA_TANK_NAMES["513"], "3004": LESTA_TANK_NAMES["1"]},
                   f"the tanks are not named by the Tanks Blitz database: {tanks}")
        finally:
            k.keep_artefacts(args, s, "lesta")
            for game in games:
                game.kill()
            capture.end_session(s)


COPY_FAILED_LINES = ["❌ Failed to copy data.wotreplay", "  Check:", "  • Are you in an active battle?",
                     "  • Is the file locked by the game?", "  • Do you have permissions to read the file?"]
BAD_MAGIC = k.DATA / "bad_magic.wotreplay"


def failure_paths(args):
    """What the player sees when a capture fails: F1 on a recording that cannot be copied (the five
    explanatory lines), F1 answered without statistics (the red status in both windows), then, once
    armed, the monitor meeting an export error (the overlay left as it was), a recording it
    cannot copy (twenty attempts 700 ms apart) and a live file that is briefly missing."""
    unknown = {a: None for a in capture.ACCOUNTS}
    refusal = {"status": "error", "error": {"code": 402, "message": "ACCOUNT_ID_LIST_LIMIT_EXCEEDED"}}
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": unknown}, {"accounts": k.wg_answers()}, {"body": refusal}]
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = capture.new_session(args, "e2e-failures", config={"lang": "en", "wg_region": "eu"},
                                environment=k.environment(server))
        games = []

        def battle(recording, hold_seconds, extra=()):
            games.append(k.FakeGame(args, replays.windows, capture.NICK, recording, write_seconds=0.2,
                                    hold_seconds=hold_seconds, extra=extra))
            games[-1].started()
            time.sleep(0.5)

        def battle_over():
            games[-1].wait_ended()
            time.sleep(2.5)  # six empty polls release the monitor's latch

        try:
            capture.run_to_hotkeys(s, first_start=False)
            # F1 on a live file that is not a recording: no copy, five lines that say what to check
            battle(BAD_MAGIC, hold_seconds=3)
            capture.press_f1(args, s)
            s.wait("the copy to fail", lambda: COPY_FAILED_LINES[-1] in s.log_messages())
            log = s.log_messages()
            first = log.index(COPY_FAILED_LINES[0])
            expect(log[first:first + 5] == COPY_FAILED_LINES, f"the copy failure lines: {log[first:first + 5]}")
            # the console shows the mark its fonts lack as plain characters; log.txt keeps it
            for line in COPY_FAILED_LINES:
                shown = line.replace("❌", "[x]").strip()
                expect(shown in s.screen(), f"{shown!r} not on the console")
            expect(not k.players_files(s) and capture.work_files(s, "data_", ".wotreplay") == [], "a copy was kept")
            battle_over()

            # F1 answered without statistics: both windows say so in red, nothing is kept
            battle(k.WG_RECORDING, hold_seconds=6)
            capture.press_f1(args, s)
            shot = k.wait_for("the red failure status", _failed_status_or_none, timeout=20)
            shot.save(args.artifacts, "failures-no-statistics")
            expect(shot.colour_count(shot.enemies, k.RED, 0) > 30, "the enemies window does not show the failure")
            expect(k.players_files(s) == [], "a players file without statistics was kept")
            battle_over()

            # F1 with statistics arms the monitor
            battle(k.WG_RECORDING, hold_seconds=4)
            capture.press_f1(args, s)
            s.wait("the players file", lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
            battle_over()
            k.wait_for("the players file to go after the battle", lambda: not k.players_files(s), timeout=10)

            # the monitor's export fails: it says so and leaves the overlay it found
            windows = overlay_window_ids()
            expect(all(windows.values()), f"no overlay windows before the automatic capture: {windows}")
            battle(k.WG_RECORDING, hold_seconds=4)
            s.wait("the automatic export to fail", lambda: "[auto] Export finished with error" in s.log_messages())
            expect(overlay_window_ids() == windows, "the overlay was replaced after a failed automatic export")
            expect(k.players_files(s) == [], f"players files after a failed export: {k.players_files(s)}")
            battle_over()
            expect(overlay_window_ids() == windows, "the overlay was replaced after a failed automatic export")

            # the monitor cannot copy the recording: twenty attempts, 700 ms apart, then it gives up
            tail = LogTail(s)
            battle(BAD_MAGIC, hold_seconds=20)
            detected = k.wait_for("the battle to be detected",
                                  lambda: tail.seen("[auto] New battle detected — fetching players..."), timeout=10)
            gave_up = k.wait_for("the monitor to give up the copy",
                                 lambda: tail.seen("[auto] Failed to copy data.wotreplay"), timeout=30)
            attempts = tail.count("Trying to open file:")
            expect(attempts == 20, f"{attempts} copy attempts, expected 20")
            expect(gave_up - detected >= 19 * 0.7, f"twenty attempts took {gave_up - detected:.1f} s")
            battle_over()

            # the live file starts as no recording and is then gone for a moment (shorter than the six
            # empty polls that end a battle): the copies of the start and of the gap fail, a later
            # attempt takes the file (and its export meets the service's refusal, which only a copy
            # gets to)
            tail = LogTail(s)
            battle(k.WG_RECORDING, hold_seconds=8, extra=("--gap-seconds", "1"))
            k.wait_for("the battle with a gap to be detected",
                       lambda: tail.seen("[auto] New battle detected — fetching players..."), timeout=10)
            k.wait_for("the export after the gap", lambda: tail.seen("[auto] Export finished with error"),
                       timeout=30)
            attempts = tail.count("Trying to open file:")
            expect(attempts >= 3, f"{attempts} copy attempts across the gap: expected the start that is no "
                                  "recording, the missing file, then the copy")
            expect(tail.count("❌ Failed to open recording file") >= 1, "no copy attempt met the missing live file")
            expect(not tail.seen("[auto] Failed to copy data.wotreplay"), "the monitor gave up during the gap")
            expect(k.alive(s), "kestrova.exe ended")
            s.save_screen("e2e-failures")
        finally:
            k.keep_artefacts(args, s, "failures")
            for game in games:
                game.kill()
            capture.end_session(s)


class LogTail:
    """The session's log lines from now on, with the moment each was first seen."""

    def __init__(self, session):
        self.session = session
        self.start = len(session.log_messages())
        self.lines = []

    def poll(self):
        messages = self.session.log_messages()[self.start:]
        now = time.monotonic()
        self.lines += [(line, now) for line in messages[len(self.lines):]]
        return self.lines

    def seen(self, message):
        return next((at for line, at in self.poll() if line == message), None)

    def count(self, message):
        return sum(1 for line, _ in self.poll() if line.startswith(message))


def overlay_window_ids():
    """The X windows of the two overlay windows: a new overlay thread makes new ones."""
    def ids(title):
        return subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True,
                              text=True).stdout.split()
    return {title: ids(title) for title in (k.ALLIES_TITLE, k.ENEMIES_TITLE)}


def _failed_status_or_none():
    shot = OverlayShot.take()
    # the status line is drawn in red in the allies window (the enemies window shows the same)
    if shot.allies and shot.colour_count(shot.allies, k.RED, 0) > 30:
        return shot
    return None


def main():
    return k.run_one([wargaming_battle, tanks_blitz_outage, failure_paths])


if __name__ == "__main__":
    sys.exit(main())
