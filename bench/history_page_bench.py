#!/usr/bin/env python3
"""The history page of a 10,000-battle history: how long kestrova-export takes to write it and how
large it is, and how long headless chromium takes from the start of loading it to the page's own
ready mark (its charts drawn), read over the DevTools protocol on a pipe.

usage: history_page_bench.py KESTROVA_EXPORT [ROUNDS]
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import headless_browser as hb  # noqa: E402
import make_history as mh  # noqa: E402

BATTLES = 10000


class DevTools:
    """chromium with --remote-debugging-pipe: commands on fd 3, answers and events on fd 4, each a
    JSON text ended by a NUL byte."""

    def __init__(self, browser):
        to_chromium_r, self.to_chromium = os.pipe()
        self.from_chromium, from_chromium_w = os.pipe()
        command = browser._command(["--remote-debugging-pipe", "about:blank"])
        def place_pipes():
            # copies first: either end may itself be fd 3 or 4
            read_end, write_end = os.dup(to_chromium_r), os.dup(from_chromium_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, close_fds=False, preexec_fn=place_pipes)
        os.close(to_chromium_r)
        os.close(from_chromium_w)
        self.buffer = b""
        self.next_id = 0

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_chromium, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})

    def _read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_chromium, 1 << 16)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        os.close(self.to_chromium)
        os.close(self.from_chromium)


def time_to_ready(devtools, session, page):
    """Milliseconds from the navigation's start to the page's data-ready, as the page's clock says."""
    devtools.call("Page.navigate", session, url="file://" + page)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        value = devtools.call("Runtime.evaluate", session, returnByValue=True, expression=(
            "document.body && document.body.dataset.ready === '1' && document.URL.startsWith('file:') ? "
            "Number(document.body.dataset.readyAt) : null"))["result"].get("value")
        if value is not None:
            return value
        time.sleep(0.01)
    raise RuntimeError("the page did not mark itself ready within 60 s")


def library_size():
    pin = {}
    with open(os.path.join(ROOT, "third_party", "chartjs.pin")) as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.strip().split("=", 1)
                pin[key] = value
    return os.path.getsize(os.path.join(ROOT, "build", "deps", "chartjs-" + pin["CHARTJS_VERSION"],
                                        os.path.basename(pin["CHARTJS_FILE"]))) // 1024


def main():
    exe = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    folder = tempfile.mkdtemp(prefix="kx_bench_page_")
    try:
        history = os.path.join(folder, "history.sqlite")
        page = os.path.join(folder, "history.html")
        mh.write_history(history, BATTLES, seed=7)
        writes = []
        for _ in range(rounds):
            start = time.perf_counter()
            subprocess.run([exe, "--history-page", history, page], check=True, stdout=subprocess.DEVNULL)
            writes.append(time.perf_counter() - start)
        size = os.path.getsize(page)
        with hb.Browser() as browser:
            devtools = DevTools(browser)
            try:
                target = devtools.call("Target.createTarget", url="about:blank")["targetId"]
                session = devtools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
                devtools.call("Page.enable", session)
                readies = []
                for _ in range(rounds):
                    devtools.call("Page.navigate", session, url="about:blank")
                    readies.append(time_to_ready(devtools, session, page))
            finally:
                devtools.close()
        print("history page of %d battles (%d rounds):" % (BATTLES, rounds))
        print("  write (kestrova-export --history-page, process included): median %.0f ms, best %.0f ms"
              % (1000 * statistics.median(writes), 1000 * min(writes)))
        print("  size: %d bytes (%.0f KB), of which the chart library %d KB" % (size, size / 1024, library_size()))
        print("  headless chromium, navigation start to ready (charts drawn): median %.0f ms, best %.0f ms"
              % (statistics.median(readies), min(readies)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
