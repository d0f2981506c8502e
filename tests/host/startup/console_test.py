#!/usr/bin/env python3
"""Drives kestrova.exe's console dialogue in a tmux pane under Wine and checks what it stores.

Every session gets its own data folder: Wine rebuilds LOCALAPPDATA from the prefix's user profile
for a process started from Unix, but a child keeps the environment its Windows parent gives it, so
the program is started through `cmd /c set LOCALAPPDATA=...&& kestrova.exe`.

Progress is followed in log.txt, where every prompt is logged once per showing: a redrawn screen
looks the same in the pane, but its prompt adds a line to the log. Screens are kept as text
artefacts.
"""

import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import uuid
from pathlib import Path

TIMEOUT = 40.0


from scenarios import RUN_IDS, Failure, expect, parse_arguments, run_scenarios, windows_path


class Session:
    """One run of kestrova.exe in a private tmux server, with its own data folder."""

    def __init__(self, args, name, config=None, environment=None):
        self.args = args
        self.name = name
        self.root = Path(tempfile.mkdtemp(prefix=f"kestrova-ui-{name}-", dir=args.scratch))
        self.data = self.root / "Kestrova"
        self.exit_file = self.root / "exit-code"
        if config is not None:
            # Wine announces no change of the foreground window, so the keys these sessions press
            # are held always; the fake game is listed as a game all the same
            config = {"hotkeys": "always", "game_processes": ["fake-game.exe", "wotblitz.exe", "tanksblitz.exe"],
                      **config}
            self.data.mkdir()
            (self.data / "config.json").write_text(json.dumps(config), encoding="utf-8")
        self.socket = f"kestrova-ui-{name}-{uuid.uuid4().hex[:8]}"
        # a batch file, because Wine escapes quotes inside a command-line argument for cmd
        launcher = self.root / "start.bat"
        launcher.write_text(
            "@echo off\r\n"
            f'set "LOCALAPPDATA={windows_path(self.root)}"\r\n'
            f'"{windows_path(Path(args.exe).resolve())}"\r\n'
            "exit /b %ERRORLEVEL%\r\n", encoding="utf-8")
        # the tmux server does not pass our environment on: every variable goes on the command line
        variables = {"KESTROVA_TANKS_DB_BASE": "http://127.0.0.1:1", **(environment or {})}
        assignments = " ".join(shlex.quote(f"{key}={value}") for key, value in variables.items())
        command = (
            f"env {assignments} {shlex.quote(args.wine_run)}"
            f" cmd /c {shlex.quote(windows_path(launcher))}; echo $? > {shlex.quote(str(self.exit_file))}"
        )
        self.tmux("new-session", "-d", "-x", "120", "-y", "50", "-s", "ui", command)

    def tmux(self, *words):
        return subprocess.run(["tmux", "-L", self.socket, *words], check=True, capture_output=True, text=True).stdout

    def close(self):
        if not self.exit_file.exists():
            # the program may still wait at a prompt or in its hotkey loop
            subprocess.run(["tmux", "-L", self.socket, "send-keys", "-t", "ui", "C-c"], capture_output=True)
            deadline = time.monotonic() + 5
            while not self.exit_file.exists() and time.monotonic() < deadline:
                time.sleep(0.05)
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.root, ignore_errors=True)

    def screen(self):
        try:
            return self.tmux("capture-pane", "-p", "-J", "-t", "ui")
        except subprocess.CalledProcessError:
            return ""

    def save_screen(self, artefact):
        path = Path(self.args.artifacts) / f"ui-console-{artefact}.txt"
        path.write_text(self.screen(), encoding="utf-8")

    def send(self, line):
        if line:
            self.tmux("send-keys", "-t", "ui", "-l", "--", line)
        self.tmux("send-keys", "-t", "ui", "Enter")

    def log_messages(self):
        try:
            text = (self.data / "log.txt").read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return []
        # "[hh:mm:ss] " + message
        return [line[11:] for line in text.splitlines() if line]

    def config(self):
        try:
            return json.loads((self.data / "config.json").read_text(encoding="utf-8"))
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def wait(self, what, condition):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        raise Failure(f"[{self.name}] timed out waiting for {what}\n--- screen ---\n{self.screen()}"
                      f"\n--- log (last 15) ---\n" + "\n".join(self.log_messages()[-15:]))

    def count(self, message):
        return sum(1 for m in self.log_messages() if m == message)

    def wait_prompt(self, message, times):
        """Waits until the prompt has been shown `times` times in this session and has reached the
        pane (the log line is written right after the console line, the pane follows a moment later)."""
        self.wait(f"{message!r} x{times}", lambda: self.count(message) >= times and message.strip() in self.screen())

    def answer(self, line, next_prompt):
        """Types a line and waits for the next showing of a prompt."""
        seen = self.count(next_prompt)
        self.send(line)
        self.wait_prompt(next_prompt, seen + 1)

    def wait_exit(self):
        self.wait("the process to end", lambda: self.exit_file.exists() and self.exit_file.read_text().strip())
        return int(self.exit_file.read_text().strip())


def expect_config(session, key, value):
    config = session.config() or {}
    expect(config.get(key) == value, f"[{session.name}] config.json {key!r} is {config.get(key)!r}, expected {value!r}")


# the last prompt of each screen, as logged: once it is there, the whole screen has been drawn
MAIN = "Enter 1, 2, 3 or 4 and press Enter:"
SETTINGS = "Enter 1..9 and press Enter:"
SORT_MODE = "Enter 1..4 and press Enter:"
NICK_LENGTH = "Enter nickname length (3..24) and press Enter:"
DISPLAY_FIELDS = "Press 1-12 to toggle, 13 to go back:"
ENTER_123 = "Enter 1, 2 or 3 and press Enter:"
MANUAL_PATH = "Enter path to 'replays' folder manually and press Enter:"


def first_start_and_settings(args):
    """No config.json: the Russian language screen, then every settings screen, About in three
    languages, and Exit."""
    s = Session(args, "first-start")
    try:
        s.wait("the language screen", lambda: "Выберите язык:" in s.screen())
        s.wait_prompt("Введите 1, 2 или 3 и нажмите Enter:", 1)
        screen = s.screen()
        s.save_screen("first-start")
        expect(any(line.startswith("██    ██ ███████") for line in screen.splitlines()), "no banner on the first screen")
        for name in ("English", "Русский", "Українська"):
            expect(f"] {name}" in screen or f"]  {name}" in screen, f"language {name} not offered")
        expect(s.config() is None, "config.json written before the language was chosen")

        s.answer("01", "Введите 1, 2 или 3 и нажмите Enter:")  # not "1": asked again, silently
        expect("Выберите язык:" in s.screen(), "the language screen did not stay")
        s.answer("1", MAIN)
        expect_config(s, "lang", "en")
        expect_config(s, "sort_mode", "1")
        expect("Initializing tank databases..." in s.log_messages(), "tank database start not logged")
        s.save_screen("main-menu")

        s.answer("1 ", MAIN)  # redraw, no message
        s.answer("2", SETTINGS)  # the prompt names the seven choices offered
        s.save_screen("settings")

        # sort mode: a digit 1..4 is stored; 5 changes nothing
        s.answer("3", SORT_MODE)
        s.save_screen("sort-mode")
        expect("  [3] By average damage" in [line.rstrip() for line in s.screen().splitlines()],
               "sort option 3 not shown as its own tag and bare label")
        s.answer("3", SETTINGS)
        expect_config(s, "sort_mode", "3")
        s.answer("3", SORT_MODE)
        s.answer("5", SETTINGS)
        expect_config(s, "sort_mode", "3")

        # nickname length: 40 stores 24, minus 5 stores 3, letters and an empty line store nothing
        for typed, stored in (("40", "24"), ("-5", "3"), ("abc", "3"), ("", "3"), ("12", "12")):
            s.answer("4", NICK_LENGTH)
            s.answer(typed, SETTINGS)
            expect_config(s, "max_nick_chars", stored)

        # display fields: smart display is on by default, so nickname and tank are not offered
        s.answer("5", DISPLAY_FIELDS)
        s.save_screen("display-fields-smart")
        expect("Nickname" not in s.screen() and "Smart display" in s.screen(), "nickname offered under smart display")
        s.answer("1", DISPLAY_FIELDS)
        expect((s.config() or {}).get("display_fields") is None, "item 1 changed something under smart display")
        expect("Tank statistics" in s.screen(), "no tank statistics item")
        expect("[7] Rating - ON" in s.screen() and "[8] Tank rating - OFF" in s.screen(), "no rating items")
        s.answer("9", DISPLAY_FIELDS)
        expect_config(s, "display_fields", "111110111010")
        expect("Nickname" in s.screen(), "nickname not offered once smart display is off")
        s.answer("1", DISPLAY_FIELDS)
        expect_config(s, "display_fields", "011110111010")
        s.answer("6", DISPLAY_FIELDS)
        expect_config(s, "display_fields", "011110011010")
        s.answer("8", DISPLAY_FIELDS)
        expect_config(s, "display_fields", "011110011011")
        s.save_screen("display-fields")
        s.answer("13", SETTINGS)
        # the hotkeys item switches between its two choices and names the one in force
        expect("[7] Hotkeys: only while the game is in front" in s.screen(), "no hotkeys item in the settings")
        s.answer("7", SETTINGS)
        expect_config(s, "hotkeys", "always")
        expect("[7] Hotkeys: always" in s.screen(), "the hotkeys item does not name the new choice")
        s.answer("7", SETTINGS)
        expect_config(s, "hotkeys", "game_in_front")
        s.answer("9", MAIN)

        abouts = (
            ("en", None, "WARNING: Enable replay recording in the game settings."),
            ("ru", "2", "ВНИМАНИЕ: включите запись реплеев в настройках игры."),
            ("uk", "3", "УВАГА: увімкніть запис реплеїв у налаштуваннях гри."),
        )
        main_prompt, settings_prompt, enter_123 = MAIN, SETTINGS, ENTER_123
        press_enter = "Press Enter to continue..."
        for code, language_item, warning in abouts:
            if language_item:
                s.answer("2", settings_prompt)
                s.answer("2", enter_123)
                settings_prompt = {"ru": "Введите 1..9 и нажмите Enter:", "uk": "Введіть 1..9 та натисніть Enter:"}[code]
                main_prompt = {"ru": "Введите 1, 2, 3 или 4 и нажмите Enter:",
                               "uk": "Введіть 1, 2, 3 або 4 та натисніть Enter:"}[code]
                press_enter = {"ru": "Нажмите Enter, чтобы продолжить...",
                               "uk": "Натисніть Enter, щоб продовжити..."}[code]
                enter_123 = {"ru": "Введите 1, 2 или 3 и нажмите Enter:", "uk": "Введіть 1, 2 або 3 та натисніть Enter:"}[code]
                s.answer(language_item, settings_prompt)
                expect_config(s, "lang", code)
                s.answer("9", main_prompt)
            s.answer("3", press_enter)
            expect(warning in s.screen(), f"no replay warning on the About screen ({code})")
            s.save_screen(f"about-{code}")
            expect(warning not in s.log_messages(), "the replay warning reached the log")
            s.answer("", main_prompt)
        expect("Запустити Кестрова" in s.screen(), "the Ukrainian main menu is not shown")

        s.send("4")
        code = s.wait_exit()
        expect(code == 0, f"Exit ended the process with code {code}")
    finally:
        s.close()


def run_to_hotkey_loop(args):
    """A later start: no language screen; Run with a Wargaming client and an unusable stored region
    asks for the region, then for the replays folder by hand, and reaches the hotkey loop, which
    Ctrl+C ends. A stored sort mode of 9 is used as 1 and left in the file."""
    s = Session(args, "run", config={"lang": "en", "sort_mode": "9", "wg_region": "EU"}, environment=RUN_IDS)
    replays = s.root / "replays"
    replays.mkdir()
    not_a_folder = s.root / "file.txt"
    not_a_folder.write_text("x")
    try:
        s.wait_prompt(MAIN, 1)
        screen = s.screen()
        s.save_screen("later-start")
        expect("Выберите язык:" not in screen and "Select language:" not in screen, "language screen on a later start")
        expect("Author:" in s.screen(), "no author block under the banner")
        expect_config(s, "sort_mode", "9")
        # ...and the sort mode screen marks option 1, the mode in use, in bright green
        s.answer("2", SETTINGS)
        s.answer("3", SORT_MODE)
        coloured = s.tmux("capture-pane", "-p", "-e", "-J", "-t", "ui")
        expect("\x1b[92mLike in game" in coloured and "\x1b[92mBy win rate" not in coloured,
               "a stored sort mode of 9 is not used as 1")
        s.answer("", SETTINGS)
        s.answer("9", MAIN)
        expect_config(s, "sort_mode", "9")

        s.answer("1", ENTER_123)
        s.answer("01", "Invalid input. Please try again.")
        s.wait_prompt(ENTER_123, 2)
        s.answer("1", ENTER_123)
        expect("Choose region:" in s.log_messages(), "no region screen for a Wargaming client without a usable region")
        s.answer("4", ENTER_123)
        s.answer("3", MANUAL_PATH)
        expect_config(s, "wg_region", "asia")
        s.answer(windows_path(not_a_folder), "The specified folder does not exist or is not accessible. Try again.")
        # pasted as Explorer's "Copy as path" gives it, with a blank the paste brought
        s.answer(f' "{windows_path(replays)}"', "  Exit: Ctrl+C")
        s.save_screen("run")
        log = s.log_messages()
        # the keys as they were registered: nobody else holds them here
        for line in ("  Get players list: F1", "  Overlay (show/hide): F2", "  Opacity -5%: F3, +5%: F4"):
            expect(line in log, f"held key line {line!r} not shown")
        expect("Accepted path: " + windows_path(replays) in log, "accepted path not logged")
        expect("Active recording folder not found" in log, "the monitored folder was not reported")
        # the win chance is off by default: its k is worked out and logged, but not announced
        expect(any(m.startswith("Win chance: k") for m in log), "the k of the Run is not in log.txt")
        expect("Win chance: k" not in s.screen(), "Run announced the k of a win chance not shown")
        expect(not s.exit_file.exists(), "the program ended after Run")

        # a second start on the same data folder says so and ends, leaving the first alone
        second = subprocess.run([args.wine_run, "cmd", "/c", windows_path(s.root / "start.bat")],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        said = second.stdout.decode("utf-8", errors="replace")
        expect(second.returncode == 1 and "Kestrova is already running for this user; this copy closes." in said,
               f"a second start went on: code {second.returncode}, output {said!r}")
        expect(not s.exit_file.exists(), "the first copy ended with the second")

        # Ctrl+C ends the hotkey loop through the system's default handling
        s.tmux("send-keys", "-t", "ui", "C-c")
        s.wait_exit()
    finally:
        s.close()


def lesta_has_no_region(args):
    s = Session(args, "lesta", config={"lang": "en"}, environment=RUN_IDS)
    try:
        s.wait_prompt(MAIN, 1)
        s.answer("1", ENTER_123)
        s.answer("3", MANUAL_PATH)
        expect("Choose region:" not in s.log_messages(), "the region screen was shown for Lesta Game Center")
        expect_config(s, "sort_mode", "1")
    finally:
        s.close()


def main():
    # a pane of our own tmux server, not of the one this may run in
    return run_scenarios([first_start_and_settings, run_to_hotkey_loop, lesta_has_no_region],
                         prepare=lambda args: os.environ.pop("TMUX", None))


if __name__ == "__main__":
    sys.exit(main())
