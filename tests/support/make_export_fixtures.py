#!/usr/bin/env python3
"""Builds the export fixtures under tests/data/core/.

Run it from anywhere: `python3 tests/support/make_export_fixtures.py`. It rewrites the files it owns
and leaves everything else alone. Recordings are made with make_fixtures (real pickle and
protoc --encode); the lowercase reference comes from Python's own str.lower().
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "tests", "data", "core")

# the blocks whose letters the core lowercases when it looks for the recording's author
LOWERCASE_BLOCKS = [
    (0x0000, 0x024F),  # Basic Latin, Latin-1 Supplement, Latin Extended-A and -B
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x052F),  # Cyrillic and its Supplement
    (0x0530, 0x058F),  # Armenian
    (0x10A0, 0x10FF),  # Georgian
    (0x1C90, 0x1CBF),  # Georgian Mtavruli
    (0x1E00, 0x1EFF),  # Latin Extended Additional
    (0x1F00, 0x1FFF),  # Greek Extended
    (0x2126, 0x212B),  # Ohm, Kelvin and Angstrom signs
    (0xA640, 0xA69F),  # Cyrillic Extended-B
    (0xFF21, 0xFF3A),  # fullwidth Latin capitals
]


def write_lowercase_reference():
    import unicodedata

    lines = [
        "# Python %s str.lower() (Unicode %s) of every code point that it changes in these blocks"
        % (sys.version.split()[0], unicodedata.unidata_version)
    ]
    lines += ["block %04X %04X" % block for block in LOWERCASE_BLOCKS]
    for first, last in LOWERCASE_BLOCKS:
        for cp in range(first, last + 1):
            lower = chr(cp).lower()
            if lower != chr(cp):
                lines.append("%04X %s" % (cp, " ".join("%04X" % ord(c) for c in lower)))
    with open(os.path.join(DATA, "lowercase_reference.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(DATA, exist_ok=True)
    write_lowercase_reference()


if __name__ == "__main__":
    main()
