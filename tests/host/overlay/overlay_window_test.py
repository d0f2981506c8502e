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
import overlay_rows  # noqa: E402
from screen import Screenshot, rgb  # noqa: E402

BACKGROUND = (32, 32, 32)
RED = rgb(0x4444FF)
HEADER_GREY = rgb(0xCCCCCC)
WHITE = (255, 255, 255)
MISSING_GREY = (187, 187, 187)
GREEN, LIGHT_BLUE, PURPLE = overlay_rows.GREEN, overlay_rows.LIGHT_BLUE, overlay_rows.PURPLE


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
        # every row in the game's order with its colour cells, and the averages row: allies Wingman
        # (55 %, 1800), Veteran (63 %, 2200), Commander (72.5 %, 2600), NoStats, Rookie (all white);
        # enemies Alpha, Bravo, Charlie, Delta (75 %, 3000)
        problems = overlay_rows.table_problems(shot, rects, battle(), 1.0)
        check(not problems, "; ".join(problems))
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
        problems = overlay_rows.table_problems(shot, after, battle(), 1.1)
        check(not problems, "rows follow the new scale: " + "; ".join(problems))

        # an unknown sort mode changes nothing and stores nothing: the overlay handles its messages in
        # order, so once the next one's setting is stored the unknown one has been handled
        overlay.command("post 5 7")
        overlay.command("post 6 99")
        eventually(lambda: overlay.stored().get("max_nick_chars") == "24", "nickname length clamped and stored")
        check("sort_mode" not in overlay.stored(), "sort mode 7 ignored")
        overlay.command("post 5 2")
        eventually(lambda: overlay.stored().get("sort_mode") == "2", "sort mode 2 stored")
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


def test_fast_drag_is_not_outrun(args):
    """The cursor leaves the window in one jump and the button comes up at once: the window still
    ends where the cursor did, and the place is stored."""
    overlay = Overlay(args, "fastdrag", battle())
    try:
        allies = overlay.painted()["allies"]
        # the real pointer, through the X server, as a player's mouse moves it
        x, y = (allies[0] + allies[2]) // 2, allies[1] + 12
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1", "sleep", "0.1",
                        "mousemove", str(x + 420), str(y + 260), "mouseup", "1"], check=True)
        stored = eventually(lambda: overlay.stored().get("overlay_positions", {}).get("left"), "allies place stored")
        check(stored == {"x": allies[0] + 420, "y": allies[1] + 260}, f"allies place after a fast drag: {stored}")
        moved = overlay.rects()["allies"]
        check(moved[:2] == (allies[0] + 420, allies[1] + 260), f"the window stayed behind: {allies} -> {moved}")
        # the drag is over: moving the cursor again takes the window nowhere
        subprocess.run(["xdotool", "mousemove", "20", "20"], check=True)
        time.sleep(0.3)
        check(overlay.rects()["allies"][:2] == moved[:2], "the window still follows the cursor after the release")
    finally:
        overlay.close()


def test_topmost_game_does_not_bury_the_overlay(args):
    """A borderless topmost game comes up over the overlay; the overlay goes back on top by itself,
    without taking the focus, and at once when F2 shows it."""
    overlay = Overlay(args, "topmost", battle())
    try:
        overlay.painted()
        check(overlay.command("game topmost") == ["game 1"], "the topmost stand-in game has the focus")
        eventually(lambda: overlay.command("above") == ["above allies 1 enemies 1"], "the overlay back on top",
                   timeout=6)
        # whatever else on the desktop may take the front meanwhile, it is never the overlay
        check(overlay.command("active") == ["active 0"], "going back on top activated the overlay")
        overlay.command("post 1 0")
        eventually(lambda: all(r[4] == 0 for r in overlay.rects().values()), "both windows hidden")
        overlay.command("post 1 1")
        eventually(lambda: all(r[4] == 1 for r in overlay.rects().values()), "both windows shown")
        check(overlay.command("above") == ["above allies 1 enemies 1"], "shown again, but under the game")
    finally:
        overlay.close()


def test_focus_stays_with_the_game(args):
    overlay = Overlay(args, "focus", battle())
    try:
        start = overlay.painted()
        check(overlay.command("game") == ["game 1"], "the stand-in game window has the focus")
        # Windows keeps the focus off a clicked window only with both WS_EX_NOACTIVATE and the
        # MA_NOACTIVATE answer, where Wine needs the answer alone: the style is checked as well
        wanted = {"WS_EX_TOPMOST": 0x8, "WS_EX_TOOLWINDOW": 0x80, "WS_EX_LAYERED": 0x80000,
                  "WS_EX_NOACTIVATE": 0x8000000}
        for line in overlay.command("styles"):
            name, style = line.split()
            missing = [flag for flag, bit in wanted.items() if not int(style) & bit]
            check(not missing, f"the {name} window lacks {missing} (extended style {int(style):#x})")
        overlay.command("key")
        check(overlay.command("focus") == ["focus 1 keys 1"], "a key reaches the game before any click")
        for name, dx in (("allies", 40), ("enemies", -40)):
            overlay.command(f"click {name}")
            overlay.command(f"drag {name} {dx} 30")
        overlay.command("key")
        # Wine settles the foreground a moment after the drag's button comes up: a window that took
        # the focus keeps it, so a look over a second still tells a taken focus from a late one
        deadline = time.monotonic() + 1.5
        state = overlay.command("focus")
        while state != ["focus 1 keys 2"] and time.monotonic() < deadline:
            time.sleep(0.1)
            state = overlay.command("focus")
        check(state == ["focus 1 keys 2"], f"after clicks and drags on both windows the game keeps the keys: {state}")
        moved = overlay.rects()
        for name, dx in (("allies", 40), ("enemies", -40)):
            check(moved[name][:2] == (start[name][0] + dx, start[name][1] + 30),
                  f"the {name} window was still dragged: {start[name]} -> {moved[name]}")
    finally:
        overlay.close()


def test_rainbow_animates(args):
    # Veteran's 150,000 battles are drawn in the rainbow, in the allies' second row
    overlay = Overlay(args, "rainbow", battle())
    try:
        allies = overlay.painted()["allies"]
        first = overlay.screenshot("rainbow-1")
        time.sleep(0.9)
        second = overlay.screenshot("rainbow-2")
        def changed(band):
            left, top, right, bottom = band
            return sum(1 for y in range(top, bottom) for x in range(left, right)
                       if first.pixel(x, y) != second.pixel(x, y))
        check(changed(row_band(allies, 1)) >= 20, "the rainbow battles cell changes colour")
        check(changed(row_band(allies, 0)) == 0, "a row without a rainbow stays as it was")
    finally:
        overlay.close()


def test_text_cut_once(args):
    # only the tank column; the first tank has a gun mark and so its name is cut to seven
    # characters plus "...", which is exactly the second tank's name, shown whole without marks
    # (no author: team 2 are the allies)
    rows = [player("Marked", 2, tank_level=10, tank_short="Leopard 1", gunmarks=1),
            player("Plain", 2, tank_level=9, tank_short="Leopard...")]
    overlay = Overlay(args, "cut-once", rows, config={"display_fields": "010000011000"})
    try:
        allies = overlay.painted()["allies"]
        shot = overlay.screenshot("gun-marked-tank")
        text_left = allies[0] + 10 + 22  # the tank column, after the gun-mark room
        marked = shot.bounds(WHITE, (text_left - 2, *row_band(allies, 0)[1:]), tolerance=70)
        plain = shot.bounds(WHITE, (allies[0] + 8, *row_band(allies, 1)[1:]), tolerance=70)
        check(marked and plain, f"both tank names drawn: {marked} {plain}")
        widths = (marked[2] - marked[0], plain[2] - plain[0])
        check(abs(widths[0] - widths[1]) <= 2, f"the gun-marked name is not cut a second time: widths {widths}")
        check(marked[0] >= text_left - 1, f"the text starts after the gun marks: {marked}")
    finally:
        overlay.close()


PUBLISHER_BLUE = (102, 204, 255)
TANK_GREY = (221, 221, 221)


def test_long_nicknames_and_the_author_mark(args):
    # at the largest size and with wide figures the tables are wider than the screen, so the
    # nickname columns give way;
    # the enemies sit below the allies, so the two are not made smaller to fit side by side
    rows = [player("Commander", 1, is_author=True, battles=1000, win_rate=50.0, avg_damage=1000, tank_level=10,
                   tank_short="T-62A"),
            player("W" * 24, 1, clan_tag="WG", battles=4000000000, win_rate=50.0, avg_damage=1000, tank_level=9,
                   tank_short="Object 140"),
            player("\u0429" * 24, 2, clan_tag="WG", battles=4000000000, win_rate=50.0, avg_damage=1000,
                   tank_level=9, tank_short="Object 140", platoon_id=4, platoon_mate_ids=[7]),
            player("Mate", 2, battles=1000, tank_level=8, tank_short="T-54", platoon_id=4, platoon_mate_ids=[3])]
    config = {"overlay_positions": {"scale": 2.0, "left": {"x": 0, "y": 0}, "right": {"x": 1600, "y": 560}}}
    overlay = Overlay(args, "long-nicknames", rows, config=config)
    try:
        rects = overlay.painted()
        shot = overlay.screenshot("long-nicknames")
        allies, enemies = rects["allies"], rects["enemies"]
        check(allies[3] <= enemies[1], f"the tables are apart, one above the other: {rects}")

        # the allies' long nickname ends before the gap in front of the tank name
        band = row_band(allies, 1, 2.0)
        nickname = shot.bounds(PUBLISHER_BLUE, band, tolerance=12)
        tank = shot.bounds(TANK_GREY, (nickname[2] if nickname else band[0], *band[1:]), tolerance=12)
        check(nickname and tank, f"nickname and tank drawn: {nickname} {tank}")
        # the column's gap is 24 px at this size; the glyphs' own side bearings take a little of it
        check(tank[0] - nickname[2] >= 20, f"a gap between the nickname and the tank: {nickname} {tank}")

        # the enemy's nickname stops short of its platoon shield at the column's right end
        band = row_band(enemies, 0, 2.0)
        nickname = shot.bounds(PUBLISHER_BLUE, band, tolerance=12)
        shield_left = enemies[2] - 36
        check(nickname and nickname[2] <= shield_left - 20,
              f"the enemy's nickname clear of the shield at {shield_left}: {nickname}")

        # the author's mark is a filled star, not the empty box of a missing glyph
        band = row_band(allies, 0, 2.0)
        mark_x, centre_y = allies[0] + 20, band[1] + 20
        mark = shot.bounds(WHITE, (mark_x - 2, band[1], mark_x + 28, band[3]), tolerance=40)
        check(mark is not None, "the author's mark is drawn")
        centre = (mark_x + 12, centre_y)
        filled = shot.count(WHITE, (centre[0] - 2, centre[1] - 2, centre[0] + 3, centre[1] + 3), tolerance=40)
        check(filled >= 15, f"the mark is filled at its centre: {filled} of 25 pixels, bounds {mark}")
        check(mark[2] <= mark_x + 26, f"the mark stays in its room before the nickname: {mark}")
    finally:
        overlay.close()


def test_fitting_the_screen(args):
    # two tables of long names at the largest size would overlap on this screen: both are drawn
    # smaller, the stored size stays
    long_names = [player(f"{'W' * 20}{side}{i:03d}", side, battles=1000, win_rate=50.0, avg_damage=1000,
                         tank_level=10, tank_short="Object 140") for side in (1, 2) for i in range(8)]
    overlay = Overlay(args, "overlap", long_names, config={"overlay_positions": {"scale": 2.0}})
    try:
        def apart():
            r = overlay.rects()
            return r if all(r.values()) and r["allies"][2] <= r["enemies"][0] else None
        overlay.painted()
        settled = eventually(apart, "the two windows to be drawn apart")
        time.sleep(1.0)
        rects = overlay.rects()
        overlay.screenshot("apart")
        check(rects == settled, f"the sizes settle: {settled} -> {rects}")
        check(rects["allies"][0] >= 0 and rects["enemies"][2] <= 1600, f"both inside the screen: {rects}")
        check(overlay.stored()["overlay_positions"] == {"scale": 2.0}, "the stored size is left alone")
    finally:
        overlay.close()

    # thirty allies at the largest size are taller than the screen: the averages stay in sight (no
    # author: team 2 are the allies; two columns, so that the windows have room side by side)
    many = [player(f"P{i:02d}", 2, battles=1000) for i in range(30)] + [player("E1", 1, battles=1000)]
    overlay = Overlay(args, "tall", many,
                      config={"overlay_positions": {"scale": 2.0}, "display_fields": "101000111000"})
    try:
        allies = overlay.painted()["allies"]
        shot = overlay.screenshot("rows-left-out")
        check(allies[1] >= 0 and allies[3] <= shot.height, f"the allies window fits the screen: {allies}")
        # 180 px of title, header, averages and margin, 40 px a row: 20 rows, the last saying "11 more"
        check(allies[3] - allies[1] == 180 + 20 * 40, f"twenty rows high: {allies}")
        check(shot.count(WHITE, row_band(allies, 18, 2.0), tolerance=8) >= 20, "nineteen players' rows")
        left_out = row_band(allies, 19, 2.0)
        check(shot.count(HEADER_GREY, left_out, tolerance=8) >= 20, "the last row tells what is left out, in grey")
        check(shot.count(WHITE, left_out, tolerance=8) == 0, "and is no player's row")
        averages = (allies[0] + 4, allies[3] - 20 - 40, allies[2] - 4, allies[3] - 20)
        check(shot.count(HEADER_GREY, averages, tolerance=8) >= 20, "the averages row is on screen")
    finally:
        overlay.close()


def log_pixels(args, value=None):
    """The prefix's screen DPI setting: read it, or set it (None deletes it)."""
    key = r"HKCU\Control Panel\Desktop"
    if value == "read":
        out = subprocess.run([args.wine_run, "reg", "query", key, "/v", "LogPixels"], capture_output=True,
                             text=True, stdin=subprocess.DEVNULL).stdout
        for line in out.splitlines():
            if "LogPixels" in line and "0x" in line:
                return int(line.split("0x")[1].split()[0], 16)
        return None
    command = ([args.wine_run, "reg", "delete", key, "/v", "LogPixels", "/f"] if value is None else
               [args.wine_run, "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(value), "/f"])
    subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, check=value is not None)


def test_screen_dpi(args):
    original = log_pixels(args, "read")
    seen = {}
    try:
        for dpi in (96, 144):
            log_pixels(args, dpi)
            # without the tank columns: with them, two windows half as large again would overlap on
            # this 1600-pixel screen and both be drawn smaller
            overlay = Overlay(args, f"dpi-{dpi}", battle(), config={"display_fields": "1111110"})
            try:
                rects = overlay.painted()
                screen = overlay.command("screen")[0].split()
                check(screen[-3:] == ["dpi", str(dpi), str(dpi)], f"both windows see {dpi} dpi: {screen}")
                seen[dpi] = (rects, overlay.screenshot("battle"))
            finally:
                overlay.close()
    finally:
        log_pixels(args, original)
    for name in ("allies", "enemies"):
        small, large = seen[96][0][name], seen[144][0][name]
        width = (large[2] - large[0]) / (small[2] - small[0])
        height = (large[3] - large[1]) / (small[3] - small[1])
        check(1.45 <= width <= 1.55 and 1.45 <= height <= 1.55,
              f"{name} window 1.5 times as large at 144 dpi: {small} -> {large} ({width:.3f} x {height:.3f})")
    # the same look: each allies row shows its scale colour at the larger size
    rects, shot = seen[144]
    for index, colour in enumerate([GREEN, LIGHT_BLUE, PURPLE]):
        band = row_band(rects["allies"], index, 1.5)
        check(shot.count(colour, band) >= 12, f"allies row {index} shows its scale colour at 144 dpi")
    enemies = rects["enemies"]
    area = (enemies[2] - enemies[0]) * (enemies[3] - enemies[1])
    check(shot.count(BACKGROUND, enemies[:4]) > area * 0.6, "the enemies window mostly background")


def test_status_only(args):
    overlay = Overlay(args, "status", None, status="Failed to fetch players")
    try:
        def failure_shown():
            rects = overlay.rects()
            if not all(rects.values()):
                return None
            shot = Screenshot.take()
            return (rects, shot) if all(shot.count(RED, rect[:4]) >= 20 for rect in rects.values()) else None
        rects, shot = eventually(failure_shown, "both windows to show the failure in red")
        shot.save(Path(overlay.args.artifacts) / f"{overlay.name}-failed-fetch.png")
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
        check(live_seen, "the overlay does not see a live recording")
        with_rows = overlay.painted()
        # the battle is on for eight ticks: the rows and the file stay, whenever they are looked at
        held = time.monotonic()
        while time.monotonic() - held < 4.0:
            check(overlay.players_file.exists(), "the players file went while the live file was there")
            check(overlay.rects()["allies"] == with_rows["allies"], "the rows went while the battle was on")
            time.sleep(0.2)
        live.unlink()
        gone = time.monotonic()
        eventually(lambda: not overlay.players_file.exists(), "the players file to be deleted", timeout=6.0)
        # six ticks counted from the live file's going, not from the start: it was seen until then
        after = time.monotonic() - gone
        check(after >= 2.4, f"the players file went {after:.1f} s after the live file, before six ticks")
        shrunk = eventually(lambda: (lambda r: r if r["allies"][3] - r["allies"][1] <
                                     with_rows["allies"][3] - with_rows["allies"][1] else None)(overlay.rects()),
                            "the tables to empty")
        # the not-in-battle text proves the paint after the battle: only then is the absence of red worth anything
        shot = eventually(lambda: (lambda s: s if s.count(HEADER_GREY, shrunk["allies"][:4], tolerance=8) >= 20
                                   else None)(Screenshot.take()), "the not-in-battle text in grey")
        shot.save(Path(args.artifacts) / f"{overlay.name}-after-battle.png")
        check(shot.count(RED, shrunk["allies"][:4]) == 0, "after the battle no failure is shown")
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
        overlay.command("post 7 95")
        eventually(lambda: overlay.stored().get("display_fields") == "111110011010", "tank statistics off stored")
        narrow = eventually(lambda: (lambda r: r if r["allies"][2] < allies[2] else None)(overlay.rects()),
                            "the allies window to lose the columns")
        time.sleep(0.4)
        shot = overlay.screenshot("tank-statistics-off")
        check(shot.count(PURPLE, row_band(narrow["allies"], 4)) == 0, "Rookie's tank win rate hidden")
        overlay.command("post 7 127")
        eventually(lambda: overlay.stored().get("display_fields") == "111110111010", "tank statistics on stored")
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


def with_ratings(rows, ratings, key="rating"):
    return [dict(row, **{key: ratings[row["nickname"]]}) if row["nickname"] in ratings else dict(row)
            for row in rows]


def test_ratings(args):
    # allies in the game's order: Wingman, Veteran, Commander, NoStats (no rating), Rookie;
    # enemies Alpha, Bravo, Charlie, Delta
    rows = with_ratings(battle(), {"Wingman": 1750, "Veteran": 2300, "Commander": 1500, "Rookie": 650,
                                   "Alpha": 1000, "Bravo": 2250, "Charlie": 799, "Delta": 1300})
    # the text the version before the ratings stored: the rating shows as it defaults, the tank rating not
    overlay = Overlay(args, "ratings", rows, config={"display_fields": "1111111001"})
    try:
        rects = overlay.painted()
        shot = overlay.screenshot("rating")
        # each row's rating in its colour after the average damage (before it in the enemies' mirror),
        # and the mean of each table's ratings in the averages row
        problems = overlay_rows.table_problems(shot, rects, rows, 1.0)
        check(not problems, "; ".join(problems))
        allies, enemies = rects["allies"], rects["enemies"]
        # the cells without a scale colour, found in the column of a red one
        for rect, red_row, row, colour, what in ((allies, 4, 3, MISSING_GREY, "NoStats' n/a in grey"),
                                                 (enemies, 2, 0, WHITE, "Alpha's 1000 in white")):
            red = shot.bounds(RED, row_band(rect, red_row), tolerance=8)
            check(red is not None, f"a red rating in row {red_row}")
            band = row_band(rect, row)
            cell = (red[0] - 4, band[1], red[2] + 4, band[3])
            check(shot.count(colour, cell, tolerance=8) >= 8, what)
            check(not any(shot.count(rgb, cell, tolerance=8) for rgb in overlay_rows.SCALE_COLOURS.values()),
                  f"{what}: no scale colour")

        # the tank rating turned on: the allies' last column, the enemies' first
        rows = with_ratings(rows, {"Commander": 700, "Rookie": 1800, "Alpha": 500, "Delta": 2300}, "tank_rating")
        overlay.write_players(rows)
        overlay.command("post 7 255")
        eventually(lambda: overlay.stored().get("display_fields") == "111111100111", "the tank rating stored")
        both = ("rating", "tank_rating")
        eventually(lambda: not overlay_rows.table_problems(Screenshot.take(), overlay.rects(), rows, 1.0, both),
                   "the tank rating column")
        time.sleep(0.4)
        rects = overlay.rects()
        shot = overlay.screenshot("tank-rating")
        problems = overlay_rows.table_problems(shot, rects, rows, 1.0, both)
        check(not problems, "; ".join(problems))
        check(rects["allies"][2] > allies[2] and rects["enemies"][0] < enemies[0],
              f"both windows wider: {allies} -> {rects['allies']}, {enemies} -> {rects['enemies']}")
    finally:
        overlay.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--harness", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--only", help="run these tests alone (names separated by commas)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("no X display; run through scripts/run-tests windows")
        return 1
    Path(args.artifacts).mkdir(parents=True, exist_ok=True)
    failed = 0
    tests = (test_tables, test_opacity_scale_and_messages, test_drag_remembers_places, test_fast_drag_is_not_outrun,
             test_topmost_game_does_not_bury_the_overlay, test_focus_stays_with_the_game,
             test_rainbow_animates, test_text_cut_once, test_long_nicknames_and_the_author_mark,
             test_fitting_the_screen, test_status_only, test_battle_end,
             test_tank_statistics, test_ratings)
    if args.only:
        tests = [globals()[name] for name in args.only.split(",")]
    for test in tests:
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
