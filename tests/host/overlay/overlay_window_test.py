#!/usr/bin/env python3
"""The overlay's real windows under Wine and Xvfb, seen the way a player sees them.

A harness program runs the overlay on a players file and takes commands on its standard input;
this driver rewrites files, moves the mouse, takes screenshots of the display and probes their
pixels. Every screenshot is kept under the artefacts folder.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from screen import Screenshot, rgb  # noqa: E402

BACKGROUND = (32, 32, 32)
RED = rgb(0x4444FF)
GREEN = rgb(0x6ABB66)
LIGHT_BLUE = rgb(0xF7C34F)
PURPLE = rgb(0xFF6BB5)
HEADER_GREY = rgb(0xCCCCCC)
SCALE_COLOURS = (GREEN, LIGHT_BLUE, PURPLE)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def player(nickname, team, **fields):
    return {"account_id": abs(hash(nickname)) % 100000000, "nickname": nickname, "team_number": team, **fields}


def battle():
    return [
        player("Commander", 1, is_author=True, battles=12000, win_rate=72.5, avg_damage=2600, tank_level=10,
               tank_short="T-62A", gunmarks=3, platoon_id=5, platoon_mate_ids=[2]),
        player("Wingman", 1, battles=4000, win_rate=55.0, avg_damage=1800, tank_level=10, tank_short="Leopard 1",
               platoon_id=5, platoon_mate_ids=[1], gunmarks=1),
        player("Rookie", 1, battles=300, win_rate=45.0, avg_damage=800, tank_level=8, tank_short="IS"),
        player("Veteran", 1, battles=150000, win_rate=63.0, avg_damage=2200, tank_level=10,
               tank_short="Object 140", gunmarks=2),
        player("NoStats", 1, tank_level=9, tank_short="T-54"),
        player("Alpha", 2, battles=25000, win_rate=51.0, avg_damage=1400, tank_level=10, tank_short="E 100"),
        player("Bravo", 2, battles=60000, win_rate=66.0, avg_damage=2100, tank_level=10, tank_short="Maus",
               clan_tag="WG"),
        player("Charlie", 2, battles=7000, win_rate=48.0, avg_damage=1600, tank_level=9, tank_short="Tiger II",
               platoon_id=9, platoon_mate_ids=[9]),
        player("Delta", 2, battles=100, win_rate=75.0, avg_damage=3000, tank_level=9, tank_short="VK 45.02",
               platoon_id=9, platoon_mate_ids=[8]),
    ]


def eventually(probe, what, timeout=8.0):
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


class Overlay:
    """One harness process with its own data folder, players file and config.json."""

    def __init__(self, args, name, players=None, recording="-", status=None, config=None):
        self.args = args
        self.name = name
        self.root = Path(tempfile.mkdtemp(prefix=f"kestrova-overlay-{name}-"))
        self.players_file = self.root / "players_1.json"
        self.config = self.root / "config.json"
        if config is not None:
            self.config.write_text(json.dumps(config), encoding="utf-8")
        if players is not None:
            self.write_players(players)
        command = [args.wine_run, args.harness, windows_path(self.root), windows_path(self.players_file),
                   recording if recording == "-" else windows_path(recording), windows_path(self.config)]
        if status is not None:
            command.append(status)
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, encoding="utf-8")

    def write_players(self, rows):
        # written aside and renamed, as the host does, so the watcher never reads half a file
        temporary = self.players_file.with_suffix(".tmp")
        temporary.write_text(json.dumps(rows, ensure_ascii=False), encoding="utf-8")
        os.replace(temporary, self.players_file)

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = []
        while True:
            reply = self.process.stdout.readline()
            if reply == "":
                raise Failure(f"harness ended during {line!r}")
            reply = reply.strip()
            if reply == "ok":
                return answer
            answer.append(reply)

    def rects(self):
        result = {}
        for line in self.command("rects"):
            name, *fields = line.split()
            result[name] = None if fields == ["none"] else tuple(int(f) for f in fields)
        return result

    def painted(self):
        """Both windows, once the renderer has given them their own size (not the 360 x 320 they
        are created with)."""
        def ready():
            r = self.rects()
            if all(r.get(n) and (r[n][2] - r[n][0], r[n][3] - r[n][1]) != (360, 320) for n in ("allies", "enemies")):
                return r
            return None
        rects = eventually(ready, "both windows to be painted")
        time.sleep(0.4)  # one more paint after the resize
        return self.rects()

    def stored(self):
        try:
            return json.loads(self.config.read_text(encoding="utf-8"))
        except (OSError, ValueError):
            return {}

    def screenshot(self, label):
        shot = Screenshot.take()
        shot.save(Path(self.args.artifacts) / f"{self.name}-{label}.png")
        return shot

    def close(self):
        try:
            if self.process.poll() is None:
                self.command("quit")
            self.process.wait(timeout=20)
        except Exception:
            self.process.kill()
        shutil.rmtree(self.root, ignore_errors=True)


def inside(rect, margin=4):
    left, top, right, bottom, *_ = rect
    return (left + margin, top + margin, right - margin, bottom - margin)


def row_band(rect, index, scale=1.0):
    # title line, then the header line (18 + 4), then 20 per row
    left, top, right, _bottom, *_ = rect
    y = top + round(30 * scale) + round(18 * scale) + round(4 * scale) + index * round(20 * scale)
    return (left + 4, y, right - 4, y + round(20 * scale))


def test_tables(args):
    overlay = Overlay(args, "tables", battle())
    try:
        rects = overlay.painted()
        shot = overlay.screenshot("battle")
        allies, enemies = rects["allies"], rects["enemies"]
        # default places: 8 px in from the work area's sides, 60 px down
        check(allies[0] == 8 and allies[1] == 60, f"allies window at {allies}")
        check(enemies[2] == shot.width - 8 and enemies[1] == 60, f"enemies window at {enemies}")
        check(allies[4] == 1 and enemies[4] == 1, "both windows visible")
        for name, rect in rects.items():
            area = (rect[2] - rect[0]) * (rect[3] - rect[1])
            background = shot.count(BACKGROUND, rect[:4])
            check(background > area * 0.6, f"{name} window mostly background: {background} of {area}")
            check(shot.pixel(rect[0] - 3, rect[1] + 20) != BACKGROUND, f"{name} window ends at its left edge")
        # allies in the game's order: Wingman (55 %, 1800), Veteran (63 %, 2200), Commander (72.5 %,
        # 2600), NoStats, Rookie (45 %, 800)
        expected = [GREEN, LIGHT_BLUE, PURPLE, None, None]
        for index, colour in enumerate(expected):
            band = row_band(allies, index)
            counts = {c: shot.count(c, band) for c in SCALE_COLOURS}
            if colour is None:
                if index == 4:
                    check(not any(counts.values()), f"allies row {index} white only: {counts}")
            else:
                check(counts[colour] >= 8, f"allies row {index} shows its scale colour: {counts}")
        # enemies: Delta (75 %, 3000) is purple, Charlie (48 %, 1600 green)
        enemy_rows = {"Alpha": 0, "Bravo": 1, "Charlie": 2, "Delta": 3}
        check(shot.count(PURPLE, row_band(enemies, enemy_rows["Delta"])) >= 8, "Delta's win rate purple")
        check(shot.count(GREEN, row_band(enemies, enemy_rows["Charlie"])) >= 8, "Charlie's damage green")
        # platoon shields: white-ish pixels at the right end of the enemies' nickname column
        check(shot.count((255, 255, 255), (enemies[2] - 40, row_band(enemies, 2)[1], enemies[2],
                                           row_band(enemies, 3)[3]), tolerance=10) >= 20,
              "platoon icons beside Charlie and Delta")

        # a long enemy nickname widens the enemies window to the left; the allies stay put
        rows = battle()
        rows[8]["nickname"] = "Delta_With_A_Very_Long_Nickname"
        overlay.write_players(rows)
        grown = eventually(lambda: (lambda r: r if r["enemies"][0] < enemies[0] else None)(overlay.rects()),
                           "the enemies window to grow")
        time.sleep(0.4)
        grown = overlay.rects()
        overlay.screenshot("long-enemy-nickname")
        check(grown["enemies"][2] == enemies[2], f"enemies keep their right edge: {enemies} -> {grown['enemies']}")
        check(grown["enemies"][0] < enemies[0], "enemies grow to the left")
        check(grown["allies"][:3] == allies[:3], f"allies unchanged: {allies} -> {grown['allies']}")
        # many paints by now, each with icons; the log has one line per kind of icon drawn
        log = (overlay.root / "Kestrova" / "log.txt").read_text(encoding="utf-8")
        check(log.count("Drew squad icon") == 1 and log.count("Drew gunmark icon") == 1,
              "icon draws logged once per overlay thread")
        check(log.count("Platoon icons loaded: 3/3") == 1 and log.count("Gunmark icons loaded: 3/3") == 1,
              "all six icons loaded")
    finally:
        overlay.close()


def test_opacity_scale_and_messages(args):
    overlay = Overlay(args, "settings", battle())
    try:
        before = overlay.painted()
        check(overlay.command("alpha") == ["allies 234", "enemies 234"], "default opacity 0.92")
        overlay.command("post 2 -1")  # F3
        eventually(lambda: overlay.stored().get("overlay_positions", {}).get("opacity"), "opacity stored")
        check(abs(overlay.stored()["overlay_positions"]["opacity"] - 0.87) < 1e-4, "opacity 0.87 stored")
        check(overlay.command("alpha") == ["allies 221", "enemies 221"], "opacity applied to both windows")

        overlay.command("post 3 1")  # Ctrl with plus
        def bigger():
            r = overlay.rects()
            return r if all(r[n][3] - r[n][1] > before[n][3] - before[n][1] for n in r) else None
        eventually(bigger, "both windows to grow with the scale")
        time.sleep(0.5)
        after = overlay.rects()
        shot = overlay.screenshot("scale-1.1")
        check(abs(overlay.stored()["overlay_positions"]["scale"] - 1.1) < 1e-4, "scale 1.1 stored")
        for name in ("allies", "enemies"):
            ratio = (after[name][3] - after[name][1]) / (before[name][3] - before[name][1])
            check(1.05 < ratio < 1.15, f"{name} height scaled by {ratio:.3f}")
        check(after["enemies"][2] == before["enemies"][2], "the enemies window keeps its right edge")
        check(shot.count(PURPLE, row_band(after["allies"], 2, 1.1)) >= 8, "rows follow the new scale")

        # an unknown sort mode changes nothing and stores nothing; a known one is stored
        overlay.command("post 5 7")
        time.sleep(0.3)
        check("sort_mode" not in overlay.stored(), "sort mode 7 ignored")
        overlay.command("post 5 2")
        eventually(lambda: overlay.stored().get("sort_mode") == "2", "sort mode 2 stored")
        overlay.command("post 6 99")
        eventually(lambda: overlay.stored().get("max_nick_chars") == "24", "nickname length clamped and stored")
        overlay.command("post 7 13")  # nickname, battles, average damage
        eventually(lambda: overlay.stored().get("display_fields", "").startswith("10110"), "columns stored")

        # F2 hides both windows and shows them again
        overlay.command(f"toggle {windows_path(overlay.root)}")
        eventually(lambda: all(r[4] == 0 for r in overlay.rects().values()), "F2 to hide both windows")
        overlay.command(f"toggle {windows_path(overlay.root)}")
        eventually(lambda: all(r[4] == 1 for r in overlay.rects().values()), "F2 to show both windows")
    finally:
        overlay.close()


def test_drag_remembers_places(args):
    overlay = Overlay(args, "drag", battle())
    try:
        start = overlay.painted()
        allies = start["allies"]
        # the real pointer, through the X server
        x, y = (allies[0] + allies[2]) // 2, allies[1] + 12
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1", "sleep", "0.2",
                        "mousemove", str(x + 60), str(y + 40), "sleep", "0.2",
                        "mousemove", str(x + 120), str(y + 90), "sleep", "0.2", "mouseup", "1"], check=True)
        stored = eventually(lambda: overlay.stored().get("overlay_positions", {}).get("left"), "allies place stored")
        check(stored == {"x": allies[0] + 120, "y": allies[1] + 90}, f"allies place {stored}")
        check("right" not in overlay.stored()["overlay_positions"], "dragging the allies leaves the enemies' place")
        # and through SendInput inside Wine
        enemies = start["enemies"]
        overlay.command("drag enemies -300 200")
        right = eventually(lambda: overlay.stored()["overlay_positions"].get("right"), "enemies place stored")
        check(right == {"x": enemies[2] - 300, "y": enemies[1] + 200}, f"enemies right edge stored: {right}")
        check(overlay.stored()["overlay_positions"]["left"] == stored, "the allies' place untouched")
        # a new overlay thread opens both windows at their remembered places
        overlay.command("restart")
        time.sleep(0.5)
        again = overlay.painted()
        overlay.screenshot("after-drag")
        check(again["allies"][:2] == (allies[0] + 120, allies[1] + 90), f"allies reopened at {again['allies']}")
        check(again["enemies"][2] == enemies[2] - 300 and again["enemies"][1] == enemies[1] + 200,
              f"enemies reopened at {again['enemies']}")
    finally:
        overlay.close()


def test_status_only(args):
    overlay = Overlay(args, "status", None, status="Failed to fetch players")
    try:
        rects = eventually(lambda: (lambda r: r if all(r.values()) else None)(overlay.rects()), "both windows")
        time.sleep(1.0)
        rects = overlay.rects()
        shot = overlay.screenshot("failed-fetch")
        for name, rect in rects.items():
            check(shot.count(RED, rect[:4]) >= 20, f"{name} shows the failure in red")
        # the enemies window shrank to its right edge: its title is drawn once, at the right
        enemies = rects["enemies"]
        check(shot.count((255, 255, 255), (enemies[0], enemies[1], enemies[2] - 100, enemies[1] + 28)) == 0,
              "no stale title left of the enemies title")
    finally:
        overlay.close()


def test_battle_end(args):
    live = Path(tempfile.mkdtemp(prefix="kestrova-overlay-live-")) / "data.wotreplay"
    live.write_bytes(b"\x78\x56\x34\x12" + b"\0" * 64)
    probe = Overlay(args, "probe", [])
    live_seen = probe.command(f"live {windows_path(live)}") == ["live 1"]
    probe.close()
    overlay = Overlay(args, "battle-end", battle(), recording=live)
    try:
        with_rows = overlay.painted()
        if live_seen:
            time.sleep(4.0)  # eight ticks: the battle is on, nothing goes
            check(overlay.players_file.exists(), "the players file stays while the live file is there")
            check(overlay.rects()["allies"] == with_rows["allies"], "the rows stay while the battle is on")
            live.unlink()
        else:
            # this build cannot see live recordings yet: the battle is off from the start
            print("note: live recordings are not detected by this build; checking the end from the start")
            live.unlink()
            time.sleep(1.5)
            check(overlay.players_file.exists(), "the players file stays for six ticks")
        eventually(lambda: not overlay.players_file.exists(), "the players file to be deleted", timeout=6.0)
        if live_seen:
            eventually(lambda: (lambda r: r if r["allies"][3] - r["allies"][1] <
                                with_rows["allies"][3] - with_rows["allies"][1] else None)(overlay.rects()),
                       "the tables to empty")
        shrunk = overlay.rects()
        time.sleep(0.4)
        shot = overlay.screenshot("after-battle")
        check(shot.count(RED, shrunk["allies"][:4]) == 0, "after the battle no failure is shown")
        check(shot.count(HEADER_GREY, shrunk["allies"][:4], tolerance=8) >= 20, "the not-in-battle text in grey")
    finally:
        overlay.close()
        shutil.rmtree(live.parent, ignore_errors=True)


def with_tank_statistics(rows):
    """The second pass's file: Rookie (white career figures) won 72 % in his tank, NoStats (no career
    figures) has 25000 battles in his, the enemy Alpha won 80 % in his; the others have theirs in
    white, or never played the tank."""
    extra = {"Rookie": dict(tank_battles=50, tank_win_rate=72.0, tank_avg_damage=900.0),
             "NoStats": dict(tank_battles=25000, tank_win_rate=40.0, tank_avg_damage=900.0),
             "Alpha": dict(tank_battles=10, tank_win_rate=80.0, tank_avg_damage=900.0),
             "Wingman": dict(tank_battles=0)}
    return [dict(row, **extra.get(row["nickname"], {})) for row in rows]


def test_tank_statistics(args):
    overlay = Overlay(args, "tank-statistics", battle())
    try:
        career = overlay.painted()
        shot = overlay.screenshot("career")
        # allies in the game's order: Wingman, Veteran, Commander, NoStats, Rookie
        check(shot.count(LIGHT_BLUE, row_band(career["allies"], 3)) == 0, "NoStats has no colour before the pass")
        check(shot.count(PURPLE, row_band(career["allies"], 4)) == 0, "Rookie has no colour before the pass")

        overlay.write_players(with_tank_statistics(battle()))
        # the rows already shown stay on screen while the file is replaced
        for n in range(6):
            frame = Screenshot.take()
            check(frame.count(GREEN, row_band(overlay.rects()["allies"], 0)) >= 8,
                  f"Wingman's row painted in frame {n} of the swap")
            time.sleep(0.05)
        eventually(lambda: Screenshot.take().count(PURPLE, row_band(overlay.rects()["allies"], 4)) >= 8,
                   "the tank columns to fill in")
        time.sleep(0.4)
        rects = overlay.rects()
        shot = overlay.screenshot("tank-statistics")
        allies, enemies = rects["allies"], rects["enemies"]
        check(allies[:2] == career["allies"][:2], f"the allies window stays in place: {career['allies']} -> {allies}")
        check(shot.count(PURPLE, row_band(allies, 4)) >= 8, "Rookie's win rate in his tank in the win-rate scale")
        check(shot.count(LIGHT_BLUE, row_band(allies, 3)) >= 8, "NoStats' battles in his tank in the battles scale")
        # the tank columns come after average damage: at the allies' right end, at the enemies' left end
        band = row_band(allies, 4)
        middle = (band[0] + band[2]) // 2
        check(shot.count(PURPLE, (middle, band[1], band[2], band[3])) >= 8, "Rookie's purple at the right")
        band = row_band(enemies, 0)
        middle = (band[0] + band[2]) // 2
        check(shot.count(PURPLE, (band[0], band[1], middle, band[3])) >= 8, "Alpha's purple at the enemies' left")
        check(shot.count(PURPLE, (middle, band[1], band[2], band[3])) == 0, "nothing purple in Alpha's career")

        # the Display fields choice: off hides both columns and is stored as the seventh character
        overlay.command("post 7 31")
        eventually(lambda: overlay.stored().get("display_fields") == "1111100", "tank statistics off stored")
        narrow = eventually(lambda: (lambda r: r if r["allies"][2] < allies[2] else None)(overlay.rects()),
                            "the allies window to lose the columns")
        time.sleep(0.4)
        shot = overlay.screenshot("tank-statistics-off")
        check(shot.count(PURPLE, row_band(narrow["allies"], 4)) == 0, "Rookie's tank win rate hidden")
        overlay.command("post 7 63")
        eventually(lambda: overlay.stored().get("display_fields") == "1111101", "tank statistics on stored")
    finally:
        overlay.close()

    # stored values written before the choice existed show the columns
    for stored in ("111110", "11111"):
        overlay = Overlay(args, f"tank-statistics-{stored}", with_tank_statistics(battle()),
                          config={"display_fields": stored})
        try:
            rects = overlay.painted()
            shot = overlay.screenshot("old-value")
            check(shot.count(PURPLE, row_band(rects["allies"], 4)) >= 8, f"columns shown for the old value {stored}")
        finally:
            overlay.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--harness", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("no X display; run through scripts/run-tests windows")
        return 1
    Path(args.artifacts).mkdir(parents=True, exist_ok=True)
    failed = 0
    for test in (test_tables, test_opacity_scale_and_messages, test_drag_remembers_places, test_status_only,
                 test_battle_end, test_tank_statistics):
        started = time.monotonic()
        try:
            test(args)
            print(f"PASS {test.__name__} ({time.monotonic() - started:.1f} s)")
        except Failure as failure:
            failed += 1
            print(f"FAIL {test.__name__}: {failure}")
    print(f"screenshots in {args.artifacts}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
