"""Runs kestrova-export (natively or under Wine) against the scripted statistics server."""

import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
SUPPORT = os.path.join(ROOT, "tests", "support")
DATA = os.path.join(ROOT, "tests", "data", "core")
EXPECTED = os.path.join(DATA, "expected")
TANK_FILES = os.path.join(ROOT, "data")

# test ids: 32 lowercase hexadecimal digits each, in rotation order
WG_IDS = ["%032x" % (0xA0 + i) for i in range(8)]
LESTA_IDS = ["%032x" % (0xB0 + i) for i in range(5)]

# set by the command line of run_export_tests.py
EXE = None
EMULATOR = None


def tank_db_steps():
    """Both tank database files of data/, served as they are committed."""
    return {
        "/tanks_wargaming.json": [{"file": os.path.join(TANK_FILES, "tanks_wargaming.json")}],
        "/tanks_lesta.json": [{"file": os.path.join(TANK_FILES, "tanks_lesta.json")}],
    }


class StatsServer:
    """stats_server.py in its own process, answering by a script; requests() reads what it got."""

    def __init__(self, parent, paths, tls_dir=None):
        # a folder of its own, so that no earlier server's port file is ever read
        self.folder = tempfile.mkdtemp(prefix="server_", dir=parent)
        # HTTPS with the test CA of tls_dir, at https://localhost (Wine matches DNS names only)
        self.tls_dir = tls_dir
        self.script = os.path.join(self.folder, "script.json")
        self.port_file = os.path.join(self.folder, "port")
        self.requests_file = os.path.join(self.folder, "requests.jsonl")
        with open(self.script, "w", encoding="utf-8") as f:
            json.dump({"paths": paths}, f)
        self.process = None
        self.url = None

    def __enter__(self):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(SUPPORT, "stats_server.py"), "serve", "--script", self.script,
             "--port-file", self.port_file, "--requests", self.requests_file,
             "--output", os.path.join(self.folder, "server.log"), "--idle-exit", "300",
             *(["--tls-dir", self.tls_dir] if self.tls_dir else [])],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.port_file):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("stats server did not start (see %s)" % self.folder)
            time.sleep(0.02)
        with open(self.port_file) as f:
            port = f.read().strip()
        self.url = ("https://localhost:%s" if self.tls_dir else "http://127.0.0.1:%s") % port
        return self

    def __exit__(self, *exc):
        context = ssl.create_default_context(cafile=os.path.join(self.tls_dir, "ca.pem")) if self.tls_dir else None
        try:
            urllib.request.urlopen(self.url + "/__quit", timeout=5, context=context).read()
        except OSError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def requests(self, path=None):
        if not os.path.exists(self.requests_file):
            return []
        with open(self.requests_file, encoding="utf-8") as f:
            entries = [json.loads(line) for line in f if line.strip()]
        return [e for e in entries if path is None or e["path"] == path]


def windows_path(path):
    """Wine's Z: drive maps the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


# what Wine itself takes of the address space of a 64-bit program (it starts with 2 GB, not with 1.5)
WINE_ADDRESS_SPACE_MB = 2560


def memory_limit(megabytes, environment):
    """Caps what the program may allocate: the address space of a plain build, or of Wine with its own
    share on top, and the largest single allocation of a sanitized one (whose shadow memory needs
    terabytes of address space). Returns the function to run in the child, if any."""
    if EMULATOR:
        megabytes += WINE_ADDRESS_SPACE_MB

        def cap_wine():
            import resource
            resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
        return cap_wine
    with open(EXE, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    if sanitized:
        # an allocation above the cap ends the program with its own exit code, never 1
        options = environment.get("ASAN_OPTIONS", "")
        environment["ASAN_OPTIONS"] = (options + ":" if options else "") + \
            "max_allocation_size_mb=%d:allocator_may_return_null=0:exitcode=86" % megabytes
        return None

    def cap():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
    return cap


def limited_file_size(size):
    """A write past `size` bytes then fails with EFBIG instead of ending the program."""
    def cap():
        import resource
        import signal
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return cap


class ExportRun:
    """One kestrova-export process: its exit code, output and the log it left."""

    def __init__(self, completed, log_text, windows_code=None):
        self.code = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        self.log = log_text
        # under Wine: the program's whole exit code as its launcher saw it (a Unix exit code keeps
        # only the low byte, so a process that Wine could not start can look like an export's 1)
        self.windows_code = windows_code

    def describe(self):
        """Everything the run left, for a failure's message: an exit code alone does not say why."""
        code = str(self.code)
        if EMULATOR:
            code += " (the program's own: %s)" % (
                "none, the launcher ended before it" if self.windows_code is None
                else "0x%08X" % (self.windows_code & 0xFFFFFFFF))
        return "exit code %s\n--- stderr\n%s\n--- stdout\n%s\n--- log\n%s" % (
            code, self.stderr, self.stdout, self.log)


class Workspace:
    """A temporary folder per test: the server's files, LOCALAPPDATA and the outputs."""

    def __init__(self, name):
        self.folder = tempfile.mkdtemp(prefix="kx_export_%s_" % name)
        self.appdata = os.path.join(self.folder, "appdata")
        os.makedirs(self.appdata)

    def cleanup(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def log_path(self):
        return os.path.join(self.appdata, "Kestrova", "log.txt")

    def environment(self, server_url, overrides=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("KESTROVA_")}
        env.update({
            "LOCALAPPDATA": self.appdata,
            "KESTROVA_TANKS_DB_BASE": server_url,
            "KESTROVA_WG_API_HOST_EU": server_url,
            "KESTROVA_WG_API_HOST_NA": server_url + "/na",
            "KESTROVA_WG_API_HOST_ASIA": server_url + "/asia",
            "KESTROVA_LESTA_API_HOST": server_url,
            "KESTROVA_WG_APPLICATION_IDS": ",".join(WG_IDS),
            "KESTROVA_LESTA_APPLICATION_IDS": ",".join(LESTA_IDS),
            "no_proxy": "127.0.0.1,localhost",
        })
        for key, value in (overrides or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def run(self, args, server_url="http://127.0.0.1:9", env=None, timeout=120, memory_limit_mb=None,
            file_size_limit=None, stdout_to=None, keep_data=False):
        """Runs kestrova-export with args (paths as plain strings) and returns an ExportRun. The limits
        apply to a native program only."""
        environment = self.environment(server_url, env)
        limit = memory_limit(memory_limit_mb, environment) if memory_limit_mb else None
        if file_size_limit:
            limit = limited_file_size(file_size_limit)
        # every run starts with no log, so that it shows this run's lines alone; keep_data keeps the
        # data folder's caches and only clears the log
        if keep_data:
            if os.path.exists(self.log_path()):
                os.remove(self.log_path())
        else:
            shutil.rmtree(os.path.join(self.appdata, "Kestrova"), ignore_errors=True)
        if EMULATOR:
            command = self.wine_command(args, environment)
        else:
            command = [EXE, *args]
        if stdout_to == "closed":
            limit = lambda: os.close(1)  # noqa: E731
        completed = self.start(command, environment, timeout, limit, stdout_to)
        if EMULATOR and self.never_started(completed):
            # Wine that cannot lay out cmd.exe's address space ends it with 1 before the program exists
            # and prints nothing (an address-space cap shows it; CI met it once without one)
            print("NOTE: Wine did not start the launcher (exit 1, no output, no log); starting it again",
                  file=sys.stderr)
            time.sleep(1)
            completed = self.start(command, environment, timeout, limit, stdout_to)
        log_text = None
        if os.path.exists(self.log_path()):
            with open(self.log_path(), "rb") as f:
                log_text = f.read().decode("utf-8")
        return ExportRun(completed, log_text, self.windows_exit_code() if EMULATOR else None)

    @staticmethod
    def start(command, environment, timeout, limit, stdout_to):
        # stdout_to: a file name to write standard output to, or "closed" to start without one
        output = open(stdout_to, "wb") if stdout_to and stdout_to != "closed" else subprocess.PIPE
        try:
            completed = subprocess.run(command, env=environment, stdout=output, stderr=subprocess.PIPE,
                                       timeout=timeout, stdin=subprocess.DEVNULL, preexec_fn=limit)
        finally:
            if output is not subprocess.PIPE:
                output.close()
        completed.stdout = (completed.stdout or b"").decode("utf-8", "replace")
        completed.stderr = completed.stderr.decode("utf-8", "replace")
        return completed

    def never_started(self, completed):
        """cmd.exe ended with 1 before the line after the program, and nothing ran to say anything."""
        return (completed.returncode == 1 and not completed.stdout and not completed.stderr
                and self.windows_exit_code() is None and not os.path.exists(self.log_path()))

    def exit_code_path(self):
        return self.path("launch.exit")

    def windows_exit_code(self):
        try:
            with open(self.exit_code_path(), encoding="ascii") as f:
                return int(f.read().strip().removeprefix("exit="))
        except (OSError, ValueError):
            return None

    def wine_command(self, args, environment):
        # Wine replaces LOCALAPPDATA with the prefix's own folder for a process started from Unix, but
        # a child inherits its parent's environment: a batch file sets it and starts the program.
        launcher = self.path("launch.cmd")
        if os.path.exists(self.exit_code_path()):
            os.remove(self.exit_code_path())
        with open(launcher, "w", newline="\r\n") as f:
            appdata = environment.get("LOCALAPPDATA")
            f.write("@set \"LOCALAPPDATA=%s\"\n" % (windows_path(appdata) if appdata else ""))
            f.write("@\"%s\" %%*\n" % windows_path(EXE))
            f.write("@set code=%errorlevel%\n")
            # "exit=" keeps a last digit from reading as a stream number before the ">"
            f.write("@echo exit=%%code%%>\"%s\"\n" % windows_path(self.exit_code_path()))
            f.write("@exit /b %code%\n")
        converted = [windows_path(a) if a.startswith("/") else a for a in args]
        return [*EMULATOR, "cmd", "/c", windows_path(launcher), *converted]


def run_group(classes, groups):
    """The command line of a test runner: --exe, --emulator and one group, a class of `classes`."""
    import argparse
    import unittest
    global EXE, EMULATOR
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--emulator")
    parser.add_argument("group", choices=groups)
    args, _ = parser.parse_known_args()
    EXE = os.path.abspath(args.exe)
    EMULATOR = [args.emulator] if args.emulator else None
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(classes[args.group])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1
