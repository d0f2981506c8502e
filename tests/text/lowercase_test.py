#!/usr/bin/env python3
"""Compares the shared lowercasing with Python's str.lower() over every code point, alone and on
both sides of a capital sigma, whose final form depends on its neighbours.

usage: lowercase_test.py --exe LOWER_LINES [--emulator WINE_RUN]
"""

import argparse
import os
import re
import subprocess
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLES = os.path.join(ROOT, "text", "src", "unicode_case_tables.h")
SIGMA = "\u03a3"


def probes():
    """Each code point x before a sigma, between a letter and a sigma, and after a sigma: the first two
    show whether x makes a sigma final or is skipped, the third whether it keeps one final, and all
    three how x itself lowers."""
    for cp in range(0x110000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        x = chr(cp)
        yield from (x + SIGMA, "A" + x + SIGMA, "A" + SIGMA + x)
    # the rule's own examples: ignorables between the letter and the sigma, on either side
    yield from ("\u0391\u03a3", "\u0391\u03a3\u0391", "\u0391.\u03a3", "\u0391\u03a3.\u0391", "\u0391\u03a3.",
                "\u03a3\u03a3\u03a3", "\u0391\u0301\u03a3 \u0392", "'\u03a3'", "\u0391\u03a3\u00ad\u0392")


def texts(per_text=200):
    """The probes, many to a text so that the program runs in seconds. "1" between them is neither
    cased nor case-ignorable, so each probe sees what it would see alone; and the expectation is
    str.lower() of the very same text either way."""
    batch = []
    for probe in probes():
        batch.append(probe)
        if len(batch) == per_text:
            yield "1".join(batch)
            batch = []
    if batch:
        yield "1".join(batch)


def code_points(text):
    return " ".join("U+%04X" % ord(c) for c in text)


def first_difference(text, got):
    expected = text.lower()
    at = next((i for i, (a, b) in enumerate(zip(expected, got)) if a != b), min(len(expected), len(got)))
    start = max(0, text.rfind("1", 0, max(0, at - 1)) + 1) if at < len(text) else 0
    return "near %s: expected %s, got %s" % (code_points(text[start:at + 3]), code_points(expected[at:at + 3]),
                                             code_points(got[at:at + 3]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--emulator")
    args = parser.parse_args()
    with open(TABLES, encoding="utf-8") as f:
        generated = re.search(r'kUnicodeVersion = "([^"]+)"', f.read()).group(1)
    if generated != unicodedata.unidata_version:
        print("the tables hold Unicode %s, this Python %s: run scripts/make-unicode-tables"
              % (generated, unicodedata.unidata_version))
        return 1
    cases = list(texts())
    command = ([args.emulator] if args.emulator else []) + [args.exe]
    feed = "".join(t.encode("utf-8").hex() + "\n" for t in cases).encode("ascii")
    done = subprocess.run(command, input=feed, capture_output=True, timeout=600)
    if done.returncode != 0:
        print("lower_lines failed:", done.returncode, done.stderr.decode("utf-8", "replace"))
        return 1
    answers = done.stdout.decode("ascii").split()
    if len(answers) != len(cases):
        print("expected %d answers, got %d" % (len(cases), len(answers)))
        return 1
    wrong = [(t, bytes.fromhex(a).decode("utf-8", "replace")) for t, a in zip(cases, answers)
             if bytes.fromhex(a) != t.lower().encode("utf-8")]
    for text, got in wrong[:20]:
        print(first_difference(text, got))
    print("%d texts, %d differ from str.lower() of Unicode %s" % (len(cases), len(wrong), generated))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
