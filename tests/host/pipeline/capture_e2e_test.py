#!/usr/bin/env python3
"""F1 and the battle monitor end to end: kestrova.exe in a tmux pane under Wine, fake-game.exe
writing a live recording into the replays folder of the Wine user's profile, press-key.exe pressing
F1 through SendInput, and the scripted statistics server answering the core.

The console screens are kept as artefacts (ui-console-capture-*.txt).
"""

import contextlib
import getpass
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[2]
sys.path.insert(0, str(ROOT / "tests" / "host" / "startup"))
sys.path.insert(0, str(ROOT / "tests" / "core" / "export"))
sys.path.insert(0, str(ROOT / "tests" / "support"))
import console_test as ui  # noqa: E402
import export_harness as harness  # noqa: E402
import make_export_fixtures as fixtures  # noqa: E402
import make_fixtures as mf  # noqa: E402

RECORDING = ROOT / "tests" / "data" / "core" / "battle.wotreplay"
ACCOUNTS = ["1001", "1002", "1003", "1004", "2001", "2002", "2003", "2004"]
NICK = "Tester"
EXIT_HELP = "  Exit: Ctrl+C"
RU_LANGUAGE_PROMPT = "Введите 1, 2 или 3 и нажмите Enter:"


def stats(n):
    return {"statistics": {"all": {"battles": 100 + n, "wins": 50 + n, "damage_dealt": 100_000 + n}}}


class WineUserReplays:
    """The replays folder a Steam / Wargaming Game Center client keeps in the Wine user's profile,
    there only while the test runs (other console tests expect to be asked for the folder)."""

    def __init__(self):
        prefix = Path(os.environ.get("WINEPREFIX", ROOT / "build" / "wineprefix"))
        self.user = getpass.getuser()
        self.game = prefix / "drive_c" / "users" / self.user / "AppData" / "Local" / "wotblitz"
        self.unix = self.game / "DAVAProject" / "replays"
        self.windows = f"C:\\Users\\{self.user}\\AppData\\Local\\wotblitz\\DAVAProject\\replays"

    def __enter__(self):
        shutil.rmtree(self.game, ignore_errors=True)
        self.unix.mkdir(parents=True)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.game, ignore_errors=True)


class Battle:
    """One fake-game.exe run; started() returns once the live file exists."""

    def __init__(self, args, replays, hold_seconds, recording=RECORDING, write_seconds=1):
        self.process = subprocess.Popen(
            [args.wine_run, args.fake_game, "--replays-folder", replays.windows, "--nick", NICK,
             "--recording", ui.windows_path(recording), "--write-seconds", str(write_seconds),
             "--hold-seconds", str(hold_seconds)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def started(self):
        line = self.process.stdout.readline()
        ui.expect(line.startswith("live: "), f"fake-game did not start a battle: {line!r}")

    def wait_ended(self):
        rest = self.process.stdout.read()
        code = self.process.wait(timeout=60)
        ui.expect(code == 0 and "ended" in rest, f"fake-game ended with {code}: {rest!r}")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def press(args, key):
    subprocess.run([args.wine_run, args.press_key, key], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, timeout=60)  # a refusal says why on stderr


def press_f1(args, session):
    """Presses F1 and waits for the capture's first line. The hotkeys are registered right after the
    hotkey help is printed (nothing is logged for that), so the first press goes a moment after the
    help has reached the pane; from then on every press must be taken. A lost press fails; the
    presses it took to tell so are reported."""
    pressed = "Capture hotkey pressed: starting export"
    seen = session.log_messages().count(pressed)
    if not getattr(session, "hotkeys_registered", False):
        session.wait("the hotkey help", lambda: EXIT_HELP in session.log_messages())
        time.sleep(0.5)
        session.hotkeys_registered = True
    for presses in range(1, 6):
        press(args, "F1")
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            if session.log_messages().count(pressed) > seen:
                print(f"[{session.name}] F1 taken at press {presses}")
                ui.expect(presses == 1, f"[{session.name}] the first F1 press was lost: taken at press {presses}")
                return
            time.sleep(0.05)
    # F3 is where the capture goes when something else holds F1: say so, to tell the two apart
    press(args, "F3")
    time.sleep(2)
    moved = session.log_messages().count(pressed) > seen
    raise ui.Failure(f"[{session.name}] F1 did not reach kestrova.exe in 5 presses"
                     f"{' (F3 did: F1 is held elsewhere)' if moved else ''}\n{session.screen()}")


def running_instances(exe):
    """Processes of this build's kestrova.exe. cmd starts it by its Windows path, which is what its
    command line shows; the Unix form would also match this script's own command line."""
    wanted = ui.windows_path(Path(exe).resolve()).encode()
    found = []
    for entry in Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and (entry / "cmdline").read_bytes().startswith(wanted):
                found.append(entry.name)
        except OSError:
            pass
    return found


def wait_no_instances(exe):
    """Waits (up to a minute) until no kestrova.exe of this build runs any more: one that a
    test before this one ended with Ctrl+C may still hold F1 for a while."""
    deadline = time.monotonic() + 60
    while running_instances(exe) and time.monotonic() < deadline:
        time.sleep(0.2)


def new_session(args, name, **options):
    wait_no_instances(args.exe)
    return ui.Session(args, name, **options)


def end_session(session):
    """Ctrl+C, then waits until the program is gone: the next session must find F1 free. (The
    console tests that also start kestrova.exe hold the same lock, so every instance is ours.)"""
    try:
        session.tmux("send-keys", "-t", "ui", "C-c")
        deadline = time.monotonic() + 30
        while not session.exit_file.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
    except subprocess.CalledProcessError:
        pass
    session.close()
    wait_no_instances(session.args.exe)


def environment(server):
    variables = {
        "KESTROVA_TANKS_DB_BASE": server.url,
        "KESTROVA_WG_API_HOST_EU": server.url,
        "KESTROVA_WG_APPLICATION_IDS": ",".join(harness.WG_IDS),
        "no_proxy": "127.0.0.1,localhost",
    }
    if os.environ.get("DISPLAY"):
        variables["DISPLAY"] = os.environ["DISPLAY"]  # hotkeys and SendInput need Wine's X11 driver
    return variables


def read_players(session, name):
    try:
        return json.loads((session.data / name).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return []


def work_files(session, prefix, suffix):
    return sorted(p.name for p in session.data.iterdir() if p.name.lower().startswith(prefix) and p.name.lower().endswith(suffix))


def players_records(session, name):
    """The records of a players file; none while it cannot be read (it is being replaced)."""
    try:
        return json.loads((session.data / name).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return []


def run_to_hotkeys(session, first_start):
    if first_start:
        session.wait_prompt(RU_LANGUAGE_PROMPT, 1)
        session.answer("1", ui.MAIN)
        # Wine announces no change of the foreground window, and no game window comes to the front
        # here: the keys the test presses are held always, chosen in Settings as a player would
        session.answer("2", ui.SETTINGS)
        session.answer("7", ui.SETTINGS)
        session.answer("9", ui.MAIN)
    else:
        session.wait_prompt(ui.MAIN, 1)
    session.answer("1", ui.ENTER_123)       # Run: the client
    if first_start:
        session.answer("1", ui.ENTER_123)   # Steam / Wargaming Game Center: the region
        session.answer("1", EXIT_HELP)      # eu
    else:
        session.answer("1", EXIT_HELP)


def f1_then_monitor(args):
    """First start, Run, F1 in a battle, then a second battle captured by the monitor alone."""
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": {a: stats(i) for i, a in enumerate(ACCOUNTS)}}]
    # the tanks of the recording's players, as its garage answers name them
    tanks = {"1001": 513, "1002": 1, "1003": 65000, "1004": 529, "2001": 1, "2003": 257}
    paths["/wotb/tanks/stats/"] = [{"tanks": {a: {"tank_id": tanks.get(a, 0), "battles": 10 + i, "wins": 5,
                                                  "damage_dealt": 9000}
                                              for i, a in enumerate(ACCOUNTS)}}]
    with WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = new_session(args, "capture-f1", environment=environment(server))

        battles = []
        try:
            run_to_hotkeys(s, first_start=True)
            log = s.log_messages()
            ui.expect("Found replays folder: " + replays.windows in log, "the replays folder was not found by itself")
            ui.expect(ui.MANUAL_PATH not in log, "the replays folder was asked for")
            # leftovers of earlier captures, which a successful capture removes
            for name in ("players_1.json", "data_1.wotreplay", "x.wotreplay.tmp"):
                (s.data / name).write_text("old")

            battles.append(Battle(args, replays, hold_seconds=10))
            battles[-1].started()
            time.sleep(1)  # the recording is written over one second
            press_f1(args, s)
            s.wait("the players file", lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
            # the work folder is tidied right after the players file is reported
            s.wait("the work folder to be tidied", lambda: len(work_files(s, "players_", ".json")) == 1
                   and not work_files(s, "data_", ".wotreplay") and not work_files(s, "", ".tmp"))
            s.save_screen("capture-f1")
            log = s.log_messages()
            for line in ("Capture hotkey pressed: starting export", "Started fetching players list...",
                         "Using recording folder: recording_Tester.wotbreplay", "Magic number: 0x12345678",
                         "Magic number OK"):
                ui.expect(line in log, f"{line!r} not logged")
            players = work_files(s, "players_", ".json")
            ui.expect(len(players) == 1 and players[0] != "players_1.json", f"players files: {players}")
            ui.expect(f"Wrote {ui.windows_path(s.data / players[0])}" in log, "the players file path was not logged")
            # a copy taken while the game is still writing may lack the author's record: the capture
            # then exports again until it has it
            s.wait("the author's mark", lambda: sum(1 for r in players_records(s, players[0])
                                                    if r.get("is_author") is True) == 1)
            records = players_records(s, players[0])
            ui.expect(all(r.get("battles") is not None for r in records), "statistics missing from the players file")
            first_players = players[0]
            # then the tank pass: each player with a tank gets the figures of it, and the rest of the
            # file stays, the author mark included (the monitor's copy below is often taken before the
            # vehicles are written, so its pass may have nobody to ask about)
            with_tank = [r["account_id"] for r in records if r.get("tank_id") is not None]
            s.wait("the tank statistics", lambda: all("tank_battles" in r for r in read_players(s, first_players)
                                                      if r["account_id"] in with_tank) and with_tank)
            records = read_players(s, first_players)
            ui.expect(sum(1 for r in records if r.get("is_author") is True) == 1, "the author mark was lost")
            ui.expect(all(r.get("battles") is not None for r in records), "the career statistics were lost")
            # 5 wins in 10 + i battles: a rate cut to a whole number (45 for 5 of 11) is caught
            wrong = [r for r in records if r["account_id"] in with_tank
                     and abs(r.get("tank_win_rate", -1) - 500 / (10 + ACCOUNTS.index(str(r["account_id"])))) > 0.01]
            ui.expect(not wrong, f"tank win rates other than wins / battles: {wrong}")
            ui.expect(len(server.requests("/wotb/tanks/stats/")) == len(with_tank), "not one request per tank")

            battles[-1].wait_ended()
            time.sleep(2.5)  # six empty polls release the latch
            battles.append(Battle(args, replays, hold_seconds=6))
            battles[-1].started()
            s.wait("the automatic capture", lambda: "[auto] Players list received" in s.log_messages())
            s.wait("the older players file to go", lambda: first_players not in work_files(s, "players_", ".json"))
            s.save_screen("capture-auto")
            # the battle F1 captured was latched too, and is not captured a second time
            ui.expect(s.log_messages().count("[auto] New battle detected — fetching players...") == 1,
                      "the monitor did not capture exactly the second battle")
            players = work_files(s, "players_", ".json")
            ui.expect(len(players) == 1 and players[0] != first_players, f"players files after the monitor: {players}")
            ui.expect(s.log_messages().count("Capture hotkey pressed: starting export") == 1, "F1 ran twice")
            battles[-1].wait_ended()
        finally:
            for battle in battles:
                battle.kill()
            s.save_screen("capture-end")
            end_session(s)


def no_statistics_leaves_unarmed(args):
    """The service knows none of the players: F1 keeps no players file and does not arm the monitor."""
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": {a: None for a in ACCOUNTS}}]
    with WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = new_session(args, "capture-nostats", config={"lang": "en", "wg_region": "eu"},
                       environment=environment(server))
        battles = []
        try:
            run_to_hotkeys(s, first_start=False)
            # no battle yet: F1 finds no recording folder and changes nothing
            not_found = "Active recording folder not found"
            seen = s.log_messages().count(not_found)
            press_f1(args, s)
            s.wait("F1 without a battle", lambda: s.log_messages().count(not_found) == seen + 1)
            ui.expect(work_files(s, "data_", ".wotreplay") == [], "F1 without a battle made a copy")

            battles.append(Battle(args, replays, hold_seconds=6))
            battles[-1].started()
            time.sleep(1)
            press_f1(args, s)
            s.wait("the statistics request", lambda: server.requests("/wotb/account/info/"))
            # nothing is logged for this case: look once the battle is over, seconds after the answer
            battles[-1].wait_ended()
            ui.expect(work_files(s, "players_", ".json") == [], "a players file without statistics was kept")
            ui.expect(not any(m.startswith("Wrote ") for m in s.log_messages()), "a players file was reported")
            ui.expect(len(work_files(s, "data_", ".wotreplay")) == 1, "the recording copy should wait for a later cleanup")
            time.sleep(2.5)
            battles.append(Battle(args, replays, hold_seconds=3))
            battles[-1].started()
            battles[-1].wait_ended()
            s.save_screen("capture-nostats")
            ui.expect(not any(m.startswith("[auto]") for m in s.log_messages()), "the monitor captured while unarmed")
        finally:
            for battle in battles:
                battle.kill()
            end_session(s)


LATE_NICKS = {1001: NICK, 1002: "Ally_Two", 2001: "Enemy_One", 2002: "Enemy_Two"}


def late_roster_recording(folder):
    """A battle whose accounts and teams come first and whose nicknames come some 8 KB later, as the
    game writes them while the battle loads: a copy taken early exports records without nicknames."""
    order = list(LATE_NICKS)
    categories = {a: 0 if a < 2000 else 1 for a in order}
    players = [fixtures.player(a, n, 1 if a < 2000 else 2) for a, n in LATE_NICKS.items()]
    data = mf.recording([mf.create_packet(NICK, fixtures.base_record(order, categories))]
                        + [mf.packet(22, bytes(200), clock=0.1) for _ in range(40)]
                        + [mf.method_packet(47, players, clock=0.5)])
    path = Path(folder) / "late_roster.wotreplay"
    path.write_bytes(data)
    return path


def late_stats():
    return {str(a): stats(i) for i, a in enumerate(LATE_NICKS)}


def whole_roster_logged(session):
    return [m for m in session.log_messages() if m.startswith("Whole roster read; exports: ")]


def named_records(session):
    players = work_files(session, "players_", ".json")
    if len(players) != 1:
        return None
    return sorted(r.get("nickname", "") for r in players_records(session, players[0]))


@contextlib.contextmanager
def late_roster_session(args, name, statistics_steps):
    """kestrova.exe set up in English at its hotkeys, the late-roster recording, and a list to put
    battles in; every battle is ended and the program stopped afterwards."""
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = statistics_steps
    with WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        # the history off: these scenarios count and pair the captures' own statistics requests, which
        # the session's questions after each battle would join
        s = new_session(args, name, config={"lang": "en", "wg_region": "eu", "battle_history": "0"},
                        environment=environment(server))
        battles = []
        try:
            run_to_hotkeys(s, first_start=False)
            yield s, server, replays, late_roster_recording(args.scratch), battles
        finally:
            for battle in battles:
                battle.kill()
            end_session(s)


def incomplete_roster_is_read_again(args):
    """Recordings written over two seconds: F1 pressed at once, while the service is slow, and the
    monitor's capture 0.3 to 0.6 s into the next battle both export the accounts without their
    nicknames; each exports again until the roster is whole. Meanwhile F2 is answered, and a second
    F1 starts nothing."""
    steps = [{"accounts": late_stats(), "delay": 5}, {"accounts": late_stats()}]
    with late_roster_session(args, "capture-late", steps) as (s, server, replays, recording, battles):
        battles.append(Battle(args, replays, hold_seconds=8, recording=recording, write_seconds=2))
        battles[-1].started()
        press_f1(args, s)
        s.wait("the statistics request", lambda: server.requests("/wotb/account/info/"))
        # the service takes 5 s: the hotkey loop answers F2 and F1 meanwhile
        press(args, "F2")
        s.wait("F2 during the capture", lambda: "Overlay: no available players.json" in s.log_messages())
        press(args, "F1")
        s.wait("the second F1", lambda: "Already fetching players..." in s.log_messages())
        log = s.log_messages()
        ui.expect(not any(m.startswith("Wrote ") for m in log), "F2 or F1 waited for the capture")
        ui.expect(log.count("Capture hotkey pressed: starting export") == 1, "the second F1 started a capture")

        s.wait("the whole roster after F1", lambda: whole_roster_logged(s))
        ui.expect(whole_roster_logged(s) != ["Whole roster read; exports: 1"], "the first export was whole")
        ui.expect(named_records(s) == sorted(LATE_NICKS.values()), f"players after F1: {named_records(s)}")
        battles[-1].wait_ended()

        time.sleep(2.5)  # six empty polls release the latch
        battles.append(Battle(args, replays, hold_seconds=6, recording=recording, write_seconds=2))
        battles[-1].started()
        s.wait("the automatic capture", lambda: "[auto] Players list received" in s.log_messages())
        s.wait("the whole roster after the monitor", lambda: len(whole_roster_logged(s)) == 2)
        s.save_screen("capture-late")
        ui.expect(named_records(s) == sorted(LATE_NICKS.values()), f"players after the monitor: {named_records(s)}")
        records = players_records(s, work_files(s, "players_", ".json")[0])
        ui.expect([r["nickname"] for r in records if r.get("is_author")] == [NICK], "the author is not marked")
        battles[-1].wait_ended()


def captures_finishing_together(args):
    """F1 pressed as the monitor captures a battle, both answers held until both have asked, so that
    the two captures publish at the same moment: one players file stays, and the overlay shows it."""
    steps = [{"accounts": late_stats()}, {"accounts": late_stats(), "together": 2}]
    with late_roster_session(args, "capture-race", steps) as (s, server, replays, recording, battles):
        # the first battle, by F1, arms the monitor
        battles.append(Battle(args, replays, hold_seconds=3, recording=recording, write_seconds=0.2))
        battles[-1].started()
        time.sleep(0.5)
        press_f1(args, s)
        s.wait("the first players file", lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
        battles[-1].wait_ended()
        time.sleep(2.5)

        battles.append(Battle(args, replays, hold_seconds=10, recording=recording, write_seconds=0.2))
        battles[-1].started()
        s.wait("the automatic capture", lambda: "[auto] New battle detected — fetching players..." in s.log_messages())
        press_f1(args, s)
        s.wait("both captures", lambda: s.log_messages().count("[auto] Players list received") == 1
               and sum(1 for m in s.log_messages() if m.startswith("Wrote ")) == 2)
        requests = server.requests("/wotb/account/info/")
        ui.expect(len(requests) == 3, f"{len(requests)} statistics requests, expected 3")
        time.sleep(1)  # both have published by now
        s.save_screen("capture-race")
        players = work_files(s, "players_", ".json")
        ui.expect(len(players) == 1, f"players files after two captures at once: {players}")
        ui.expect(work_files(s, "data_", ".wotreplay") == [], "a recording copy was left")
        ui.expect(named_records(s) == sorted(LATE_NICKS.values()), f"players: {named_records(s)}")
        # F2 finds the overlay running on it: it hides the tables
        press(args, "F2")
        s.wait("F2", lambda: "Overlay toggled (visibility)" in s.log_messages())
        ui.expect("Overlay: no available players.json" not in s.log_messages(), "the overlay had no players file")
        battles[-1].wait_ended()


def main():
    args = ui.parse_arguments("--fake-game", "--press-key")
    os.environ.pop("TMUX", None)
    return ui.run_scenarios([f1_then_monitor, no_statistics_leaves_unarmed, incomplete_roster_is_read_again,
                             captures_finishing_together], args)


if __name__ == "__main__":
    sys.exit(main())
