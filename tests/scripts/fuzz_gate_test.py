#!/usr/bin/env python3
"""`run-tests fuzz` must fail unless every fuzz target the build defines ran cleanly: a missing fuzz
build, a defined target that is not built, a binary the build does not define, a target that crashes,
ends without libFuzzer's closing line or does too few runs in its time, and a runner killed before it
names the failure all count as failures. The targets here are stand-in scripts in a scratch fuzz
build, with the list of targets its configure would have written."""

import os
import shlex
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

CLEAN = 'echo "Done 4000 runs in 1 second(s)"'
# (case, {target name: script body} or None for no bin folder, the targets the build defines (None:
# those built), expected exit 0?, expected summary)
CASES = [
    ("clean targets pass", {"fuzz_a": CLEAN, "fuzz_b": CLEAN}, None, True, "2 passed, 0 failed"),
    # the goal is 10 million runs in 15 minutes; a short run is held to a quarter of its rate
    ("half the goal's rate in a short run", {"fuzz_half": 'echo "Done 1400 runs in 1 second(s)"'}, None, False,
     "0 passed, 1 failed"),
    ("no fuzz build", None, None, False, "0 passed, 1 failed"),
    ("empty bin folder", {}, None, False, "0 passed, 1 failed"),
    ("a defined target not built", {"fuzz_a": CLEAN}, ["fuzz_a", "fuzz_b"], False, "1 passed, 1 failed"),
    ("a binary the build does not define", {"fuzz_a": CLEAN, "fuzz_x": CLEAN}, ["fuzz_a"], False,
     "1 passed, 1 failed"),
    ("too few runs in its time", {"fuzz_slow": 'echo "Done 3 runs in 1 second(s)"'}, None, False,
     "0 passed, 1 failed"),
    ("a crash", {"fuzz_a": CLEAN, "fuzz_crash": "kill -SEGV $$"}, None, False, "1 passed, 1 failed"),
    ("exit 0 without the closing line", {"fuzz_quiet": "exit 0"}, None, False, "0 passed, 1 failed"),
    ("closing line but a failing status", {"fuzz_leak": CLEAN + "; exit 1"}, None, False, "0 passed, 1 failed"),
    # the runner itself dies, so no "fuzz: FAILED" line is ever printed
    ("runner killed", {"fuzz_killer": "kill -KILL $PPID"}, None, False, "0 passed, 1 failed"),
]


# (case, seconds of the run, the target's closing line, expected to pass?): a run of the goal's 15
# minutes is held to the goal itself
LONG_CASES = [
    ("the goal in 15 minutes", 900, "Done 10000000 runs in 900 second(s)", True),
    ("half the goal in 15 minutes", 900, "Done 5300000 runs in 900 second(s)", False),
]


def run_long_case(seconds, closing_line):
    with tempfile.TemporaryDirectory() as build:
        bin_dir = Path(build, "bin")
        bin_dir.mkdir()
        path = bin_dir / "fuzz_a"
        path.write_text("#!/usr/bin/env bash\necho %s\n" % shlex.quote(closing_line))
        path.chmod(path.stat().st_mode | stat.S_IXUSR)
        Path(build, "fuzz-targets.txt").write_text("fuzz_a\n")
        env = {k: v for k, v in os.environ.items() if k != "FUZZ_MIN_RUNS_PER_SECOND"}
        env["KESTROVA_FUZZ_BUILD"] = build
        done = subprocess.run([str(ROOT / "scripts" / "run-fuzzers"), str(seconds)], env=env, capture_output=True,
                              text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr


def run_case(targets, defined):
    with tempfile.TemporaryDirectory() as build:
        if targets is not None:
            bin_dir = Path(build, "bin")
            bin_dir.mkdir()
            for name, body in targets.items():
                path = bin_dir / name
                path.write_text("#!/usr/bin/env bash\n" + body + "\n")
                path.chmod(path.stat().st_mode | stat.S_IXUSR)
            Path(build, "fuzz-targets.txt").write_text("".join(n + "\n" for n in (defined or sorted(targets))))
        env = dict(os.environ, KESTROVA_FUZZ_BUILD=build, FUZZ_SMOKE_SECONDS="1")
        done = subprocess.run([str(ROOT / "scripts" / "run-tests"), "fuzz"], env=env, capture_output=True,
                              text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr


def main():
    failures = []
    for case, targets, defined, succeeds, summary in CASES:
        code, output = run_case(targets, defined)
        last = output.strip().splitlines()[-1] if output.strip() else ""
        if (code == 0) != succeeds or not last.startswith(summary):
            failures.append("%s: exit status %d, last line %r, expected %s and %r\n%s" %
                            (case, code, last, "success" if succeeds else "failure", summary, output))
    for case, seconds, closing_line, passes in LONG_CASES:
        code, output = run_long_case(seconds, closing_line)
        if (code == 0) != passes:
            failures.append("%s: exit status %d, expected %s\n%s" % (case, code, "success" if passes else "failure",
                                                                      output))
    for failure in failures:
        print("FAILED " + failure)
    total = len(CASES) + len(LONG_CASES)
    print("%d of %d cases as expected" % (total - len(failures), total))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
