#!/usr/bin/env python3
"""Checks a release package as a player receives it: exactly the expected files, each program the
one its name says (its version record, icon and subsystem), executables that start on a bare
Windows (x86-64, importing only DLLs that every Windows has, and importing some), kestrova.exe
started from the unzipped package under Wine up to its first screen, a README whose first screen
says how to begin (the application id step among them) and the licence texts, all under one top
folder kestrova-VERSION/.
Usage: check_package.py dist/kestrova-VERSION-win64.zip"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "host" / "startup"))

LICENCES = {
    "LICENSES/mingw-w64-runtime-and-winpthreads.txt": "winpthreads",
    "LICENSES/gcc-runtime-libstdc++-libgcc.txt": "GCC RUNTIME LIBRARY EXCEPTION",
    "LICENSES/zlib.txt": "Jean-loup Gailly",
    "LICENSES/nlohmann-json.txt": "MIT",
    "LICENSES/sqlite.txt": "public domain",
    "LICENSES/chartjs.txt": "Permission is hereby granted, free of charge",
}
EXECUTABLES = ["kestrova.exe", "kestrova-export.exe"]

# what tells the two programs apart: (subsystem, has an icon, version record's OriginalFilename or None)
CONSOLE = 3
IDENTITY = {
    "kestrova.exe": (CONSOLE, True, "kestrova.exe"),
    "kestrova-export.exe": (CONSOLE, False, None),
}
RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
# kestrova.exe's first screen on a first start: the language question
FIRST_PROMPT = "Введите 1, 2 или 3 и нажмите Enter:"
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

# what the README must tell a player somewhere, as (what, pattern)
ANYWHERE = [
    ("SmartScreen's \"More info\" then \"Run anyway\"", r"SmartScreen.*More\s+info.*Run anyway"),
    ("Properties, Unblock on the zip", r"Properties.*Unblock"),
    ("Smart App Control", r"Smart App Control"),
    ("the data folder", r"%LOCALAPPDATA%\\Kestrova"),
    ("Fn on laptops", r"laptop.*Fn"),
    ("the keys are Kestrova's only while the game is in front", r"only while the game"),
    ("the battle history's file", r"history\.sqlite"),
    ("the history set aside as .bad", r"history\.sqlite\.bad"),
    ("what turning the history off stops", r"Settings -> Battle history.*off"),
    ("the met-before mark", r"Met before.*·N"),
    ("the session line", r"Session: \d+ battles"),
    ("the win chance and its k", r"Win chance \d+ %.*factor k"),
    ("kestrova-export's --history", r"--history history\.sqlite"),
    ("kestrova-export's --history-report", r"--history-report"),
]

# what the README must not tell a player, as (what, pattern)
NOWHERE = [
    ("that the console prints the replays folder found (only log.txt does)", r"Kestrova prints it"),
]


def imports(exe):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], check=True, capture_output=True,
                          text=True).stdout
    return sorted({m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)})


class PeFile:
    """The parts of a PE image the checks read: the optional header's subsystem and the resource
    tree's top level (type -> the data of its entries)."""

    def __init__(self, data):
        self.data = data
        pe = int.from_bytes(data[0x3C:0x40], "little")
        self.machine_ok = data[:2] == b"MZ" and data[pe:pe + 4] == b"PE\0\0" and data[pe + 4:pe + 6] == b"\x64\x86"
        sections = int.from_bytes(data[pe + 6:pe + 8], "little")
        optional_size = int.from_bytes(data[pe + 20:pe + 22], "little")
        optional = pe + 24
        self.subsystem = int.from_bytes(data[optional + 68:optional + 70], "little")
        # PE32+: the data directories start at 112; resources are the third
        resource_rva = int.from_bytes(data[optional + 112 + 16:optional + 112 + 20], "little")
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            virtual_size, rva, raw_size, raw = (int.from_bytes(data[at + o:at + o + 4], "little") for o in (8, 12, 16, 20))
            self.sections.append((rva, max(virtual_size, raw_size), raw))
        self.resources = self.resource_types(resource_rva) if resource_rva else {}

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} outside every section")

    def resource_types(self, rva):
        base = self.offset(rva)

        def entries(directory):
            at = base + directory
            count = sum(int.from_bytes(self.data[at + 12 + 2 * i:at + 14 + 2 * i], "little") for i in range(2))
            for i in range(count):
                entry = at + 16 + 8 * i
                yield (int.from_bytes(self.data[entry:entry + 4], "little"),
                       int.from_bytes(self.data[entry + 4:entry + 8], "little"))

        def leaves(target):
            if target & 0x80000000:
                for _, child in entries(target & 0x7FFFFFFF):
                    yield from leaves(child)
            else:
                at = base + target
                data_rva, size = (int.from_bytes(self.data[at + o:at + o + 4], "little") for o in (0, 4))
                start = self.offset(data_rva)
                yield self.data[start:start + size]

        return {kind: list(leaves(target)) for kind, target in entries(0) if not kind & 0x80000000}

    def version_string(self, name):
        """A value of the version record's string table, or None."""
        for record in self.resources.get(RT_VERSION, []):
            text = record.decode("utf-16-le", "replace")
            match = re.search(re.escape(name) + "\0+([^\0]*)", text)
            if match:
                return match.group(1)
        return None


def identity_problems(exe, pe, version):
    subsystem, icon, original = IDENTITY[exe]
    problems = []
    if pe.subsystem != subsystem:
        problems.append(f"{exe} has subsystem {pe.subsystem}, expected {subsystem} (console)")
    if icon != bool(pe.resources.get(RT_GROUP_ICON) and pe.resources.get(RT_ICON)):
        problems.append(f"{exe} {'lacks' if icon else 'carries'} the program icon")
    found = pe.version_string("OriginalFilename")
    if found != original:
        problems.append(f"{exe}'s version record names {found!r}, expected {original!r}")
    if original and pe.version_string("FileVersion") != version + ".0":
        problems.append(f"{exe}'s version record gives file version {pe.version_string('FileVersion')!r}, "
                        f"expected {version}.0")
    return problems


def first_screen_problems(exe):
    """kestrova.exe from the unzipped package, in a tmux pane under Wine in a prefix of its own,
    shows its first screen (the language question) and ends on Ctrl+C."""
    import console_test as ui  # noqa: E402 (tmux and Wine are needed only here)

    class Arguments:
        pass
    scratch = Path(tempfile.mkdtemp(prefix="kestrova-package-"))
    args = Arguments()
    args.exe, args.wine_run, args.scratch, args.artifacts = str(exe), str(ROOT / "scripts" / "wine-run"), \
        str(scratch), str(scratch)
    # a prefix of its own: the package is checked apart from the build, and its wineserver goes with it
    environment = dict(os.environ)
    os.environ["WINEPREFIX"] = str(scratch / "prefix")
    try:
        session = ui.Session(args, "package", environment={"WINEPREFIX": os.environ["WINEPREFIX"]})
        try:
            session.wait_prompt(FIRST_PROMPT, 1)
        except ui.Failure as failure:
            return [f"kestrova.exe from the package did not reach its first screen: {failure}"]
        finally:
            session.close()
        return []
    finally:
        subprocess.run(["wineserver", "-k"], capture_output=True)
        os.environ.clear()
        os.environ.update(environment)
        shutil.rmtree(scratch, ignore_errors=True)


def check(zip_path):
    problems = []
    match = re.fullmatch(r"kestrova-(\d+\.\d+\.\d+)-win64\.zip", zip_path.name)
    if not match:
        return [f"{zip_path.name} is not named kestrova-<version>-win64.zip"]
    version = match.group(1)
    top = f"kestrova-{version}/"
    with zipfile.ZipFile(zip_path) as package, tempfile.TemporaryDirectory() as folder:
        names = sorted(package.namelist())
        expected = [top + name for name in EXPECTED]
        if names != expected:
            problems.append(f"entries {names}, expected {expected}")
        if package.testzip() is not None:
            problems.append("a damaged entry: " + package.testzip())
        package.extractall(folder)
        root = Path(folder) / top

        for exe in EXECUTABLES:
            path = root / exe
            if not path.exists():
                continue
            data = path.read_bytes()
            try:
                pe = PeFile(data)
            except (ValueError, IndexError) as error:
                problems.append(f"{exe} is not a readable PE image: {error}")
                continue
            if not pe.machine_ok:
                problems.append(f"{exe} is not an x86-64 Windows executable")
                continue
            problems += identity_problems(exe, pe, version)
            dlls = imports(path)
            if not dlls:
                problems.append(f"{exe} imports nothing: its import table is unreadable or stripped")
            foreign = [dll for dll in dlls if dll not in SYSTEM_DLLS]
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
            whole = " ".join(line.strip() for line in lines)
            for what, pattern in ANYWHERE:
                if not re.search(pattern, whole, re.IGNORECASE):
                    problems.append(f"README.txt does not say: {what}")
            for what, pattern in NOWHERE:
                if re.search(pattern, whole, re.IGNORECASE):
                    problems.append(f"README.txt says {what}")

        if (root / "kestrova.exe").exists() and not problems:
            problems += first_screen_problems(root / "kestrova.exe")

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
        print(f"check_package: {zip_path.name} ok ({len(EXPECTED)} files under one folder)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
