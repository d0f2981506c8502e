"""What the whole-product tests and the figures share: a kestrova.exe session that is taken to its
hotkey loop, fake-game battles for either game, the statistics server's environment, and probes of
the two overlay windows on the Xvfb screen.

The console and capture drivers of tests/host are reused as they are; this module only adds what a
whole battle needs on top of them (the Tanks Blitz client, the overlay on screen).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
for folder in ("tests/host/startup", "tests/host/pipeline", "tests/core/export", "tests/support"):
    sys.path.insert(0, str(ROOT / folder))
import capture_e2e_test as capture  # noqa: E402
import console_test as ui  # noqa: E402
import export_harness as harness  # noqa: E402
import overlay_rows  # noqa: E402
import screen  # noqa: E402

DATA = ROOT / "tests" / "data" / "core"
WG_RECORDING = DATA / "battle.wotreplay"
LESTA_RECORDING = DATA / "lesta.wotreplay"

# the overlay's palette, as the screen shows it
BACKGROUND = (32, 32, 32)
RED = (255, 68, 68)
GREEN = overlay_rows.GREEN
LIGHT_BLUE = overlay_rows.LIGHT_BLUE
ALLIES_TITLE = "Союзники"
ENEMIES_TITLE = "Противники"

Failure = ui.Failure
expect = ui.expect


def statistics(n):
    """An account answer whose win rate and damage fall in different bands of the colour scales."""
    battles = 1000 + 500 * n
    return {"statistics": {"all": {"battles": battles, "wins": battles * (45 + 5 * n) // 100,
                                   "damage_dealt": battles * (800 + 400 * n)}}}


def wg_answers():
    """The Wargaming battle's accounts with four different records; both teams get a 55 % and a
    60 % player."""
    return {a: statistics(i % 4) for i, a in enumerate(capture.ACCOUNTS)}


class FakeGame(capture.Battle):
    """One fake-game.exe battle of either game; `started()` returns once the live file exists."""

    def __init__(self, args, replays_windows, nick, recording, client="wotb", write_seconds=1.0, hold_seconds=5.0,
                 extra=()):
        self.started_at = None
        command = [args.wine_run, args.fake_game, "--replays-folder", replays_windows, "--nick", nick,
                   "--recording", ui.windows_path(recording), "--client", client,
                   "--write-seconds", f"{write_seconds:g}", "--hold-seconds", f"{hold_seconds:g}", *extra]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)

    def started(self):
        super().started()
        self.started_at = time.monotonic()


class LestaDocuments:
    """The Tanks Blitz replays folder under a OneDrive Documents folder of the test's own: Wine links
    the profile's Documents to the Unix home, which a test must not fill."""

    def __init__(self, scratch):
        # a folder of this scenario's own: the scenarios before it in the same scratch folder (another
        # Tanks Blitz battle, a game left writing by an earlier run) must not share or remove it
        self.one_drive = Path(tempfile.mkdtemp(prefix="OneDrive-", dir=scratch))
        self.unix = self.one_drive / "Documents" / "TanksBlitz" / "replays"
        self.windows = ui.windows_path(self.unix)

    def __enter__(self):
        self.unix.mkdir(parents=True)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.one_drive, ignore_errors=True)


def environment(server, lesta=None):
    variables = capture.environment(server)
    variables["KESTROVA_LESTA_API_HOST"] = server.url
    variables["KESTROVA_LESTA_APPLICATION_IDS"] = ",".join(harness.LESTA_IDS)
    if lesta is not None:
        variables["OneDrive"] = ui.windows_path(lesta.one_drive)
    return variables


def run_lesta_to_hotkeys(session):
    """A later start (language stored): Run, Lesta Game Center; no region is asked."""
    session.wait_prompt(ui.MAIN, 1)
    session.answer("1", ui.ENTER_123)
    session.answer("3", capture.EXIT_HELP)


def players_files(session):
    return capture.work_files(session, "players_", ".json")


def alive(session):
    """kestrova.exe still runs and has not crashed. Under Wine a crash starts winedbg, which (with the
    crash dialog off in the prefix) prints its backtrace and ends the program; while it does, the
    process is still there, so winedbg's presence counts as the end too."""
    if session.exit_file.exists() or not capture.running_instances(session.args.exe):
        return False
    return not prefix_processes("winedbg")


def prefix_processes(name):
    """Unix processes of this Wine prefix whose command line names `name`."""
    prefix = f"WINEPREFIX={os.environ.get('WINEPREFIX', ROOT / 'build' / 'wineprefix')}".encode()
    found = []
    for entry in Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and name.encode() in (entry / "cmdline").read_bytes().lower() and \
                    prefix in (entry / "environ").read_bytes().split(b"\0"):
                found.append(int(entry.name))
        except OSError:
            pass
    return found


def visible_window(title):
    """(left, top, right, bottom) of the mapped X window that Wine made for a Win32 window of this
    title, or None while it is hidden or gone."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                         capture_output=True, text=True).stdout.split()
    if not ids:
        return None
    info = subprocess.run(["xwininfo", "-id", ids[-1]], capture_output=True, text=True).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    try:
        left, top = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
        return (left, top, left + int(fields["Width"]), top + int(fields["Height"]))
    except KeyError:
        return None  # destroyed between the search and the question: an overlay being replaced


class OverlayShot:
    """One screenshot with the places of the two overlay windows at that moment. A window counts
    as shown only when the screen shows it: most of its rectangle in the background colour."""

    def __init__(self, shot, allies, enemies):
        self.shot = shot
        self.allies = allies if self.painted(allies) else None
        self.enemies = enemies if self.painted(enemies) else None

    @classmethod
    def take(cls):
        allies, enemies = visible_window(ALLIES_TITLE), visible_window(ENEMIES_TITLE)
        return cls(screen.Screenshot.take(), allies, enemies)

    def painted(self, rect):
        if rect is None:
            return False
        left, top, right, bottom = rect
        return self.shot.count(BACKGROUND, rect) > 0.5 * (right - left) * (bottom - top)

    def colour_count(self, rect, colour, tolerance=8):
        return self.shot.count(colour, rect, tolerance) if rect else 0

    def save(self, artifacts, name):
        self.shot.save(Path(artifacts) / f"e2e-{name}.png")


def wait_for(what, condition, timeout=40.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    raise Failure(f"timed out waiting for {what}")


class Stopwatch:
    """Seconds from now until a condition first holds, watched every 20 ms on a thread of its own
    while the test looks at other things."""

    def __init__(self, condition):
        self.started = time.monotonic()
        self.seconds = None
        self.thread = threading.Thread(target=self.watch, args=(condition,), daemon=True)
        self.thread.start()

    def watch(self, condition):
        while time.monotonic() - self.started < 60:
            if condition():
                self.seconds = round(time.monotonic() - self.started, 2)
                return
            time.sleep(0.02)

    def result(self, timeout):
        self.thread.join(max(0.0, self.started + timeout - time.monotonic()))
        return self.seconds


def press(args, *keys):
    subprocess.run([args.wine_run, args.press_key, *keys], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, timeout=60)  # a refusal says why on stderr


def keep_artefacts(args, session, name):
    """The console screen, the log and the screen as they are when a scenario ends, pass or fail."""
    session.save_screen(f"e2e-{name}-end")
    log = session.data / "log.txt"
    if log.exists():
        shutil.copyfile(log, Path(args.artifacts) / f"e2e-{name}-log.txt")
    screen.Screenshot.take().save(Path(args.artifacts) / f"e2e-{name}-end.png")


def run_one(scenarios):
    """The scripts' command line: the programs, the artefacts folder and the name of one of
    `scenarios`, which runs and prints one line. Returns the exit code."""
    parser = argparse.ArgumentParser()
    for option in ("--exe", "--fake-game", "--press-key", "--wine-run", "--artifacts"):
        parser.add_argument(option, required=True)
    parser.add_argument("scenario", choices=[scenario.__name__ for scenario in scenarios])
    args = parser.parse_args()
    in_scratch(args)
    scenario = next(s for s in scenarios if s.__name__ == args.scenario)
    started = time.monotonic()
    try:
        scenario(args)
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired, RuntimeError) as failure:
        print(f"FAIL {args.scenario}: {failure}")
        return 1
    print(f"ok   {args.scenario} ({time.monotonic() - started:.1f} s)")
    return 0


def in_scratch(args):
    os.environ.pop("TMUX", None)
    Path(args.artifacts).mkdir(parents=True, exist_ok=True)
    args.scratch = args.artifacts
