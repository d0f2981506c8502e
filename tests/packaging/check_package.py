#!/usr/bin/env python3
"""Checks a release package as a player receives it: exactly the expected files, executables that
start on a bare Windows (x86-64, importing only DLLs that every Windows has), a README whose first
screen says how to begin (the application id step among them) and the licence texts.
Usage: check_package.py dist/kestrova-VERSION-win64.zip"""

import os
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

LICENCES = {
    "LICENSES/mingw-w64-runtime-and-winpthreads.txt": "winpthreads",
    "LICENSES/gcc-runtime-libstdc++-libgcc.txt": "GCC RUNTIME LIBRARY EXCEPTION",
    "LICENSES/zlib.txt": "Jean-loup Gailly",
    "LICENSES/nlohmann-json.txt": "MIT",
}
EXECUTABLES = ["kestrova.exe", "kestrova-export.exe"]
EXPECTED = sorted(EXECUTABLES + ["README.txt", *LICENCES])

# system DLLs of every Windows 10 and 11 installation
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "gdiplus.dll", "advapi32.dll", "shell32.dll",
               "ole32.dll", "oleaut32.dll", "winhttp.dll", "msvcrt.dll", "crypt32.dll", "shlwapi.dll",
               "version.dll", "dwmapi.dll", "uxtheme.dll", "comctl32.dll", "imm32.dll", "winmm.dll"}

# what the first screen of the README must tell a player, as (what, pattern)
FIRST_SCREEN_LINES = 24
FIRST_SCREEN = [
    ("switch replay recording on", r"replay recording"),
    ("start kestrova.exe", r"start kestrova\.exe"),
    ("choose the client", r"client"),
    ("give the application id from the developer room", r"application id.*developer room.*32-character id"),
    ("press F1 in the first battle", r"first battle, press F1"),
    ("borderless or windowed mode", r"borderless or windowed"),
]

def imports(exe):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], check=True, capture_output=True,
                          text=True).stdout
    return sorted({m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)})


def check(zip_path):
    problems = []
    match = re.fullmatch(r"kestrova-(\d+\.\d+\.\d+)-win64\.zip", zip_path.name)
    if not match:
        return [f"{zip_path.name} is not named kestrova-<version>-win64.zip"]
    version = match.group(1)
    with zipfile.ZipFile(zip_path) as package, tempfile.TemporaryDirectory() as folder:
        names = sorted(package.namelist())
        if names != EXPECTED:
            problems.append(f"entries {names}, expected {EXPECTED}")
        if package.testzip() is not None:
            problems.append("a damaged entry: " + package.testzip())
        package.extractall(folder)
        root = Path(folder)

        for exe in EXECUTABLES:
            path = root / exe
            if not path.exists():
                continue
            data = path.read_bytes()
            pe = int.from_bytes(data[0x3C:0x40], "little")
            if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0" or data[pe + 4:pe + 6] != b"\x64\x86":
                problems.append(f"{exe} is not an x86-64 Windows executable")
                continue
            foreign = [dll for dll in imports(path) if dll not in SYSTEM_DLLS]
            if foreign:
                problems.append(f"{exe} imports DLLs a bare Windows lacks: {foreign}")

        readme = root / "README.txt"
        if readme.exists():
            text = readme.read_bytes().decode("utf-8")
            if "\n" in text.replace("\r\n", ""):
                problems.append("README.txt has lines that do not end in CR LF")
            lines = text.splitlines()
            if f"version {version}" not in lines[0]:
                problems.append(f"README.txt's first line does not name version {version}: {lines[0]!r}")
            first_screen = " ".join(line.strip() for line in lines[:FIRST_SCREEN_LINES])
            for what, pattern in FIRST_SCREEN:
                if not re.search(pattern, first_screen, re.IGNORECASE):
                    problems.append(f"README.txt's first screen does not say: {what}")

        for name, phrase in LICENCES.items():
            path = root / name
            if path.exists() and phrase.lower() not in path.read_text(encoding="utf-8").lower():
                problems.append(f"{name} lacks {phrase!r}")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    zip_path = Path(sys.argv[1])
    problems = check(zip_path)
    for problem in problems:
        print(f"check_package: {problem}", file=sys.stderr)
    if not problems:
        print(f"check_package: {zip_path.name} ok ({len(EXPECTED)} files)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
