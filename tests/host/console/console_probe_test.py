#!/usr/bin/env python3
"""Runs console_probe.exe in a tmux pane under Wine, a real console, and checks what it reports:
clear_screen blanks the whole screen buffer (also the rows out of view) and homes the cursor;
read_line returns at most 511 characters, leaves the rest for the next call, and an empty line for
Enter alone."""

import argparse
import shlex
import subprocess
import sys
import tempfile
import time
import uuid
from pathlib import Path

TIMEOUT = 40.0


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine-run", required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="kestrova-l10n-console-") as scratch:
        result = Path(scratch) / "result.txt"
        socket = f"kestrova-l10n-{uuid.uuid4().hex[:8]}"
        tmux = ["tmux", "-L", socket]
        command = f"{shlex.quote(args.wine_run)} {shlex.quote(args.exe)} {shlex.quote(windows_path(result))}"
        subprocess.run([*tmux, "new-session", "-d", "-x", "100", "-y", "30", "-s", "probe", command], check=True)
        try:
            def values():
                try:
                    lines = result.read_text(encoding="utf-8").splitlines()
                except FileNotFoundError:
                    return {}
                return dict(line.split("=", 1) for line in lines if "=" in line)

            def wait_for(what, condition):
                deadline = time.monotonic() + TIMEOUT
                while time.monotonic() < deadline:
                    if condition():
                        return
                    time.sleep(0.05)
                pane = subprocess.run([*tmux, "capture-pane", "-p", "-t", "probe"], capture_output=True, text=True)
                sys.exit(f"timed out waiting for {what}; got {values()}\n{pane.stdout}")

            wait_for("the clear_screen report", lambda: "cursor" in values())
            wait_for("the input prompt", lambda: "READY" in subprocess.run(
                [*tmux, "capture-pane", "-p", "-t", "probe"], capture_output=True, text=True).stdout)

            typed = "".join(chr(ord("a") + i % 26) for i in range(600))
            subprocess.run([*tmux, "send-keys", "-t", "probe", "-l", typed], check=True)
            subprocess.run([*tmux, "send-keys", "-t", "probe", "Enter"], check=True)
            wait_for("the first two lines", lambda: "line2" in values())
            subprocess.run([*tmux, "send-keys", "-t", "probe", "Enter"], check=True)
            wait_for("the end of the probe", lambda: "done" in values())
        finally:
            subprocess.run([*tmux, "kill-server"], capture_output=True)

        got = values()
        print(got if len(str(got)) < 400 else {k: v[:40] for k, v in got.items()})
        failures = []
        if int(got["buffer_rows"]) <= int(got["window_rows"]):
            failures.append("the screen buffer could not be made taller than the window")
        cells, total = got["cells_read"].split("/")
        if cells != total:
            failures.append(f"read back {cells} of {total} cells")
        if got["not_blank_after_clear"] != "0":
            failures.append(f"{got['not_blank_after_clear']} cells not blank after clear_screen")
        if got["cursor"] != "0,0":
            failures.append(f"cursor at {got['cursor']} after clear_screen")
        expected = {"line1": f"511:{typed[:511]}", "line2": f"89:{typed[511:]}", "line3": "0:"}
        for name, value in expected.items():
            if got.get(name) != value:
                failures.append(f"{name}: expected {value[:20]}..., got {got.get(name, '')[:20]}...")
        if failures:
            sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
