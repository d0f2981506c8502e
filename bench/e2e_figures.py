#!/usr/bin/env python3
"""The product's figures, measured in one run and printed as ratios against their goals:

  latency   the fake game creates the live file -> the first overlay paint with rows (the
            overlay's "Drew squad icon" line, written once per overlay thread at its first paint of
            a platoon row), against two 300 ms polls plus one request that the server answers
            after 50 ms
  idle      CPU time of kestrova.exe (and of the prefix's wineserver) over 60 s with an overlay
            shown during a battle, then over 60 s after the battle
  memory    peak resident set of kestrova-export (release build, Linux, wait4's ru_maxrss) while
            exporting a 20 MB recording, against the recording's size
  outages   exports through kestrova-export against statistics outages of random kinds
  captures  automatic captures by kestrova.exe of fake-game battles whose recordings are cut,
            corrupted or whose writer dies mid-write
  tanks     battles of 14 players with the statistics in each player's tank: the first paint with
            rows against the same battle whose players have no vehicle (so the tank pass asks
            nothing), and the first paint -> the paint of the per-tank cells ("Drew tank
            statistics"), with the server answering every request after 50 ms

Needs an X display (scripts/run-bench-e2e gives it one) and the Windows and bench builds.
"""

import argparse
import concurrent.futures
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


def kestrova_pid(server):
    """The Unix process of this session's kestrova.exe: Wine starts it through wineserver, not as a
    child of the tmux pane, so it is found by the statistics server address in its environment."""
    marker = f"KESTROVA_TANKS_DB_BASE={server.url}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            command = Path(f"/proc/{entry}/cmdline").read_bytes()
        except OSError:
            continue
        if b"kestrova.exe" in command and b"cmd" not in command.split(b"\0")[0].lower() and \
                marker in environ_of(entry):
            return int(entry)
    raise k.Failure("no kestrova.exe process with this session's environment")


def wineserver_pid():
    prefix = os.environ.get("WINEPREFIX", str(ROOT / "build" / "wineprefix"))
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


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text()
    fields = fields[fields.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle_share(pid, wineserver, seconds):
    """Percent of one core used by kestrova.exe and by the prefix's wineserver over `seconds`."""
    pids = [pid] + ([wineserver] if wineserver else [])
    before, started = [cpu_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    shares = [100.0 * (cpu_seconds(p) - b) / elapsed for p, b in zip(pids, before)]
    return shares[0], shares[1] if wineserver else float("nan")


def armed_session(args, server, replays, name, before_arming=None):
    """kestrova.exe at its hotkey loop, armed by one F1 capture, with that battle over."""
    s = capture.new_session(args, name, config={"lang": "en", "wg_region": "eu"}, environment=k.environment(server))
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


def latency_and_idle(args, runs, idle_seconds):
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": k.wg_answers(), "delay": SERVER_DELAY}]
    phases = []
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        def monitor_only(session):
            session.wait("the hotkeys", lambda: "Hotkeys:" in session.log_messages())
            time.sleep(1)
            pid = kestrova_pid(server)
            phases.append(("at the hotkey loop before any capture (no overlay thread yet)",
                           idle_share(pid, wineserver_pid(), idle_seconds)))

        s = armed_session(args, server, replays, "fig-latency", monitor_only)
        try:
            tail = LogTail(s)
            latencies = []
            for _ in range(runs):
                painted = tail.count(PAINT_LINE)
                game = k.FakeGame(args, replays.windows, capture.NICK, RECORDING, write_seconds=0.05,
                                  hold_seconds=2)
                game.started()
                latencies.append(tail.wait_count(PAINT_LINE, painted + 1, timeout=30) - game.started_at)
                game.wait_ended()
                time.sleep(6 * POLL + 0.5)
            floor = 2 * POLL + SERVER_DELAY
            # the first poll falls anywhere in the 300 ms after the file appears
            mean_floor = 1.5 * POLL + SERVER_DELAY
            median = statistics.median(latencies)
            print(f"latency: live file -> first paint with rows over {runs} battles: median {median:.3f} s, "
                  f"min {min(latencies):.3f} s, max {max(latencies):.3f} s")
            print(f"latency: floor (two {POLL * 1000:.0f} ms polls + one request answered after "
                  f"{SERVER_DELAY * 1000:.0f} ms) {floor:.3f} s; median / floor = {median / floor:.2f}x, "
                  f"median - floor = {median - floor:+.3f} s (goal <= +0.300 s), "
                  f"worst - floor = {max(latencies) - floor:+.3f} s; against the floor with the first "
                  f"poll's phase averaged ({mean_floor:.3f} s): mean - that = "
                  f"{statistics.mean(latencies) - mean_floor:+.3f} s")

            pid, wineserver = kestrova_pid(server), wineserver_pid()
            painted = tail.count(PAINT_LINE)
            game = k.FakeGame(args, replays.windows, capture.NICK, RECORDING, write_seconds=0.05,
                              hold_seconds=2 * idle_seconds + 10)
            game.started()
            tail.wait_count(PAINT_LINE, painted + 1, timeout=30)
            time.sleep(1)
            phases.append(("with the overlay shown in a battle", idle_share(pid, wineserver, idle_seconds)))
            k.press(args, "F2")  # hidden windows do not paint: what is left is the watcher and the monitor
            time.sleep(0.5)
            phases.append(("in a battle with the overlay hidden by F2", idle_share(pid, wineserver, idle_seconds)))
            k.press(args, "F2")
            game.wait_ended()
            time.sleep(5)  # the tables empty and the players file goes
            phases.append(("with no battle", idle_share(pid, wineserver, idle_seconds)))
            for what, (own, server_share) in phases:
                print(f"idle: kestrova.exe over {idle_seconds} s {what}: {own:.2f} % of one core (goal < 1 %); "
                      f"wineserver {server_share:.2f} %")
            s.save_screen("fig-latency")
        finally:
            capture.end_session(s)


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
            code, peak = run_measured([args.export, str(source), str(out), "--quiet"],
                                      export_environment(server.url, folder))
            if code != 0 or not out.exists():
                raise k.Failure(f"the {name} export failed with {code}")
            peaks[name] = peak
    shutil.rmtree(folder, ignore_errors=True)
    print(f"memory: kestrova-export peak resident set {peaks['big'] / 2**20:.1f} MiB for a "
          f"{size / 2**20:.1f} MiB recording: {peaks['big'] / size:.2f}x its size (goal < 3x); "
          f"{peaks['small'] / 2**20:.1f} MiB for the 1 KB battle, so the recording itself costs "
          f"{(peaks['big'] - peaks['small']) / size:.2f}x")


def run_measured(command, environment, timeout=None):
    """Exit code (negative for a signal) and peak resident bytes of one child, from wait4."""
    process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_maxrss * 1024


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


def outage(rng):
    """One random outage: its kind and the account service's script (bad answers, then good ones
    unless the outage lasts through all ten attempts)."""
    kind = rng.choice(["refused", "slow", "5xx", "broken JSON", "huge body"])
    times = rng.choice([rng.randint(1, 4), 10])
    good = {"accounts": k.wg_answers()}
    if kind == "refused":
        return kind, None
    if kind == "slow":
        timeouts = rng.randint(0, 1)
        steps = [{"delay": 9, "accounts": k.wg_answers(), "times": timeouts}] if timeouts else []
        return kind, steps + [{"delay": round(rng.uniform(0.2, 3.0), 2), "accounts": k.wg_answers()}]
    if kind == "5xx":
        bad = {"status": rng.choice([500, 502, 503, 504]), "raw": "unavailable"}
    elif kind == "broken JSON":
        bad = {"raw": rng.choice(['{"status": "ok", "data": {"1001": {"statis', "<html>", "", "{]"])}
    else:
        bad = {"size": 80 << 20}
        times = min(times, 2)  # each one is 80 MB over the loopback
    return kind, [dict(bad, times=times), good]


def outages(args, count, seed, parallel):
    rng = random.Random(seed)
    plans = [outage(rng) for _ in range(count)]
    folder = Path(tempfile.mkdtemp(prefix="fig-outages-", dir=args.scratch))
    tally = {}

    def one(index, plan):
        kind, steps = plan
        paths = harness.tank_db_steps()
        if steps:
            paths["/wotb/account/info/"] = steps
        work = folder / str(index)
        work.mkdir()
        with harness.StatsServer(str(work), paths) as server:
            stats_url = f"http://127.0.0.1:{closed_port()}" if steps is None else server.url
            out = work / "players.json"
            started = time.monotonic()
            code, _ = run_measured([args.export, str(RECORDING), str(out), "--quiet"],
                                   export_environment(server.url, work, stats_url))
            seconds = time.monotonic() - started
        parsed = None
        if out.exists():
            try:
                parsed = isinstance(json.loads(out.read_text(encoding="utf-8")), list)
            except (ValueError, UnicodeDecodeError):
                parsed = False
        return kind, code, seconds, parsed

    with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
        for kind, code, seconds, parsed in pool.map(lambda p: one(*p), enumerate(plans)):
            entry = tally.setdefault(kind, {"runs": 0, "exported": 0, "failed": 0, "crashed": 0, "over bound": 0,
                                            "unparsable file": 0, "max s": 0.0})
            entry["runs"] += 1
            entry["exported" if code == 0 else "failed" if code == 1 else "crashed"] += 1
            entry["over bound"] += seconds > EXPORT_BOUND + 5
            entry["unparsable file"] += parsed is False or (code == 0 and parsed is not True)
            entry["max s"] = max(entry["max s"], seconds)
    shutil.rmtree(folder, ignore_errors=True)
    print(f"outages: {count} exports (seed {seed}), bound {EXPORT_BOUND} s per batch")
    for kind, entry in sorted(tally.items()):
        print(f"outages:   {kind:12} " + ", ".join(
            f"{key} {value:.1f}" if isinstance(value, float) else f"{key} {value}" for key, value in entry.items()))
    bad = sum(e["crashed"] + e["over bound"] + e["unparsable file"] for e in tally.values())
    print(f"outages: {count - bad} of {count} ended within the bound without a crash or a bad players file")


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


def captures(args, count, seed):
    rng = random.Random(seed)
    clean = RECORDING.read_bytes()
    paths = harness.tank_db_steps()
    paths["/wotb/account/info/"] = [{"accounts": k.wg_answers()}]
    outcomes = {"[auto] Players list received": "captured", "[auto] Export finished with error": "export failed",
                "[auto] Failed to copy data.wotreplay": "copy failed"}
    tally = {}
    folder = Path(tempfile.mkdtemp(prefix="fig-captures-", dir=args.scratch))
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = armed_session(args, server, replays, "fig-captures")
        try:
            tail = LogTail(s)
            longest = 0.0
            for index in range(count):
                kind, recording, extra, dies_after = faulty_recording(rng, folder, index, clean)
                detected = tail.count("[auto] New battle detected — fetching players...")
                ended = sum(tail.count(line) for line in outcomes)
                game = k.FakeGame(args, replays.windows, capture.NICK, recording, write_seconds=0.8,
                                  hold_seconds=0.8, extra=extra)
                game.started()
                if dies_after is not None:
                    time.sleep(dies_after)
                    game.kill()
                    time.sleep(1.0)
                    shutil.rmtree(replays.unix / f"recording_{capture.NICK}.wotbreplay", ignore_errors=True)
                else:
                    game.wait_ended()
                # the monitor needs two polls to see the battle; a live file gone sooner is no battle
                started = time.monotonic()
                outcome = "not seen"
                if tail.count("[auto] New battle detected — fetching players...") > detected or \
                        _wait(lambda: tail.count("[auto] New battle detected — fetching players...") > detected, 1.0):
                    _wait(lambda: sum(tail.count(line) for line in outcomes) > ended, CAPTURE_BOUND)
                    seconds = time.monotonic() - started
                    longest = max(longest, seconds)
                    finished = [m for m in tail.poll() if m in outcomes]
                    outcome = outcomes[finished[-1]] if len(finished) > ended else "hung"
                bad_files = unparsable_players_files(s)
                entry = tally.setdefault(kind, {})
                entry[outcome] = entry.get(outcome, 0) + 1
                if bad_files:
                    entry["unparsable players file"] = entry.get("unparsable players file", 0) + len(bad_files)
                if not k.alive(s):
                    entry["process ended"] = 1
                    break
                time.sleep(6 * POLL + 0.4)  # the latch lets go
            alive = k.alive(s)
            s.save_screen("fig-captures")
        finally:
            capture.end_session(s)
    shutil.rmtree(folder, ignore_errors=True)
    print(f"captures: {count} faulty battles (seed {seed}); kestrova.exe {'still running' if alive else 'ENDED'}; "
          f"longest wait for a capture's outcome {longest:.1f} s (bound {CAPTURE_BOUND:.0f} s)")
    for kind, entry in sorted(tally.items()):
        print(f"captures:   {kind:12} " + ", ".join(f"{key} {value}" for key, value in sorted(entry.items())))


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
                   "--artifacts"):
        parser.add_argument(option, required=True)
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
    return 0


if __name__ == "__main__":
    sys.exit(main())
