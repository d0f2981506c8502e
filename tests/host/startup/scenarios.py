"""What the scripts that drive kestrova.exe under Wine share: the failure they raise, the path
mapping, and the command line and loop that run their scenarios one after another."""

import argparse
import subprocess
import time
from pathlib import Path


# Well-formed ids for the scenarios that Run without being asked for one (no request checks them
# before the first export)
RUN_IDS = {"KESTROVA_WG_APPLICATION_IDS": "0123456789abcdef0123456789abcdef",
           "KESTROVA_LESTA_APPLICATION_IDS": "fedcba9876543210fedcba9876543210"}


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def windows_path(path):
    # Wine maps the Unix root to drive Z:
    return "Z:" + str(path).replace("/", "\\")


def parse_arguments(*required_options):
    """The scripts' shared command line, plus the further required options a script names."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine-run", required=True)
    for option in required_options:
        parser.add_argument(option, required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--scratch", default=None)
    parser.add_argument("only", nargs="*")
    args = parser.parse_args()
    Path(args.artifacts).mkdir(parents=True, exist_ok=True)
    args.scratch = args.scratch or args.artifacts
    return args


def run_scenarios(scenarios, args=None, prepare=None):
    """Runs every scenario (or those named in args.only) with the arguments (parsed from the command
    line when none are given), prints one line each, and returns the exit code: 1 when any failed."""
    if args is None:
        args = parse_arguments()
    if prepare:
        prepare(args)

    failures = 0
    for scenario in scenarios:
        if args.only and scenario.__name__ not in args.only:
            continue
        started = time.monotonic()
        try:
            scenario(args)
            print(f"ok   {scenario.__name__} ({time.monotonic() - started:.1f} s)")
        except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired, RuntimeError) as failure:
            failures += 1
            print(f"FAIL {scenario.__name__}: {failure}")
    return 1 if failures else 0
