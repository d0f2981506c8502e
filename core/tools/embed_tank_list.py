#!/usr/bin/env python3
"""Turns a tank database file of data/ into a C++ source the core builds in.

embed_tank_list.py INPUT.json OUTPUT.cpp FUNCTION

The file is checked by the format's rules (ids 0..65535, "level" 0..255 and "short" a string, each
once per entry); a file that breaks them stops the build rather than shipping an empty list.
"""

import json
import sys


def entries_of(path):
    def pairs(items):
        return items

    with open(path, encoding="utf-8") as f:
        top = json.load(f, object_pairs_hook=pairs)
    if not isinstance(top, list):
        raise ValueError("not one JSON object")
    entries = {}
    for key, value in top:
        if not key.isdigit() or not key.isascii() or int(key) > 0xFFFF:
            raise ValueError(f"key {key!r} is not a 16-bit vehicle id")
        if not isinstance(value, list):
            raise ValueError(f"vehicle {key}: not an object")
        fields = [name for name, _ in value]
        if fields.count("level") != 1 or fields.count("short") != 1:
            raise ValueError(f"vehicle {key}: needs one \"level\" and one \"short\"")
        item = dict(value)
        level, short = item["level"], item["short"]
        if type(level) is not int or not 0 <= level <= 255 or not isinstance(short, str):
            raise ValueError(f"vehicle {key}: \"level\" 0..255 and \"short\" a string")
        entries[int(key)] = (level, short)  # a later duplicate counts, as in the core's reader
    return sorted(entries.items())


def literal(text):
    # octal escapes are never longer than three digits, so no following character can join them
    out = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        out.append(ch if 0x20 <= byte < 0x7F and ch not in '"\\?' else f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def main():
    source, target, function = sys.argv[1:4]
    try:
        entries = entries_of(source)
    except (OSError, ValueError) as error:
        sys.exit(f"{source}: {error}")
    lines = [
        f"// Generated at build time from {source.rsplit('/', 1)[-1]}: edit that file, not this one.",
        '#include "tank_db/builtin_tanks.h"',
        "",
        "namespace kestrova::core {",
        "namespace {",
        "constexpr BuiltinTank entries[] = {",
    ]
    lines += [f"    {{{tank_id}, {level}, {literal(short)}}}," for tank_id, (level, short) in entries]
    lines += [
        "};",
        "} // namespace",
        "",
        f"std::span<const BuiltinTank> {function}() noexcept {{",
        "    return entries;",
        "}",
        "",
        "} // namespace kestrova::core",
        "",
    ]
    text = "\n".join(lines)
    try:
        with open(target, encoding="utf-8") as f:
            if f.read() == text:
                return  # unchanged: nothing to recompile
    except OSError:
        pass
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
