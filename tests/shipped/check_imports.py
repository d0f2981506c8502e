#!/usr/bin/env python3
"""Reads the import tables of Windows executables and refuses any DLL outside a fixed list.

Wine ships DLLs that a bare Windows lacks (zlib1.dll, the compiler's runtime DLLs), so an executable
that imports one runs under Wine and fails to start on a user's machine. Only classic system DLLs,
present on every Windows 10 and 11, are allowed; api-ms-win-* sets and the UCRT are not.
"""

import argparse
import re
import subprocess
import sys

# lower case; the loader compares DLL names without regard to case
SYSTEM_DLLS = frozenset({
    "advapi32.dll",
    "bcrypt.dll",
    "comctl32.dll",
    "crypt32.dll",
    "dwmapi.dll",
    "gdi32.dll",
    "gdiplus.dll",
    "imm32.dll",
    "kernel32.dll",
    "msvcrt.dll",  # the C runtime mingw-w64 links against; part of every Windows since XP
    "ntdll.dll",
    "ole32.dll",
    "oleaut32.dll",
    "shell32.dll",
    "shlwapi.dll",
    "user32.dll",
    "uxtheme.dll",
    "version.dll",
    "winhttp.dll",
    "winmm.dll",
    "ws2_32.dll",
})

DLL_NAME = re.compile(r"^\s*DLL Name:\s*(\S+)\s*$", re.MULTILINE)


def imported_dlls(objdump, exe):
    dump = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    return DLL_NAME.findall(dump)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("executables", nargs="+")
    args = parser.parse_args()

    ok = True
    for exe in args.executables:
        dlls = imported_dlls(args.objdump, exe)
        refused = sorted(d for d in dlls if d.lower() not in SYSTEM_DLLS)
        print("%s imports %s" % (exe, ", ".join(dlls) or "nothing"))
        if not dlls:
            # every PE executable imports at least kernel32; an empty list means the dump was not read
            print("%s: no import table found" % exe)
            ok = False
        if refused:
            print("%s: refused: %s" % (exe, ", ".join(refused)))
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
