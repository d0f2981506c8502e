#!/usr/bin/env python3
"""Turns the history page's files (the chart library, the page's script and style) into a C++
source the core builds in, with the Content-Security-Policy hash of each script.

embed_page_assets.py OUTPUT.cpp NAME=FILE...

Each NAME becomes `PageAsset NAME() noexcept` in kestrova::core: the file's bytes and
"sha256-<base64>" of them, which a page that inlines the bytes whole may allow as a script.
"""

import base64
import hashlib
import os
import sys


def array(data):
    # numbers rather than a string literal: no compiler limit on a literal's length applies
    rows = []
    for start in range(0, len(data), 24):
        rows.append("    " + ",".join(str(b) for b in data[start:start + 24]) + ",")
    return "\n".join(rows)


def main():
    target = sys.argv[1]
    lines = [
        "// Generated at build time from the history page's files: edit those, not this one.",
        '#include "history_page/page_assets.h"',
        "",
        "namespace kestrova::core {",
    ]
    for pair in sys.argv[2:]:
        name, path = pair.split("=", 1)
        with open(path, "rb") as f:
            data = f.read()
        data.decode("utf-8")  # a file that is not UTF-8 stops the build
        lowered = data.lower()
        for closer in (b"</script", b"</style", b"<!--"):
            if closer in lowered:
                sys.exit(f"{path}: holds {closer.decode()}, which would end the page's element early")
        digest = base64.b64encode(hashlib.sha256(data).digest()).decode("ascii")
        lines += [
            "namespace {",
            f"// {path.rsplit('/', 1)[-1]}, {len(data)} bytes",
            f"constexpr char {name}_bytes[] = {{",
            array(data),
            "};",
            "} // namespace",
            "",
            f"PageAsset {name}() noexcept {{",
            f"    return {{std::string_view({name}_bytes, sizeof {name}_bytes), \"sha256-{digest}\"}};",
            "}",
            "",
        ]
    lines.append("} // namespace kestrova::core")
    with open(target + ".part", "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
