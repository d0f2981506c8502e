#!/usr/bin/env python3
"""Runs kestrova.exe with its standard input and output redirected to files, as a script would.

Without a console there is nothing to draw on: every line a screen shows must reach the redirected
output, and the answers are read from the redirected input. When that input is used up no answer
can ever come, so every prompt loop must end the program as Exit does (code 0), instead of asking
forever and growing log.txt without limit.
"""

import json
import re
import os
import signal
import sqlite3
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# a run that loops on its prompts is stopped here and counts as a failure
TIMEOUT = 60.0
# one whole dialogue leaves a few kilobytes in log.txt
LOG_LIMIT = 32 * 1024
BLOCK = "\u2588"


from scenarios import RUN_IDS, expect, run_scenarios, windows_path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from history_layout import LAYOUT_1  # noqa: E402


class Run:
    """One redirected run in a private data folder; the output and the log are read afterwards."""

    def __init__(self, args, name, answers, config=None, ids=True, prepare=None, env=None):
        self.name = name
        root = Path(tempfile.mkdtemp(prefix=f"kestrova-redirected-{name}-", dir=args.scratch))
        self.root = root
        self.data = root / "Kestrova"
        if config is not None:
            self.data.mkdir()
            (self.data / "config.json").write_text(json.dumps(config), encoding="utf-8")
        if prepare is not None:
            prepare(self.data)
        # a copy of its own, so that a run that loops can be told apart from every other program
        # of the prefix and ended
        exe = root / "kestrova.exe"
        shutil.copyfile(args.exe, exe)
        # Wine rebuilds LOCALAPPDATA for a program started from Unix, so a batch file sets it
        launcher = root / "start.bat"
        launcher.write_text(
            "@echo off\r\n"
            f'set "LOCALAPPDATA={windows_path(root)}"\r\n'
            f'"{windows_path(exe)}"\r\n'
            "exit /b %ERRORLEVEL%\r\n", encoding="utf-8")
        input_path = root / "answers.txt"
        if answers is None:
            input_path = Path(os.devnull)
        else:
            input_path.write_bytes("".join(line + "\r\n" for line in answers).encode("utf-8"))
        output_path = root / "output.txt"
        environment = dict(os.environ, KESTROVA_TANKS_DB_BASE="http://127.0.0.1:1", **(env or {}))
        for name_, value in RUN_IDS.items():
            if ids:
                environment[name_] = value
            else:
                environment.pop(name_, None)
        started = time.monotonic()
        with open(input_path, "rb") as stdin, open(output_path, "wb") as stdout:
            try:
                self.code = subprocess.run(
                    [args.wine_run, "cmd", "/c", windows_path(launcher)],
                    stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL,
                    env=environment, timeout=TIMEOUT).returncode
            except subprocess.TimeoutExpired:
                self.code = None
                self.end_stray_processes()
        self.seconds = time.monotonic() - started
        self.output = output_path.read_text(encoding="utf-8", errors="replace")
        self.lines = self.output.splitlines()
        log = self.data / "log.txt"
        self.log_size = log.stat().st_size if log.exists() else 0
        text = log.read_text(encoding="utf-8", errors="replace") if log.exists() else ""
        # "[hh:mm:ss] " + message
        self.log = [line[11:] for line in text.splitlines()]
        artefact = Path(args.artifacts) / f"redirected-{name}.txt"
        artefact.write_text(self.output, encoding="utf-8")

    def end_stray_processes(self):
        """The Windows processes of this run outlive the killed Wine loader: end them by id."""
        marker = windows_path(self.root).encode()
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                if marker in (entry / "cmdline").read_bytes():
                    os.kill(int(entry.name), signal.SIGKILL)
            except (OSError, ProcessLookupError):
                pass

    def config(self):
        try:
            return json.loads((self.data / "config.json").read_text(encoding="utf-8"))
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def expect_ended_as_exit(self):
        expect(self.code is not None, f"[{self.name}] still running after {TIMEOUT:.0f} s: it loops at a prompt")
        expect(self.code == 0, f"[{self.name}] exit code {self.code}, Exit gives 0")
        expect(self.log_size < LOG_LIMIT, f"[{self.name}] log.txt grew to {self.log_size} bytes")

    def expect_lines(self, *wanted):
        for line in wanted:
            expect(line in self.lines, f"[{self.name}] output lacks the line {line!r}\n--- output ---\n{self.output}")

    def count(self, line):
        return self.lines.count(line)


def dialogue_reaches_the_redirected_output(args):
    """First start with answers for the language, About, the sort mode and the display fields; the
    input ends inside the display fields screen."""
    answers = ["1",  # English
               "3", "",  # About, then Enter
               "2", "3", "2",  # Settings, sort mode, by win rate
               "5", "9"]  # display fields: smart display off; then the input ends
    run = Run(args, "dialogue", answers)
    try:
        run.expect_ended_as_exit()
        # the banner's rows and the first-start language screen (its prompt in Russian)
        expect(sum(1 for line in run.lines if line.startswith(BLOCK * 2)) >= 5,
               f"[dialogue] the banner is missing\n{run.output}")
        run.expect_lines("Выберите язык:", "[1]  English", "[2]  Русский", "[3]  Українська",
                         "Введите 1, 2 или 3 и нажмите Enter:")
        # the author block under every header, then the screens as "[n] text"
        expect(any(line.startswith("Author: ") for line in run.lines), "[dialogue] no author line")
        # the test build is given no contact link: no placeholder line stands in for one
        expect(not any(line.startswith("Contact the author:") for line in run.lines),
               "[dialogue] a contact line without a contact link")
        run.expect_lines("Main menu:", "[1] Run Kestrova", "[2] Settings", "[3] About", "[4] Exit",
                         "Press Enter to continue...",
                         "[1] Change region", "[6] Application ids",
                         "[7] Hotkeys: only while the game is in front", "[8] Battle history: on", "[9] Back",
                         "[1] Like in game", "[2] By win rate", "[4] By battles",
                         "[3] Battles - ON", "[6] Tank statistics - ON", "[7] Rating - ON", "[8] Tank rating - OFF",
                         "[9] Smart display (auto nick/tank) - ON",
                         "[9] Smart display (auto nick/tank) - OFF", "[1] Nickname - ON",
                         "[10] Met before - ON", "[12] Win chance - OFF", "[13] Back")
        expect(run.config() == {"lang": "en", "sort_mode": "2", "display_fields": "111110111010"},
               f"[dialogue] config.json is {run.config()}")
        # the items are logged too, the banner's rows are not
        expect("[1] Run Kestrova" in run.log, "[dialogue] the menu items are not in log.txt")
        expect(not any(BLOCK in line for line in run.log), "[dialogue] banner rows reached log.txt")
    finally:
        run.close()


def history_off_says_what_it_stops(args):
    """With the battle history off, Settings names its state, its screen says what off stops, and the
    display fields that need it say so; turned on again, the notes go."""
    answers = ["2", "8",  # Settings, Battle history: off
               "1",  # on again
               "5", "13",  # display fields, back
               "9", "4"]  # back, Exit
    run = Run(args, "history-off", answers, {"lang": "en", "battle_history": "0"})
    try:
        run.expect_ended_as_exit()
        run.expect_lines("[8] Battle history: off", "[8] Battle history: on",
                         "While it is off, the session line, the session row and the met-before marks are not "
                         "shown either.",
                         "[10] Met before - ON", "[11] Session row - ON", "[12] Win chance - OFF")
        expect(run.count("[8] Battle history: off") == 1, f"[history-off] the item did not follow the change\n{run.output}")
        expect(run.config().get("battle_history") == "1", f"[history-off] config.json is {run.config()}")
    finally:
        run.close()
    # left off: the items that need it carry the note, the others do not
    run = Run(args, "history-off-fields", ["2", "5"], {"lang": "en", "battle_history": "0"})
    try:
        run.expect_ended_as_exit()
        run.expect_lines("[10] Met before (needs the battle history) - ON",
                         "[11] Session row (needs the battle history) - ON", "[12] Win chance - OFF",
                         "[6] Tank statistics - ON")
    finally:
        run.close()


def a_history_of_two_battles(data):
    db = sqlite3.connect(data / "history.sqlite")
    db.executescript(LAYOUT_1)
    for b in (1, 2):
        db.execute("INSERT INTO battles (id, battle_key, captured_at, publisher, region, author_account_id, outcome) "
                   "VALUES (?, ?, ?, 'lesta', '', 7, 'win')", (b, f"lesta//arena:{b}", f"2026-12-0{b}T10:00:00Z"))
        db.execute("INSERT INTO battle_players (battle_id, account_id, nickname, team_number, is_author) "
                   "VALUES (?, 7, 'Me', 1, 1)", (b,))
    db.commit()
    db.close()


def the_history_page_is_written_from_the_history(args):
    """Settings > Battle history > Open the history page writes history.html beside the history, of
    the publisher of its newest battle; with no program to open it (Wine's browser launcher is off
    here), the console says where the page is. Without a history the line says why there is none."""
    answers = ["2", "8", "3", "9", "4"]  # Settings, Battle history, Open the history page, back, Exit
    no_browser = {"WINEDLLOVERRIDES": "winebrowser.exe=d"}
    run = Run(args, "history-page", answers, {"lang": "en"}, prepare=a_history_of_two_battles, env=no_browser)
    try:
        run.expect_ended_as_exit()
        page = run.data / "history.html"
        expect(page.is_file(), f"[history-page] no history.html\n{run.output}")
        expect(re.search(r'"publisher":\s*"Lesta"', page.read_text(encoding="utf-8")) is not None,
               "[history-page] the page is not the Lesta history's")
        told = [line for line in run.lines if "history.html" in line]
        expect(len(told) == 1 and (told[0].startswith("\u26a0 The history page is written, but no browser opened it")
                                   or told[0].startswith("\u2705 History page: ") and "(2 battles)" in told[0]),
               f"[history-page] the console said {told}")
        expect(run.config().get("battle_history") is None, "[history-page] opening the page changed the setting")
    finally:
        run.close()
    run = Run(args, "history-page-none", answers, {"lang": "en"}, env=no_browser)
    try:
        run.expect_ended_as_exit()
        expect(not (run.data / "history.html").exists(), "[history-page-none] a page without a history")
        expect(any(line.startswith("\u274c No history page: ") for line in run.lines),
               f"[history-page-none] no line says why\n{run.output}")
    finally:
        run.close()


def each_prompt_loop_ends_with_the_input(args):
    """Every prompt loop reached with nothing (left) to read ends the program as Exit does."""
    cases = [
        # name, answers (None: /dev/null), config.json, the line shown once before the end
        ("language-screen", None, None, "Введите 1, 2 или 3 и нажмите Enter:"),
        ("main-menu", None, {"lang": "en"}, "[1] Run Kestrova"),
        ("settings-menu", ["2"], {"lang": "en"}, "[5] Display fields"),
        ("region-screen", ["1", "1"], {"lang": "en"}, "[3] ASIA"),
        ("replays-folder", ["1", "3"], {"lang": "en"}, "Enter path to 'replays' folder manually and press Enter:"),
        ("application-id", ["1", "3", "not an id"], {"lang": "en"},
         "That is not an application id: it has 32 characters, each 0-9 or a-f. Try again."),
    ]
    for name, answers, config, last_line in cases:
        run = Run(args, name, answers, config, ids=name != "application-id")
        try:
            run.expect_ended_as_exit()
            expect(run.count(last_line) == 1,
                   f"[{name}] {last_line!r} shown {run.count(last_line)} times\n--- output ---\n{run.output}")
        finally:
            run.close()


def main():
    # the prefix and its wineserver, before the first timed run
    return run_scenarios([dialogue_reaches_the_redirected_output, history_off_says_what_it_stops,
                          the_history_page_is_written_from_the_history, each_prompt_loop_ends_with_the_input],
                         prepare=lambda args: subprocess.run([args.wine_run], check=True, stdin=subprocess.DEVNULL))


if __name__ == "__main__":
    sys.exit(main())
