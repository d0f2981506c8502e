#!/usr/bin/env python3
"""The product's figures, measured in one run and printed as ratios against their goals. A figure
whose runs end otherwise than planned prints FAILED and the run exits with status 1.

  latency   the fake game creates the live file -> the allies window's rows on the screen (read from
            the X server), with one request that the server answers after 50 ms; with the folder
            change notifications on and off (KESTROVA_FOLDER_NOTIFICATIONS=0), side by side
  idle      CPU time of kestrova.exe and of the prefix's wineserver over 60 s before any capture,
            with an overlay shown during a battle, hidden, and after the battle, in both modes, each
            phase starting once the battle's own work (exports, tank pass) is done; the time is the
            scheduler's own per-thread count, kestrova.exe's busiest threads printed beside, and held
            against the wineserver of a second prefix with nothing of ours over the same seconds;
            Wine's own wineserver and winedevice.exe with no kestrova.exe, before and after; and the
            rainbow animation's own cost
  memory    peak resident set of kestrova-export (release build, Linux, started by the small
            bench_peak_memory) while exporting a 20 MB recording, against the recording's size
  outages   exports against statistics outages of random kinds, each with the outcome, the number
            of attempts and the time its plan allows: through kestrova-export on Linux (libcurl,
            HTTP) and through kestrova-export.exe under Wine (WinHTTP, HTTPS with the test CA)
  captures  automatic captures by kestrova.exe of fake-game battles whose recordings are cut,
            corrupted or whose writer dies mid-write; a battle the monitor does not see, a capture
            that never ends, a bad players file or a crash is a fault
  tanks     battles of 14 players with the statistics in each player's tank: the first paint with
            rows against the same battle whose players have no vehicle (so the tank pass asks
            nothing), and the first paint -> the paint of the per-tank cells ("Drew tank
            statistics"), with the server answering every request after 50 ms

Needs an X display (scripts/run-bench-e2e gives it one) and the Windows and bench builds.
"""

import argparse
import concurrent.futures
import ctypes
import ctypes.util
import json
import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import kestrova_e2e as k  # noqa: E402
from kestrova_e2e import capture, harness, ui  # noqa: E402

POLL = 0.3
SERVER_DELAY = 0.05
PAINT_LINE = "Drew squad icon"
RECORDING = k.WG_RECORDING
# one batch's worst case: ten 8 s timeouts and the nine waits between them
EXPORT_BOUND = 10 * 8 + 18
# figures whose runs ended otherwise than planned: the run as a whole then fails
FAILED = []
# the monitor's 20 copy attempts, each waiting up to 15 s for a header and 0.7 s after, then one export
CAPTURE_BOUND = 20 * (15 + 0.7) + EXPORT_BOUND


class LogTail:
    """Follows log.txt by its size, so that a poll every few milliseconds reads only new lines."""

    def __init__(self, session):
        self.path = session.data / "log.txt"
        self.offset = 0
        self.lines = []

    def poll(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                chunk = f.read()
        except FileNotFoundError:
            return self.lines
        end = chunk.rfind(b"\n") + 1
        self.offset += end
        for line in chunk[:end].decode("utf-8", "replace").splitlines():
            if line:
                self.lines.append(line[11:] if line.startswith("[") else line)
        return self.lines

    def count(self, message):
        return sum(1 for m in self.poll() if m == message)

    def wait_count(self, message, at_least, timeout, interval=0.005):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.count(message) >= at_least:
                return time.monotonic()
            time.sleep(interval)
        raise k.Failure(f"timed out waiting for {message!r} x{at_least}")


def environ_of(pid):
    try:
        return Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    except OSError:
        return []


def processes():
    """(pid, command line) of every process that can be read."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            yield int(entry), Path(f"/proc/{entry}/cmdline").read_bytes()
        except OSError:
            continue


def kestrova_pid(server):
    """The Unix process of this session's kestrova.exe: Wine starts it through wineserver, not as a
    child of the tmux pane, so it is found by the statistics server address in its environment."""
    marker = f"KESTROVA_TANKS_DB_BASE={server.url}".encode()
    for pid, command in processes():
        if b"kestrova.exe" in command and b"cmd" not in command.split(b"\0")[0].lower() and \
                marker in environ_of(pid):
            return pid
    raise k.Failure("no kestrova.exe process with this session's environment")


def our_prefix():
    """The prefix the figures' Wine programs run in, as scripts/wine-run chooses it."""
    return os.environ.get("WINEPREFIX", str(ROOT / "build" / "wineprefix"))


def wineserver_pid(prefix=None):
    prefix = prefix or our_prefix()
    for entry in os.listdir("/proc"):
        if entry.isdigit() and Path(f"/proc/{entry}/comm").exists():
            try:
                if not Path(f"/proc/{entry}/comm").read_text().strip().startswith("wineserver"):
                    continue
            except OSError:
                continue
            if f"WINEPREFIX={prefix}".encode() in environ_of(entry):
                return int(entry)
    return None


def thread_times(pid):
    """{thread id: (nanoseconds it ran, times it was put on a CPU)} from the scheduler's own count,
    which is exact; the clock ticks of /proc/PID/stat are 10 ms, a sixth of the whole goal over a
    minute."""
    times = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return times
    for tid in tids:
        try:
            ran, _waited, slices = Path(f"/proc/{pid}/task/{tid}/schedstat").read_text().split()
            times[int(tid)] = (int(ran), int(slices))
        except (OSError, ValueError):
            continue
    return times


def armed_session(args, server, replays, name, before_arming=None, extra_environment=None):
    """kestrova.exe at its hotkey loop, armed by one F1 capture, with that battle over."""
    environment = k.environment(server)
    environment.update(extra_environment or {})
    s = capture.new_session(args, name, config={"lang": "en", "wg_region": "eu"}, environment=environment)
    capture.run_to_hotkeys(s, first_start=False)
    if before_arming:
        before_arming(s)
    game = k.FakeGame(args, replays.windows, capture.NICK, RECORDING, write_seconds=0.2, hold_seconds=2)
    game.started()
    time.sleep(0.5)
    capture.press_f1(args, s)
    s.wait("the first capture", lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
    game.wait_ended()
    time.sleep(6 * POLL + 0.5)
    return s


class RowsOnScreen:
    """Whether the allies window's rows have reached the screen: the win-rate colours of its 55 % and
    60 % players in the left half of the root window, read straight from the X server. The screen is
    read into shared memory (MIT-SHM): the X server then only copies its frame buffer, so that a read
    every few milliseconds does not hold up the very window requests whose paint it times (sending
    3 MB down the socket at every read did, by tens of milliseconds a paint). Without the extension
    the image comes through the socket (XGetImage)."""

    WIDTH, HEIGHT = 800, 1000

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    class ShmSegment(ctypes.Structure):
        _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                    ("readOnly", ctypes.c_int)]

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(self.XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise k.Failure("cannot open the X display")
        self.root = self.x.XDefaultRootWindow(self.display)
        self.grabs, self.grab_seconds = 0, 0.0
        self.shared = self.shared_image()

    def shared_image(self):
        """An image in a shared memory segment attached to the X server, or None without MIT-SHM."""
        name = ctypes.util.find_library("Xext")
        if not name:
            return None
        xext, libc = ctypes.CDLL(name), ctypes.CDLL(None, use_errno=True)
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        if not xext.XShmQueryExtension(self.display):
            return None
        self.x.XDefaultScreen.argtypes = [ctypes.c_void_p]
        self.x.XDefaultVisual.restype = ctypes.c_void_p
        self.x.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        screen = self.x.XDefaultScreen(self.display)
        segment = self.ShmSegment()
        xext.XShmCreateImage.restype = ctypes.POINTER(self.XImage)
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_char_p, ctypes.POINTER(self.ShmSegment), ctypes.c_uint,
                                         ctypes.c_uint]
        image = xext.XShmCreateImage(self.display, self.x.XDefaultVisual(self.display, screen),
                                     self.x.XDefaultDepth(self.display, screen), 2, None, ctypes.byref(segment),
                                     self.WIDTH, self.HEIGHT)  # ZPixmap
        if not image:
            return None
        size = image.contents.bytes_per_line * image.contents.height
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        segment.shmid = libc.shmget(0, size, 0o1000 | 0o600)  # IPC_PRIVATE, IPC_CREAT
        if segment.shmid < 0:
            return None
        segment.shmaddr = libc.shmat(segment.shmid, None, 0)
        segment.readOnly = 0
        image.contents.data = ctypes.cast(segment.shmaddr, ctypes.POINTER(ctypes.c_char))
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(self.ShmSegment)]
        attached = xext.XShmAttach(self.display, ctypes.byref(segment))
        self.x.XSync(self.display, 0)
        libc.shmctl(segment.shmid, 0, None)  # IPC_RMID: the segment goes once both sides detach
        if not attached:
            return None
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(self.XImage), ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
        self.xext, self.segment = xext, segment  # kept alive with the image
        return image

    def screen_bytes(self):
        if self.shared:
            if not self.xext.XShmGetImage(self.display, self.root, self.shared, 0, 0, 0xFFFFFFFF):
                raise k.Failure("XShmGetImage failed")
            image = self.shared.contents
            self.check_format(image)
            return ctypes.string_at(image.data, image.bytes_per_line * image.height)
        image = self.x.XGetImage(self.display, self.root, 0, 0, self.WIDTH, self.HEIGHT, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise k.Failure("XGetImage failed")
        try:
            self.check_format(image.contents)
            return ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        finally:
            self.x.XFree(ctypes.cast(image.contents.data, ctypes.c_void_p))
            self.x.XFree(ctypes.cast(image, ctypes.c_void_p))

    @staticmethod
    def check_format(image):
        if image.bits_per_pixel != 32 or image.byte_order != 0:
            raise k.Failure("expected a 32-bit little-endian screen")

    def __call__(self):
        started = time.monotonic()
        data = self.screen_bytes()
        shown = all(data.count(bytes(reversed(colour))) > 20 for colour in (k.GREEN, k.LIGHT_BLUE))
        self.grabs += 1
        self.grab_seconds += time.monotonic() - started
        return shown

    def wait(self, timeout):
        """The moment a grab first showed the rows."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self():
                return time.monotonic()
        raise k.Failure("the rows did not reach the screen")


# after the hotkeys are listed: the console, its host and Wine's desktop finish starting meanwhile
STARTED_AFTER = 3
NOTIFICATION_MODES = (("notifications on", "1"), ("notifications off", "0"))
# the goals of the whole product, with the folder change notifications on
LATENCY_GOALS = {"mean": 0.15, "worst": 0.25}
IDLE_GOAL = 0.2  # kestrova.exe and the prefix's wineserver together, % of one core, in every phase
RAINBOW_BATTLES = 150_000  # past 100,000 battles a player's cell animates


def wine_pids(name):
    """This prefix's processes whose command line names `name` (Wine's own services among them)."""
    prefix = f"WINEPREFIX={our_prefix()}".encode()
    return [pid for pid, command in processes()
            if name.encode() in command.split(b"\0")[0] and prefix in environ_of(pid)]


SAMPLE_EVERY = 0.5  # a thread that ends within a phase keeps the time it was last seen with


def shares(pids, seconds, threads=None):
    """Percent of one core each process group used over `seconds`: {name: share}. With `threads`,
    the group of that name is also broken down: {thread id: (share, wake-ups per second)}."""
    def sample():
        return {name: {(pid, tid): t for pid in group for tid, t in thread_times(pid).items()}
                for name, group in pids.items()}
    before, started = sample(), time.monotonic()
    last = {name: dict(seen) for name, seen in before.items()}
    while (left := started + seconds - time.monotonic()) > 0:
        time.sleep(min(SAMPLE_EVERY, left))
        for name, seen in sample().items():
            last[name].update(seen)
    elapsed = time.monotonic() - started

    def spent(name, key):
        ran, slices = last[name][key]
        ran0, slices0 = before[name].get(key, (0, 0))
        return ran - ran0, slices - slices0
    measured = {name: 100.0 * sum(spent(name, key)[0] for key in last[name]) / 1e9 / elapsed for name in pids}
    if threads:
        measured["threads"] = {key[1]: (100.0 * ran / 1e9 / elapsed, slices / elapsed)
                               for key in last[threads] for ran, slices in [spent(threads, key)] if slices}
    return measured


class ControlPrefix:
    """A second prefix of the same Wine, with its services started and nothing of ours: its
    wineserver, measured over the same seconds as ours, is the floor each phase is held against. The
    floor is the wineserver's wake every 16 ms to update the time it shares with its processes, and
    what that costs drifts with the machine by a third or more within a run."""

    FOLDER = ROOT / "build" / "wineprefix-control"

    def __init__(self, args):
        self.environment = {**os.environ, "WINEPREFIX": str(self.FOLDER)}
        subprocess.run([args.wine_run], env=self.environment, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = wineserver_pid(str(self.FOLDER))
        if self.pid is None:
            raise k.Failure("the control prefix's wineserver did not start")

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.environment, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


CONTROL = None  # the ControlPrefix of the latency and idle figures


def idle_shares(pid, seconds):
    groups = {"kestrova": [pid] if pid else [], "wineserver": [p for p in [wineserver_pid()] if p],
              "winedevice": wine_pids("winedevice.exe"), "control": [CONTROL.pid] if CONTROL else []}
    return shares(groups, seconds, "kestrova" if pid else None)


def wine_baseline(idle_seconds, when):
    """Wine's own cost with no kestrova.exe running, the prefix's wineserver beside the control's."""
    measured = idle_shares(None, idle_seconds)
    print(f"idle: Wine's own over {idle_seconds} s with no kestrova.exe running ({when}): the prefix's "
          f"wineserver {measured['wineserver']:.3f} % and the control prefix's {measured['control']:.3f} % over "
          f"the same seconds, winedevice.exe {measured['winedevice']:.2f} % of one core (Wine's own, not ours: "
          "outside the goal)", flush=True)


def rainbow_answers():
    answers = k.wg_answers()
    veteran = capture.ACCOUNTS[1]
    answers[veteran] = {"statistics": {"all": {"battles": RAINBOW_BATTLES, "wins": RAINBOW_BATTLES * 55 // 100,
                                               "damage_dealt": RAINBOW_BATTLES * 1600}}}
    return answers


def latency_and_idle(args, runs, idle_seconds):
    """Both notification modes side by side in one run, then the rainbow's own cost."""
    global CONTROL
    CONTROL = ControlPrefix(args)
    try:
        wine_baseline(idle_seconds, "before the runs")
        shown = {}
        for mode, value in NOTIFICATION_MODES:
            shown[mode] = latency_and_idle_in(args, runs, idle_seconds, mode, value)
        rainbow(args, idle_seconds, shown[NOTIFICATION_MODES[0][0]])
        wine_baseline(idle_seconds, "after the runs")
    finally:
        CONTROL.close()
        CONTROL = None


def latency_and_idle_in(args, runs, idle_seconds, mode, value):
    """One mode's latency over `runs` battles and its idle phases; its share with the overlay shown."""
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": k.wg_answers(), "delay": SERVER_DELAY}]
    phases = []
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        def monitor_only(session):
            session.wait("the hotkeys", lambda: "Hotkeys:" in session.log_messages())
            time.sleep(STARTED_AFTER)
            phases.append(("at the hotkey loop before any capture (no overlay thread yet)",
                           idle_shares(kestrova_pid(server), idle_seconds)))

        s = armed_session(args, server, replays, f"fig-latency-{value}", monitor_only,
                          {"KESTROVA_FOLDER_NOTIFICATIONS": value})
        try:
            tail = LogTail(s)
            rows = RowsOnScreen()
            latencies = []
            # Without notifications the monitor finds a battle at its next poll, which falls anywhere
            # in the 300 ms after the file appears. Battles started straight after the wait below
            # would all meet the monitor at about the same point of its cycle (that wait ends on the
            # watcher's look after the last battle's end), and the mean would stand for that one
            # phase: each battle waits a share of a poll of its own first, one per stratum of the
            # cycle, in random order. The same offsets serve the notified mode, which has no cycle.
            rng = random.Random(args.seed)
            offsets = [(i + rng.random()) / runs * POLL for i in range(runs)]
            rng.shuffle(offsets)
            for offset in offsets:
                # a battle that starts while the last one's players file is still there shows its rows
                # again at once: the end point must be the new capture's
                k.wait_for("the last battle's players file to go", lambda: not k.players_files(s), timeout=10)
                if rows():
                    raise k.Failure("rows of the last battle still on screen")
                time.sleep(offset)
                game = k.FakeGame(args, replays.windows, capture.NICK, RECORDING, write_seconds=0.05,
                                  hold_seconds=2)
                game.started()
                latencies.append(rows.wait(timeout=30) - game.started_at)
                game.wait_ended()
                time.sleep(6 * POLL + 0.5)
            print_latency(mode, latencies, rows)

            pid = kestrova_pid(server)
            done = BattleWork(tail, server)
            game = k.FakeGame(args, replays.windows, capture.NICK, RECORDING, write_seconds=0.05,
                              hold_seconds=2 * idle_seconds + 30)
            game.started()
            done.wait()
            phases.append(("with the overlay shown in a battle", idle_shares(pid, idle_seconds)))
            k.press(args, "F2")  # hidden windows do not paint: what is left is the watcher and the monitor
            time.sleep(0.5)
            phases.append(("in a battle with the overlay hidden by F2", idle_shares(pid, idle_seconds)))
            k.press(args, "F2")
            game.wait_ended()
            time.sleep(5)  # the tables empty and the players file goes
            phases.append(("with no battle", idle_shares(pid, idle_seconds)))
            print_idle(mode, phases, idle_seconds)
            s.save_screen(f"fig-latency-{value}")
        finally:
            capture.end_session(s)
    return next(measured for what, measured in phases if "shown" in what)


def rainbow(args, idle_seconds, without):
    """The overlay shown in a battle whose roster has a player past 100,000 battles, whose cell
    animates: its cost against the same phase without one, notifications on."""
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": rainbow_answers(), "delay": SERVER_DELAY}]
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = armed_session(args, server, replays, "fig-rainbow", None, {"KESTROVA_FOLDER_NOTIFICATIONS": "1"})
        try:
            done = BattleWork(LogTail(s), server)
            game = k.FakeGame(args, replays.windows, capture.NICK, RECORDING, write_seconds=0.05,
                              hold_seconds=idle_seconds + 40)
            game.started()
            done.wait()
            measured = idle_shares(kestrova_pid(server), idle_seconds)
            game.wait_ended()
        finally:
            capture.end_session(s)
    total, before = measured["kestrova"] + measured["wineserver"], without["kestrova"] + without["wineserver"]
    print(f"idle: the rainbow animation of a player past 100,000 battles, overlay shown over {idle_seconds} s: "
          f"kestrova.exe {measured['kestrova']:.2f} % + the prefix's wineserver {measured['wineserver']:.2f} % = "
          f"{total:.2f} % against {before:.2f} % without it: the animation costs {total - before:+.2f} % of one "
          f"core (it repaints its cells every 150 ms while shown; outside the goal)")


ROSTER_RETRY_ENDS = ("Whole roster read; exports:", "Roster still incomplete; exports:",
                     "Состав прочитан полностью; экспортов:", "Состав всё ещё неполный; экспортов:",
                     "Склад прочитано повністю; експортів:", "Склад досі неповний; експортів:")


def roster_retries_ended(tail):
    return sum(1 for line in tail.poll() if line.startswith(ROSTER_RETRY_ENDS))


TANK_PATH = "/wotb/tanks/stats/"
TANK_PASS_QUIET = 3.0  # seconds without a tank request that end the pass and its retries


class BattleWork:
    """What a battle makes the program do once, awaited before an idle phase starts: the first
    paint; the roster retry, which exports again for up to 15 s since the battle's roster names one
    account only by its creation; and the tank pass that follows it, seen at the server."""

    def __init__(self, tail, server):
        self.tail, self.server = tail, server
        self.painted, self.retries_ended = tail.count(PAINT_LINE), roster_retries_ended(tail)
        self.tank_requests = len(server.requests(TANK_PATH))

    def wait(self):
        self.tail.wait_count(PAINT_LINE, self.painted + 1, timeout=30)
        k.wait_for("the roster retry to end", lambda: roster_retries_ended(self.tail) > self.retries_ended,
                   timeout=25)
        k.wait_for("the tank pass to start", lambda: len(self.server.requests(TANK_PATH)) > self.tank_requests,
                   timeout=30)
        seen, quiet_since = len(self.server.requests(TANK_PATH)), time.monotonic()
        deadline = quiet_since + 60
        while time.monotonic() - quiet_since < TANK_PASS_QUIET:
            if time.monotonic() > deadline:
                raise k.Failure("the tank pass did not end")
            time.sleep(0.2)
            if (now := len(self.server.requests(TANK_PATH))) != seen:
                seen, quiet_since = now, time.monotonic()


def print_latency(mode, latencies, rows):
    mean, worst = statistics.mean(latencies), max(latencies)
    print(f"latency ({mode}): live file -> the allies window's rows on screen over {len(latencies)} battles: "
          f"mean {mean:.3f} s, median {statistics.median(latencies):.3f} s, min {min(latencies):.3f} s, "
          f"max {worst:.3f} s (screen read every {rows.grab_seconds / max(rows.grabs, 1) * 1000:.0f} ms, "
          f"{'through shared memory' if rows.shared else 'through the X socket'}); each: "
          f"{' '.join(f'{seconds:.3f}' for seconds in latencies)}")
    # Polling, a battle is claimed at the first look that sees its file with its header: half a poll
    # on average, one at worst, plus the answer. Notified, the floor is the answer, the copy, the
    # export and one paint.
    floor = "the answer's" if "on" in mode.split() else f"half a {POLL * 1000:.0f} ms poll + the answer's"
    print(f"latency ({mode}): mean {mean:.3f} s (goal <= {LATENCY_GOALS['mean']:.2f} s: "
          f"mean / goal = {mean / LATENCY_GOALS['mean']:.2f}x), worst {worst:.3f} s (goal <= "
          f"{LATENCY_GOALS['worst']:.2f} s: worst / goal = {worst / LATENCY_GOALS['worst']:.2f}x); floor: "
          f"{floor} {SERVER_DELAY * 1000:.0f} ms, the copy, the export and one paint")


def print_idle(mode, phases, idle_seconds):
    for what, measured in phases:
        total = measured["kestrova"] + measured["wineserver"]
        print(f"idle ({mode}): over {idle_seconds} s {what}: kestrova.exe {measured['kestrova']:.3f} % + the "
              f"prefix's wineserver {measured['wineserver']:.3f} % = {total:.3f} % of one core (goal <= "
              f"{IDLE_GOAL} %: {'met' if total <= IDLE_GOAL else 'NOT met'}); winedevice.exe "
              f"{measured['winedevice']:.2f} % beside, Wine's own, outside the goal")
        own = measured["kestrova"] + measured["wineserver"] - measured["control"]
        print(f"idle ({mode}): {what}: the control prefix's wineserver {measured['control']:.3f} % over the "
              f"same seconds; the program's own share, kestrova.exe + the wineserver's rise above the control = "
              f"{own:.3f} % of one core")
        if measured.get("threads"):
            busiest = sorted(measured["threads"].items(), key=lambda item: -item[1][0])
            print(f"idle ({mode}): {what}: kestrova.exe's threads, % of one core and wake-ups a second: " +
                  ", ".join(f"{tid} {share:.3f} % {wakes:.1f}/s" for tid, (share, wakes) in busiest))
    print(f"idle ({mode}): under Wine the wineserver does for kestrova.exe what the Windows kernel would "
          "(waits, messages, timers, file notifications), so its share is counted with the program's; it "
          "also serves Wine's own services and the fake game")


def memory(args, megabytes):
    folder = Path(tempfile.mkdtemp(prefix="fig-memory-", dir=args.scratch))
    recording = folder / "big.wotreplay"
    subprocess.run([args.write_recording, str(recording), str(megabytes)], check=True, stdout=subprocess.DEVNULL)
    size = recording.stat().st_size
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": k.wg_answers()}]
    with harness.StatsServer(args.scratch, paths) as server:
        peaks = {}
        for name, source in (("small", RECORDING), ("big", recording)):
            out = folder / f"{name}.json"
            code, peak = run_measured(args, [args.export, str(source), str(out), "--quiet"],
                                      export_environment(server.url, folder))
            if code != 0 or not out.exists():
                raise k.Failure(f"the {name} export failed with {code}")
            peaks[name] = peak
    shutil.rmtree(folder, ignore_errors=True)
    print(f"memory: kestrova-export peak resident set {peaks['big'] / 2**20:.1f} MiB for a "
          f"{size / 2**20:.1f} MiB recording: {peaks['big'] / size:.2f}x its size (goal <= 1.5x); "
          f"{peaks['small'] / 2**20:.1f} MiB for the 1 KB battle, so the recording itself costs "
          f"{(peaks['big'] - peaks['small']) / size:.2f}x")


def run_measured(args, command, environment):
    """Exit code (negative for a signal) and peak resident bytes of one command. It is started by the
    small bench_peak_memory: a child of this Python process would report at least this process's own
    peak, which Linux carries over fork and exec."""
    result = subprocess.run([args.peak_memory, *command], env=environment, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, check=True)
    code, peak = result.stdout.split()
    return int(code), int(peak)


def export_environment(url, folder, stats_url=None):
    environment = {key: value for key, value in os.environ.items() if not key.startswith("KESTROVA_")}
    environment.update({
        "LOCALAPPDATA": str(folder),
        "KESTROVA_TANKS_DB_BASE": url,
        "KESTROVA_WG_API_HOST_EU": stats_url or url,
        "KESTROVA_WG_APPLICATION_IDS": ",".join(harness.WG_IDS),
        "no_proxy": "127.0.0.1,localhost",
    })
    return environment


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# the statistics client's retry rules: ten attempts, 400 ms x n after failed attempt n, 8 s per request
ATTEMPTS = 10
REQUEST_TIMEOUT = 8
HUGE_BODY = 80 << 20  # past the client's 64 MB cap on an answer


def retry_sleeps(failed):
    """Seconds the client sleeps after `failed` failed attempts (none after the tenth)."""
    return sum(0.4 * n for n in range(1, min(failed, ATTEMPTS - 1) + 1))


class OutagePlan:
    """One outage as the account service plays it, and what the export must then do: export after
    `attempts` requests, or fail after them; `network_errors` of those attempts get no answer in time
    (refused or timed out); `bound` is the longest the whole export may take."""

    def __init__(self, kind, steps, exports, attempts, network_errors, seconds):
        self.kind, self.steps, self.exports = kind, steps, exports
        self.attempts, self.network_errors = attempts, network_errors
        failed = attempts - 1 if exports else attempts
        self.bound = seconds + retry_sleeps(failed) + OUTAGE_SLACK

    @property
    def expected(self):
        return f"{'exports' if self.exports else 'fails'} after {self.attempts}"


# start-up, both tank database downloads and the file: generous, a run past it has hung somewhere
OUTAGE_SLACK = 6.0


def outage(rng):
    """One random outage plan."""
    kind = rng.choice(["refused", "slow", "5xx", "broken JSON", "error document", "huge body"])
    good = {"accounts": k.wg_answers()}
    if kind == "refused":
        return OutagePlan(kind, None, False, ATTEMPTS, ATTEMPTS, 0)
    if kind == "slow":
        # an answer past the 8 s timeout is a network error and one more attempt
        timeouts = rng.randint(0, 2)
        answer = round(rng.uniform(0.2, 3.0), 2)
        steps = ([{"delay": REQUEST_TIMEOUT + 1, "accounts": k.wg_answers(), "times": timeouts}] if timeouts else []) + \
            [dict(good, delay=answer)]
        return OutagePlan(kind, steps, True, timeouts + 1, timeouts, timeouts * REQUEST_TIMEOUT + answer)
    if kind == "error document":
        # the service refuses the request itself (not the id, not a passing limit): no retry mends that
        steps = [{"body": {"status": "error", "error": {"code": 402, "message": "ACCOUNT_ID_LIST_LIMIT_EXCEEDED"}}}]
        return OutagePlan(kind, steps, False, 1, 0, 0)
    if kind == "huge body":
        times = rng.randint(1, 2)  # each one is 80 MB over the loopback
        return OutagePlan(kind, [{"size": HUGE_BODY, "times": times}, good], True, times + 1, 0, 4.0 * times)
    # a burst of bad answers: shorter than the ten attempts it exports, as long as them it fails
    times = rng.choice([rng.randint(1, 4), rng.randint(5, 9), ATTEMPTS])
    if kind == "5xx":
        bad = {"status": rng.choice([500, 502, 503, 504]), "raw": "unavailable"}
    else:
        # an unreadable answer is a failed attempt like a bad status, only without a log line
        bad = {"raw": rng.choice(['{"status": "ok", "data": {"1001": {"statis', "<html>", "", "{]"])}
    exports = times < ATTEMPTS
    return OutagePlan(kind, [dict(bad, times=times), good], exports, times + 1 if exports else times, 0, 0)


class NativeExport:
    """kestrova-export of the bench build, over plain HTTP through libcurl."""

    name = "Linux, libcurl, HTTP"

    def __init__(self, args):
        self.exe = args.export

    def server(self, folder, paths):
        return harness.StatsServer(str(folder), paths)

    def unused_url(self):
        return f"http://127.0.0.1:{closed_port()}"

    def run(self, folder, stats_url, tank_url, timeout):
        command = [self.exe, str(RECORDING), str(folder / "players.json"), "--quiet"]
        return run_timed(command, export_environment(tank_url, folder, stats_url), timeout)


class WindowsExport:
    """kestrova-export.exe under Wine through WinHTTP, over HTTPS trusting the test CA from the
    prefix's machine Root store, as a player's Windows does. When this prefix cannot be made to trust
    the test CA, the same runs go over HTTP (WinHTTP's retries and timeouts are the same) and the
    figure says so."""

    def __init__(self, args):
        self.exe, self.wine_run = args.export_windows, args.wine_run
        self.tls_dir = Path(args.test_ca_dir)
        self.name = "Windows under Wine, WinHTTP, HTTPS"
        # puts the test CA of tls_dir into the prefix's Root store (and shows WinHTTP refusing it before)
        setup = subprocess.run([args.wine_run, args.test_ca_setup], stdin=subprocess.DEVNULL, capture_output=True,
                               text=True, timeout=120)
        if setup.returncode != 0:
            reason = (setup.stdout.strip().splitlines() or ["no output"])[-1]
            print(f"outages: the test CA is not trusted in this prefix ({reason}); WinHTTP runs over HTTP")
            self.tls_dir = None
            self.name = "Windows under Wine, WinHTTP, HTTP"

    def server(self, folder, paths):
        return harness.StatsServer(str(folder), paths, tls_dir=str(self.tls_dir) if self.tls_dir else None)

    def unused_url(self):
        return f"{'https://localhost' if self.tls_dir else 'http://127.0.0.1'}:{closed_port()}"

    def run(self, folder, stats_url, tank_url, timeout):
        environment = export_environment(tank_url, folder, stats_url)
        # Wine gives a program started from Unix its own LOCALAPPDATA; a child keeps its parent's
        launcher = folder / "launch.cmd"
        launcher.write_text(f'@set "LOCALAPPDATA={ui.windows_path(folder)}"\r\n'
                            f'@"{ui.windows_path(Path(self.exe).resolve())}" %*\r\n@exit /b %errorlevel%\r\n')
        command = [self.wine_run, "cmd", "/c", ui.windows_path(launcher), ui.windows_path(RECORDING),
                   ui.windows_path(folder / "players.json"), "--quiet"]
        return run_timed(command, environment, timeout)


def run_timed(command, environment, timeout):
    """Exit code and seconds of one run; a run past `timeout` is killed and gives None."""
    started = time.monotonic()
    try:
        code = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        code = None
    return code, time.monotonic() - started


def outage_result(plan, code, seconds, folder, requests):
    """What went otherwise than the plan says, or an empty list."""
    wrong = []
    if code is None:
        return [f"killed after {seconds:.1f} s"]
    if seconds > plan.bound:
        wrong.append(f"took {seconds:.1f} s")
    if code not in (0, 1):
        wrong.append(f"crashed ({code})")
    elif (code == 0) != plan.exports:
        wrong.append("exported" if code == 0 else "failed")
    out = folder / "players.json"
    if plan.exports and code == 0:
        try:
            records = json.loads(out.read_text(encoding="utf-8"))
            if not (isinstance(records, list) and records and all(r.get("battles") for r in records)):
                wrong.append("a players file without statistics")
        except (OSError, ValueError, UnicodeDecodeError):
            wrong.append("no readable players file")
    elif out.exists():
        wrong.append("a players file after a failure")
    log = (folder / "Kestrova" / "log.txt")
    log = log.read_text(encoding="utf-8", errors="replace") if log.exists() else ""
    network_errors = log.count("[wg] network error for ")
    tried = requests if plan.steps is not None else network_errors
    if tried != plan.attempts:
        wrong.append(f"{tried} attempts")
    if network_errors != plan.network_errors:
        wrong.append(f"{network_errors} network errors")
    return wrong


def outages(args, count, seed, parallel):
    rng = random.Random(seed)
    plans = [outage(rng) for _ in range(count)]
    runners = [NativeExport(args)] + ([WindowsExport(args)] if args.export_windows else [])
    for runner in runners:
        outages_through(runner, plans, seed, parallel, args.scratch)


def outages_through(runner, plans, seed, parallel, scratch):
    folder = Path(tempfile.mkdtemp(prefix="fig-outages-", dir=scratch))

    def one(index, plan):
        paths = harness.tank_db_steps()
        if plan.steps:
            paths["/wotb/account/info/"] = plan.steps
        work = folder / str(index)
        work.mkdir()
        with runner.server(work, paths) as server:
            stats_url = runner.unused_url() if plan.steps is None else server.url
            # twice the bound, so that a run past it is measured, not cut at the bound
            code, seconds = runner.run(work, stats_url, server.url, timeout=2 * plan.bound + 30)
            requests = len(server.requests("/wotb/account/info/"))
        wrong = outage_result(plan, code, seconds, work, requests)
        if not wrong:
            shutil.rmtree(work, ignore_errors=True)
        return plan, seconds, wrong, work

    tally = {}
    kept = []
    with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
        for plan, seconds, wrong, work in pool.map(lambda p: one(*p), enumerate(plans)):
            entry = tally.setdefault(plan.kind, {"runs": 0, "as planned": 0, "otherwise": [], "slowest": 0.0})
            entry["runs"] += 1
            if wrong:
                entry["otherwise"].append(f"{plan.expected} in {plan.bound:.0f} s: " + ", ".join(wrong))
                kept.append((plan, work))
            else:
                entry["as planned"] += 1
            entry["slowest"] = max(entry["slowest"], seconds / plan.bound)
    if not kept:
        shutil.rmtree(folder, ignore_errors=True)
    count = len(plans)
    print(f"outages ({runner.name}): {count} exports (seed {seed}), each bounded by its plan (its requests, "
          f"timeouts and retry sleeps + {OUTAGE_SLACK:.0f} s)")
    for kind, entry in sorted(tally.items()):
        print(f"outages:   {kind:14} runs {entry['runs']}, as planned {entry['as planned']}, "
              f"slowest {entry['slowest']:.2f}x its bound")
        for line in sorted(set(entry["otherwise"])):
            print(f"outages:     OTHERWISE x{entry['otherwise'].count(line)}: {line}")
    # a run that ended otherwise keeps its work folder: the export's log, the server's requests and log
    for plan, work in kept:
        print(f"outages:     kept ({plan.kind}, {plan.expected}): {work} (the export's Kestrova/log.txt, "
              f"the server's server_*/requests.jsonl)")
    good = sum(e["as planned"] for e in tally.values())
    print(f"outages ({runner.name}): {good} of {count} ended as their plan says"
          f"{'' if good == count else ' — FAILED'}")
    if good != count:
        FAILED.append(f"outages through {runner.name}")


def faulty_recording(rng, folder, index, clean):
    """A recording and the fake-game options for one faulty battle."""
    kind = rng.choice(["cut", "corrupted", "writer dies"])
    if kind == "cut":
        return kind, RECORDING, ["--stop-after-bytes", str(rng.randint(1, len(clean)))], None
    if kind == "corrupted":
        data = bytearray(clean)
        for _ in range(rng.randint(1, 16)):
            data[rng.randrange(len(data))] = rng.randrange(256)
        path = folder / f"corrupted_{index}.wotreplay"
        path.write_bytes(bytes(data))
        return kind, path, [], None
    return kind, RECORDING, [], rng.uniform(0.05, 0.6)


DETECTED = "[auto] New battle detected — fetching players..."
CAPTURE_OUTCOMES = {"[auto] Players list received": "captured", "[auto] Export finished with error": "export failed",
                    "[auto] Failed to copy data.wotreplay": "copy failed"}
# outcomes of a faulty battle that the product must never give: each one fails the figure
CAPTURE_FAULTS = ("not seen", "hung", "unparsable players file", "process ended", "folder held")


def captures(args, count, seed):
    rng = random.Random(seed)
    clean = RECORDING.read_bytes()
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": k.wg_answers()}]
    tally = {}
    untidy = 0
    folder = Path(tempfile.mkdtemp(prefix="fig-captures-", dir=args.scratch))
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = armed_session(args, server, replays, "fig-captures")
        try:
            tail = LogTail(s)
            longest = 0.0
            played = 0
            for index in range(count):
                kind, recording, extra, dies_after = faulty_recording(rng, folder, index, clean)
                detected = tail.count(DETECTED)
                ended = sum(tail.count(line) for line in CAPTURE_OUTCOMES)
                game = k.FakeGame(args, replays.windows, capture.NICK, recording, write_seconds=0.8,
                                  hold_seconds=0.8, extra=extra)
                game.started()
                played += 1
                recording_folder = replays.unix / f"recording_{capture.NICK}.wotbreplay"
                if dies_after is not None:
                    time.sleep(dies_after)
                    game.kill()
                    time.sleep(1.0)
                    tidied = remove_folder(recording_folder)
                elif game_tidied(game):
                    tidied = True
                else:
                    untidy += 1
                    tidied = remove_folder(recording_folder)
                entry = tally.setdefault(kind, {})

                def count_as(outcome, n=1):
                    entry[outcome] = entry.get(outcome, 0) + n

                # every battle here keeps its live file for a second or more: past the monitor's two polls
                if not _wait(lambda: tail.count(DETECTED) > detected, max(0.0, game.started_at + 3 - time.monotonic())):
                    count_as("not seen")
                else:
                    outcome = "hung"
                    if _wait(lambda: sum(tail.count(line) for line in CAPTURE_OUTCOMES) > ended,
                             game.started_at + CAPTURE_BOUND - time.monotonic()):
                        outcome = CAPTURE_OUTCOMES[[m for m in tail.poll() if m in CAPTURE_OUTCOMES][-1]]
                    longest = max(longest, time.monotonic() - game.started_at)
                    count_as(outcome)
                if not tidied:
                    count_as("folder held")
                bad_files = unparsable_players_files(s)
                if bad_files:
                    count_as("unparsable players file", len(bad_files))
                if not k.alive(s):
                    count_as("process ended")
                    break
                if entry.get("hung") or not tidied:
                    break  # what follows would only repeat it
                time.sleep(6 * POLL + 0.4)  # the latch lets go
            alive = k.alive(s)
            s.save_screen("fig-captures")
        finally:
            capture.end_session(s)
    shutil.rmtree(folder, ignore_errors=True)
    faults = sum(n for entry in tally.values() for outcome, n in entry.items() if outcome in CAPTURE_FAULTS)
    print(f"captures: {played} of {count} faulty battles played (seed {seed}); kestrova.exe "
          f"{'still running' if alive else 'ENDED'}; longest wait for a capture's outcome from the live file's "
          f"creation {longest:.1f} s (bound {CAPTURE_BOUND:.0f} s); fake-game could not remove its recording "
          f"folder {untidy} times (removed after it)")
    for kind, entry in sorted(tally.items()):
        print(f"captures:   {kind:12} " + ", ".join(f"{key} {value}" for key, value in sorted(entry.items())))
    print(f"captures: {faults} faults ({', '.join(CAPTURE_FAULTS)})"
          f"{' — FAILED' if faults or played < count or not alive else ''}")
    if faults or played < count or not alive:
        FAILED.append("captures")


def game_tidied(game):
    """Whether fake-game ended its battle and removed the recording folder itself. One that could not
    remove it (the game meets the same while a reader holds the file) is no fault of the figure's."""
    rest = game.process.stdout.read()
    code = game.process.wait(timeout=60)
    if code == 0 and "ended" in rest:
        return True
    if "cannot remove" not in rest:
        raise k.Failure(f"fake-game ended with {code}: {rest!r}")
    return False


def remove_folder(path, timeout=20.0):
    """Removes a recording folder left behind, waiting while a reader still holds a file in it."""
    def gone():
        shutil.rmtree(path, ignore_errors=True)
        return not path.exists()
    return _wait(gone, timeout)


def _wait(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def unparsable_players_files(session):
    bad = []
    for name in k.players_files(session):
        try:
            if not isinstance(json.loads((session.data / name).read_text(encoding="utf-8")), list):
                bad.append(name)
        except FileNotFoundError:
            pass  # the overlay deleted it after the battle
        except (ValueError, UnicodeDecodeError):
            bad.append(name)
    return bad


TANK_PAINT_LINE = "Drew tank statistics"
TANK_CELLS_GOAL = 1.5
FOURTEEN = [1001 + i for i in range(7)] + [2001 + i for i in range(7)]


def fourteen_players(path, with_vehicles):
    """A recording of 14 players, the author (capture.NICK) and a mate in one platoon, each in a tank
    of his own, or in none when `with_vehicles` is false."""
    import make_export_fixtures as ef
    import make_fixtures as mf
    categories = {a: 0 if a < 2000 else 1 for a in FOURTEEN}
    players = []
    for index, account in enumerate(FOURTEEN):
        fields = {"prebattle_id": 77} if account in (1001, 1002) else {}
        if with_vehicles:
            fields["serialized_veh_data"] = ef.tank(513 + 16 * index)
        players.append(ef.player(account, capture.NICK if account == 1001 else f"Player_{account}",
                                 1 if account < 2000 else 2, **fields))
    path.write_bytes(mf.recording([mf.packet(22, b"\x01" * 16),
                                   mf.create_packet(capture.NICK, ef.base_record(FOURTEEN, categories)),
                                   mf.method_packet(47, players, clock=0.5)]))
    return path


def tank_statistics(args, runs):
    folder = Path(tempfile.mkdtemp(prefix="fig-tanks-", dir=args.scratch))
    battles = {True: fourteen_players(folder / "tanks.wotreplay", True),
               False: fourteen_players(folder / "no_tanks.wotreplay", False)}
    accounts = {str(a): k.statistics(i % 4) for i, a in enumerate(FOURTEEN)}
    accounts.update(k.wg_answers())  # the battle that arms the monitor
    tanks = {str(a): {"battles": 10 + i, "wins": 6 + i // 2, "damage_dealt": 15000} for i, a in enumerate(FOURTEEN)}
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": accounts, "delay": SERVER_DELAY}]
    paths["/wotb/tanks/stats/"] = [{"tanks": tanks, "delay": SERVER_DELAY}]
    first_paint = {True: [], False: []}
    tank_cells = []
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = armed_session(args, server, replays, "fig-tanks")
        try:
            tail = LogTail(s)
            for _ in range(runs):
                for with_vehicles in (True, False):  # interleaved, so that a drift of the machine hits both
                    painted, tank_painted = tail.count(PAINT_LINE), tail.count(TANK_PAINT_LINE)
                    game = k.FakeGame(args, replays.windows, capture.NICK, battles[with_vehicles],
                                      write_seconds=0.05, hold_seconds=4)
                    game.started()
                    try:
                        paint = tail.wait_count(PAINT_LINE, painted + 1, timeout=30)
                    except k.Failure:
                        print("\n".join(tail.poll()[-60:]))  # what the session did instead
                        raise
                    first_paint[with_vehicles].append(paint - game.started_at)
                    if with_vehicles:
                        tank_cells.append(tail.wait_count(TANK_PAINT_LINE, tank_painted + 1, timeout=30) - paint)
                    game.wait_ended()
                    time.sleep(6 * POLL + 0.5)
            s.save_screen("fig-tanks")
        finally:
            capture.end_session(s)
        requests = len(server.requests("/wotb/tanks/stats/"))
    shutil.rmtree(folder, ignore_errors=True)
    with_pass, without = statistics.median(first_paint[True]), statistics.median(first_paint[False])
    print(f"tanks: live file -> first paint with rows over {runs} battles of 14 players each: median "
          f"{with_pass:.3f} s with the tank pass, {without:.3f} s without (no vehicles, so the pass asks "
          f"nothing); with - without = {with_pass - without:+.3f} s (goal <= 0, within the 300 ms poll's "
          f"phase); means {statistics.mean(first_paint[True]):.3f} s and {statistics.mean(first_paint[False]):.3f} s")
    print(f"tanks: first paint -> per-tank cells painted, every request answered after "
          f"{SERVER_DELAY * 1000:.0f} ms: median {statistics.median(tank_cells):.3f} s, max {max(tank_cells):.3f} s "
          f"(goal <= {TANK_CELLS_GOAL:.1f} s: max / goal = {max(tank_cells) / TANK_CELLS_GOAL:.2f}x); "
          f"{requests} tank requests for {runs} battles (the arming battle's included)")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--exe", "--fake-game", "--press-key", "--wine-run", "--export", "--write-recording",
                   "--peak-memory", "--artifacts"):
        parser.add_argument(option, required=True)
    # the Windows export for the outages through WinHTTP; without it they run on Linux only
    parser.add_argument("--export-windows")
    parser.add_argument("--test-ca-setup")
    parser.add_argument("--test-ca-dir", default=str(ROOT / "build" / "windows" / "test-ca"))
    parser.add_argument("--latency-runs", type=int, default=10)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--megabytes", type=int, default=20)
    parser.add_argument("--outages", type=int, default=100)
    parser.add_argument("--captures", type=int, default=200)
    parser.add_argument("--tank-runs", type=int, default=10)
    parser.add_argument("--parallel", type=int, default=10)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    print(f"figures: {os.cpu_count()} cores", flush=True)
    parser.add_argument("only", nargs="*", help="latency, memory, outages, captures or tanks (default: all)")
    args = parser.parse_args()
    figures = ["latency", "memory", "outages", "captures", "tanks"]
    if set(args.only) - set(figures):
        parser.error(f"figures are {', '.join(figures)}")
    k.in_scratch(args)
    wanted = set(args.only or figures)
    if "latency" in wanted:
        latency_and_idle(args, args.latency_runs, args.idle_seconds)
    if "memory" in wanted:
        memory(args, args.megabytes)
    if "outages" in wanted:
        outages(args, args.outages, args.seed, args.parallel)
    if "captures" in wanted:
        captures(args, args.captures, args.seed)
    if "tanks" in wanted:
        tank_statistics(args, args.tank_runs)
    if FAILED:
        print(f"figures: FAILED {', '.join(FAILED)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
