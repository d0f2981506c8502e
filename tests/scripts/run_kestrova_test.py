#!/usr/bin/env python3
"""`make run` where there is no display (DISPLAY unset): scripts/run-kestrova gives the program a
private X display that answers while it runs and is gone once it has ended. The program here is a
batch file that prints the DISPLAY it sees and waits for a key; the run uses a Wine prefix of its own
(made once per build folder), so that the suite's wineserver is left alone.
Usage: run_kestrova_test.py PREFIX_FOLDER"""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def answers(display):
    done = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=20)
    return done.returncode == 0


def main():
    prefix = Path(sys.argv[1]).resolve()
    socket = "run-kestrova-" + uuid.uuid4().hex[:8]
    with tempfile.TemporaryDirectory() as scratch:
        probe = Path(scratch, "probe.bat")
        probe.write_text("@echo off\r\necho display=[%DISPLAY%]\r\npause\r\n")
        ended = Path(scratch, "ended")
        command = (f"env -u DISPLAY WINEPREFIX={shlex.quote(str(prefix))} KESTROVA_EXE={shlex.quote(str(probe))} "
                   f"{shlex.quote(str(ROOT / 'scripts' / 'run-kestrova'))}; echo $? > {shlex.quote(str(ended))}")
        subprocess.run(["tmux", "-L", socket, "new-session", "-d", "-x", "160", "-y", "40", command], check=True)
        try:
            screen = ""
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and "display=[" not in screen:
                time.sleep(0.5)
                screen = subprocess.run(["tmux", "-L", socket, "capture-pane", "-p", "-J"], capture_output=True,
                                        text=True).stdout
            seen = re.search(r"display=\[([^\]]*)\]", screen)
            if not seen:
                print("FAILED the program did not start:\n" + screen)
                return 1
            display = seen.group(1)
            problems = []
            if not re.fullmatch(r":[0-9]+", display):
                problems.append(f"the program saw no display of its own: DISPLAY={display!r}")
            elif not answers(display):
                problems.append(f"nothing answers on {display} while the program runs")
            if "No display here: the overlay windows open on a private screen" not in screen:
                problems.append("the console does not say where the overlay windows open")
            subprocess.run(["tmux", "-L", socket, "send-keys", "Enter"], check=True)
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and not ended.exists():
                time.sleep(0.2)
            if not ended.exists():
                problems.append("run-kestrova did not end after the program did")
            elif re.fullmatch(r":[0-9]+", display) and answers(display):
                problems.append(f"the private display {display} outlived the run")
        finally:
            subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
    for problem in problems:
        print("FAILED " + problem)
    print("run-kestrova without a display: %s" % ("ok" if not problems else "%d problems" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
