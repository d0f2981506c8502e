#!/usr/bin/env python3
"""End-to-end tests of the core through kestrova-export and the scripted statistics server.

usage: run_export_tests.py --exe KESTROVA_EXPORT [--emulator WINE_RUN] GROUP [unittest arguments]

GROUP is one of the test classes below (roster, inputs, batches, lesta, service, retries_wg,
retries_lesta, cli, tanks), so that ctest can run the groups in parallel. With --emulator the Windows
program runs under Wine, and paths are handed to it on Wine's Z: drive.
"""

import io
import json
import os
import random
import shutil
import struct
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_harness as h  # noqa: E402

sys.path.insert(0, os.path.join(h.ROOT, "tests", "support"))
import make_export_fixtures as mef  # noqa: E402
import make_fixtures as mf  # noqa: E402

TANK_DB_LOG = [
    "[tank_db] initializing all databases at startup",
    "[tank_db] fetch {url}/tanks_wargaming.json",
    "[tank_db] ok, loaded 625 entries",
    "[tank_db] fetch {url}/tanks_lesta.json",
    "[tank_db] ok, loaded 625 entries",
    "[tank_db] initialization complete",
]
INFO = "/wotb/account/info/"
TANKS = "/wotb/tanks/stats/"
ENCYCLOPEDIA = "[tank_db] encyclopedia "


def recording(name):
    return os.path.join(h.DATA, name)


def expected(name):
    with open(os.path.join(h.EXPECTED, name), "rb") as f:
        return f.read().decode("utf-8")


def stats(battles, wins, damage):
    return {"statistics": {"all": {"battles": battles, "wins": wins, "damage_dealt": damage}}}


class ExportCase(unittest.TestCase):
    """A workspace per test; export() runs the program against a server scripted with `paths`."""

    def setUp(self):
        self.ws = h.Workspace(self.id().rsplit(".", 1)[-1])

    def tearDown(self):
        self.ws.cleanup()

    def export(self, recording_path, accounts=None, steps=None, publisher=None, players=None, env=None,
               args=(), tank_steps=None):
        """Without tank_steps the run writes the career statistics only (--career-only)."""
        paths = h.tank_db_steps()
        if accounts is not None:
            paths[INFO] = [{"accounts": accounts}]
        if steps is not None:
            paths[INFO] = steps
        if tank_steps is not None:
            paths[TANKS] = tank_steps
        else:
            args = ("--career-only", *args)
        self.players = players or self.ws.path("out", "players_1.json")
        command = [recording_path, self.players, *args]
        if publisher:
            command += ["--publisher", publisher]
        with h.StatsServer(self.ws.folder, paths) as server:
            run = self.ws.run(command, server.url, env=env)
            self.server = server
            self.url = server.url
            self.info_requests = server.requests(INFO)
            self.tank_requests = server.requests(TANKS)
        return run

    def players_text(self):
        with open(self.players, "rb") as f:
            return f.read().decode("utf-8")

    def log_lines(self, run):
        self.assertIsNotNone(run.log, "no log file")
        self.assertTrue(run.log.endswith("\n") and "\r" not in run.log, repr(run.log[-40:]))
        # the encyclopedia refresh logs from a thread of its own, in no fixed order with the export
        return [line for line in run.log.split("\n")[:-1] if not line.startswith(ENCYCLOPEDIA)]

    def tank_db_log(self):
        return [line.format(url=self.url) for line in TANK_DB_LOG]

    def assert_exported(self, run, expected_name):
        self.assertEqual(run.code, 0, run.describe())
        self.assertEqual(self.players_text(), expected(expected_name))

    def assert_failed_without_file(self, run, cause=None):
        self.assertEqual(run.code, 1, run.stdout + run.stderr)
        self.assertFalse(os.path.exists(self.players), "a players file was written after a failure")
        if cause is not None:
            # one line that names the output and says why
            # the last line, after any progress lines
            lines = run.stderr.replace("\r\n", "\n").splitlines()  # a Windows program's text mode
            # under Wine a program that cannot start within a memory cap ends with 1 and says nothing
            self.assertTrue(lines, f"nothing on standard error; standard output: {run.stdout[-300:]!r}")
            self.assertIn(os.path.basename(self.players) + ": ", lines[-1])
            self.assertRegex(lines[-1], cause)


BATTLE_ACCOUNTS = {
    "1001": stats(4, 2, 700),            # 50.0 and 175.0
    "1002": stats(1234, 700, 1500000),
    "1003": stats(0, 0, 0),              # battles 0: no win rate, null damage
    "1004": None,                        # the service knows no such account
    "2001": stats(12.0, 6, 5000),        # a float count of battles counts as 0
    "2002": {"statistics": {}},          # no "all": nothing changes
    "2003": stats(3, 1, 1000),
    # 2004 is not in the answer at all
}


class roster(ExportCase):
    def test_battle_with_every_kind_of_record(self):
        run = self.export(recording("battle.wotreplay"), BATTLE_ACCOUNTS)
        self.assert_exported(run, "battle.json")
        # one request in battle order, with the first application id
        self.assertEqual(len(self.info_requests), 1)
        self.assertEqual(self.info_requests[0]["application_id"], h.WG_IDS[0])
        self.assertEqual(self.info_requests[0]["account_ids"],
                         ["1003", "1001", "1002", "1004", "2002", "2001", "2004", "2003"])
        self.assertEqual(self.info_requests[0]["user_agent"], "Kestrova by Dravik/1.0")
        ids = ",".join(self.info_requests[0]["account_ids"])
        self.assertEqual(self.log_lines(run), self.tank_db_log() + [
            "[wg] GET %s%s?application_id=***&account_id=%s" % (self.url, INFO, ids)])
        self.assertIn("ТанкИСТ_Ёж *", run.stdout)

    def test_team_fallback_splits_the_account_list(self):
        for name in ("fallback_14", "fallback_13"):
            with self.subTest(name):
                run = self.export(recording(name + ".wotreplay"), {})
                self.assert_exported(run, name + ".json")

    def test_no_roster_gives_an_empty_array_without_requests(self):
        run = self.export(recording("empty_roster.wotreplay"), {})
        self.assert_exported(run, "empty_roster.json")
        self.assertEqual(self.players_text(), "[]\n")
        self.assertEqual(self.info_requests, [])
        self.assertEqual(self.log_lines(run), self.tank_db_log())

    def test_a_configured_base_that_fails_gives_way_to_the_built_in_lists(self):
        # the tank database host answers 404: the lists built into the program name the tanks
        with h.StatsServer(self.ws.folder, {INFO: [{"accounts": {}}]}) as server:
            self.players = self.ws.path("players.json")
            run = self.ws.run([recording("small.wotreplay"), self.players], server.url)
            url = server.url
        self.assertEqual(run.code, 0, run.describe())
        self.assertIn('"tank_id": 513,\n    "tank_level": 7,\n    "tank_short": "IS"', self.players_text())
        self.assertEqual(self.log_lines(run)[:8], [
            "[tank_db] initializing all databases at startup",
            "[tank_db] fetch %s/tanks_wargaming.json" % url,
            "[tank_db] http status 404 for %s/tanks_wargaming.json" % url,
            "[tank_db] remote WG load failed; using the built-in list (625 entries)",
            "[tank_db] fetch %s/tanks_lesta.json" % url,
            "[tank_db] http status 404 for %s/tanks_lesta.json" % url,
            "[tank_db] remote Lesta load failed; using the built-in list (625 entries)",
            "[tank_db] initialization complete",
        ])

    def test_without_a_configured_base_every_vehicle_of_the_lists_is_named(self):
        for publisher, name in (("wg", "wargaming"), ("lesta", "lesta")):
            with self.subTest(publisher):
                with open(os.path.join(h.ROOT, "data", "tanks_%s.json" % name), encoding="utf-8") as f:
                    tanks = {int(k): v for k, v in json.load(f).items()}
                # one player per vehicle, all in one roster, so that one export looks every one up
                accounts = list(range(1, len(tanks) + 1))
                players = [mef.player(a, "P%d" % a, 1 + a % 2, serialized_veh_data=mef.tank(t))
                           for a, t in zip(accounts, sorted(tanks))]
                path = self.ws.path("every_%s.wotreplay" % name)
                with open(path, "wb") as f:
                    f.write(mf.recording([mf.create_packet("P1", mef.base_record(accounts)),
                                          mf.method_packet(47, players)]))
                run = self.export(path, {}, publisher=publisher if publisher == "lesta" else None,
                                  env={"KESTROVA_TANKS_DB_BASE": ""})
                self.assertEqual(run.code, 0, run.describe())
                written = json.loads(self.players_text())
                self.assertEqual(len(written), len(tanks))
                for record in written:
                    tank = tanks[record["tank_id"]]
                    self.assertEqual((record.get("tank_level"), record.get("tank_short")),
                                     (tank["level"], tank["short"]), record["tank_id"])
                label = "WG" if publisher == "wg" else "Lesta"
                self.assertIn("[tank_db] no download address configured; using the built-in %s list (%d entries)"
                              % (label, len(tanks)), self.log_lines(run))
                self.assertEqual([r for r in self.server.requests() if r["path"].startswith("/tanks_")], [])


class encyclopedia(ExportCase):
    """The publisher's vehicle list fills in what the built-in list lacks, asked at most once a day."""

    PATH = "/wotb/encyclopedia/vehicles/"
    ANSWER = {"status": "ok", "data": {
        "513": {"tier": 7, "name": "IS heavy tank"},      # known: keeps its built-in short name
        "60001": {"tier": 8, "name": "Brand New"},        # not in the built-in list
        "3073": None, "9217": {"tier": "eight", "name": "Broken"}}}

    def setUp(self):
        super().setUp()
        path = self.ws.path("new_tank.wotreplay")
        with open(path, "wb") as f:
            f.write(mf.recording([mf.create_packet("P1", mef.base_record([1, 2])), mf.method_packet(47, [
                mef.player(1, "P1", 1, serialized_veh_data=mef.tank(513)),
                mef.player(2, "P2", 2, serialized_veh_data=mef.tank(60001))])]))
        self.recording = path
        self.cache = os.path.join(self.ws.appdata, "Kestrova", "encyclopedia_wargaming.json")

    def export_twice(self, cache_text=None, age_hours=0):
        """Two exports against one server; the data folder (and the cache) kept between them."""
        paths = {INFO: [{"accounts": {}}], self.PATH: [{"body": self.ANSWER}]}
        runs = []
        with h.StatsServer(self.ws.folder, paths) as server:
            for n in range(2):
                if n == 0 and cache_text is not None:
                    os.makedirs(os.path.dirname(self.cache), exist_ok=True)
                    with open(self.cache, "w", encoding="utf-8") as f:
                        f.write(cache_text)
                    stamp = time.time() - age_hours * 3600
                    os.utime(self.cache, (stamp, stamp))
                self.players = self.ws.path("out", "players_%d.json" % n)
                runs.append(self.ws.run([self.recording, self.players], server.url, keep_data=True,
                                        env={"KESTROVA_TANKS_DB_BASE": ""}))
                self.assertEqual(runs[-1].code, 0, runs[-1].describe())
            asked = server.requests(self.PATH)
        return runs, asked

    def tanks_of(self, n):
        with open(self.ws.path("out", "players_%d.json" % n), encoding="utf-8") as f:
            return {r["tank_id"]: (r.get("tank_level"), r.get("tank_short")) for r in json.load(f)}

    def test_a_missing_vehicle_comes_from_the_encyclopedia_asked_once(self):
        runs, asked = self.export_twice()
        self.assertEqual(len(asked), 1, "the second export finds a fresh cache")
        self.assertEqual(asked[0]["application_id"], h.WG_IDS[0])
        self.assertIn("fields=tier,name", asked[0]["target"])
        # the first export never waits for the answer; the second uses it
        self.assertEqual(self.tanks_of(0)[60001], (None, None))
        self.assertEqual(self.tanks_of(1), {513: (7, "IS"), 60001: (8, "Brand New")})
        with open(self.cache, encoding="utf-8") as f:
            self.assertEqual(json.load(f)["60001"], {"level": 8, "short": "Brand New"})
        self.assertNotIn(h.WG_IDS[0], runs[0].log + runs[1].log)

    def test_a_fresh_cache_is_used_at_once_and_a_broken_or_old_one_replaced(self):
        fresh = '{"60001": {"level": 8, "short": "Cached"}}'
        for cache_text, age, requests, first in ((fresh, 1, 0, (8, "Cached")), ("{broken", 0, 1, (None, None)),
                                                 (fresh, 25, 1, (8, "Cached"))):
            with self.subTest(cache=cache_text, age=age):
                runs, asked = self.export_twice(cache_text, age)
                self.assertEqual(len(asked), requests)
                self.assertEqual(self.tanks_of(0)[60001], first)
                with open(self.cache, encoding="utf-8") as f:
                    shown = json.load(f)["60001"]["short"]
                self.assertEqual(shown, "Cached" if requests == 0 else "Brand New")

class inputs(ExportCase):
    def test_plain_stream_names_and_archives(self):
        cases = [
            ("small.wotreplay", "data_1234.wotreplay"),   # tried as an archive, then read plainly
            ("small.wotreplay", "DATA.WOTREPLAY"),        # the name says plain stream
            ("small.wotbreplay", "battle.wotbreplay"),    # read from the archive's entry
            ("small_live_cut.wotreplay", "data.wotreplay"),  # the complete packets before the cut
        ]
        for n, (source, name) in enumerate(cases):
            with self.subTest(source=source, name=name):
                # numbered folders: under Wine, names that differ only in case are one folder
                folder = self.ws.path("in_%d" % n)
                os.makedirs(folder)
                shutil.copy(recording(source), os.path.join(folder, name))
                run = self.export(os.path.join(folder, name), {"1": stats(10, 5, 12346)},
                                  players=self.ws.path("out_%d" % n, "p.json"))
                self.assert_exported(run, "small.json")

    def test_unreadable_recordings_fail_without_a_file(self):
        folder = self.ws.path("bad")
        os.makedirs(folder)
        # an archive under the plain stream's name is read as a stream and fails on the magic
        shutil.copy(recording("small.wotbreplay"), os.path.join(folder, "DATA.WOTREPLAY"))
        open(os.path.join(folder, "empty.wotreplay"), "wb").close()
        with open(recording("small.wotbreplay"), "rb") as f:
            archive = f.read()
        with open(os.path.join(folder, "cut.wotbreplay"), "wb") as f:
            f.write(archive[:len(archive) // 2])
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
            z.writestr("data.wotreplay", b"\x78\x56\x34\x12")
        huge = bytearray(buffer.getvalue())
        central = huge.rfind(b"PK\x01\x02")
        struct.pack_into("<II", huge, central + 20, 0xFFFFFFF0, 0xFFFFFFF0)  # both sizes, as stored
        with open(os.path.join(folder, "huge.wotbreplay"), "wb") as f:
            f.write(huge)
        magic = "invalid magic in data.wotreplay$"
        # the archive's own fault first, where the file is read as a plain stream after it
        as_stream = "; read as a plain stream: " + magic
        alone = "^[^;]*: " + magic
        cases = {
            "archive named as a stream": (os.path.join(folder, "DATA.WOTREPLAY"), alone),
            "archive without the entry": (recording("no_entry.wotbreplay"),
                                          ": the archive holds no data.wotreplay" + as_stream),
            "archive cut short": (os.path.join(folder, "cut.wotbreplay"),
                                  ": zip: no end of central directory record" + as_stream),
            "wrong magic": (recording("bad_magic.wotreplay"), alone),
            "stored entry larger than the archive": (os.path.join(folder, "huge.wotbreplay"),
                                                     ": zip: entry data out of bounds" + as_stream),
            "header cut short": (recording("short_header.wotreplay"), "failed to fill whole buffer$"),
            "empty file": (os.path.join(folder, "empty.wotreplay"), ": the file is empty$"),
            "missing file": (os.path.join(folder, "missing.wotreplay"), "missing.wotreplay -> .*: cannot open file: "),
            "a folder": (folder, "cannot open file: not a regular file$"),
        }
        if not h.EMULATOR:
            # neither ends: a device that never runs dry and a FIFO that nobody writes to
            os.mkfifo(os.path.join(folder, "fifo.wotreplay"))
            cases["a device"] = ("/dev/zero", "cannot open file: not a regular file$")
            cases["a FIFO"] = (os.path.join(folder, "fifo.wotreplay"), "cannot open file: not a regular file$")
        for label, (path, cause) in cases.items():
            with self.subTest(label):
                run = self.export(path, {}, players=self.ws.path("out", label.replace(" ", "_") + ".json"))
                self.assert_failed_without_file(run, cause)
                self.assertEqual(self.info_requests, [])
                self.assertEqual(self.log_lines(run), self.tank_db_log())

    def test_an_archive_whose_entry_fails_its_crc_is_refused(self):
        with open(recording("small.wotreplay"), "rb") as f:
            stream = f.read()
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
            z.writestr("data.wotreplay", stream)
        archive = bytearray(buffer.getvalue())
        at = archive.find("Малыш_01".encode())
        self.assertGreater(at, 0)
        archive[at + len("Малыш_0".encode())] = ord("2")  # a stored nickname byte, changed afterwards
        with self.assertRaisesRegex(zipfile.BadZipFile, "Bad CRC-32"):
            zipfile.ZipFile(io.BytesIO(bytes(archive))).read("data.wotreplay")
        path = self.ws.path("spoilt.wotbreplay")
        with open(path, "wb") as f:
            f.write(archive)
        run = self.export(path, {"1": stats(10, 5, 12346)})
        self.assert_failed_without_file(run)
        self.assertEqual(self.info_requests, [])

    def test_an_archive_declaring_a_huge_entry_stays_within_a_memory_limit(self):
        with open(recording("small.wotreplay"), "rb") as f:
            stream = f.read()
        # a megabyte and more of packets of a type that is never decoded, so that the read gets far
        # enough to size its lists ahead: zeros, which deflate squeezes to almost nothing, and random
        # bytes, whose megabytes of deflate data could in theory expand to gigabytes
        filler = {
            "compressible": struct.pack("<IIf", 0, 5, 0.0) * 100_000,
            "incompressible": b"".join(struct.pack("<IIf", 20, 5, 0.0) + random.Random(n).randbytes(20)
                                       for n in range(170_000)),
        }
        for label, packets in filler.items():
            with self.subTest(label):
                buffer = io.BytesIO()
                with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
                    z.writestr("data.wotreplay", stream + packets)
                archive = bytearray(buffer.getvalue())
                central = archive.rfind(b"PK\x01\x02")
                struct.pack_into("<I", archive, central + 24, 0xFFFFFFFE)  # declared: 4 GB
                struct.pack_into("<I", archive, 22, 0xFFFFFFFE)
                path = self.ws.path(label + ".wotbreplay")
                with open(path, "wb") as f:
                    f.write(archive)
                with h.StatsServer(self.ws.folder, h.tank_db_steps()) as server:
                    self.players = self.ws.path(label + ".json")
                    run = self.ws.run([path, self.players], server.url, memory_limit_mb=512)
                # the entry ends long before its declared size, which is what the cause says (the
                # archive's own first bytes, read as a plain stream, would only say "invalid magic")
                self.assert_failed_without_file(
                    run, r"its data\.wotreplay entry: zip: the entry's size does not match its directory: "
                         r"\d+ bytes, 4294967294 declared$")

    def test_players_folder_is_created_or_the_export_fails(self):
        run = self.export(recording("small.wotreplay"), {}, players=self.ws.path("a", "b", "c", "p.json"))
        self.assertEqual(run.code, 0, run.describe())
        self.assertTrue(os.path.isfile(self.ws.path("a", "b", "c", "p.json")))

        with open(self.ws.path("blocker"), "w") as f:
            f.write("a file where the folder should be")
        run = self.export(recording("small.wotreplay"), {}, players=self.ws.path("blocker", "p.json"))
        self.assert_failed_without_file(run, r"cannot create the players file's folder \".*blocker\": ")
        self.assertEqual(self.info_requests, [])


class batches(ExportCase):
    def test_101_accounts_take_two_requests_with_rotating_ids(self):
        accounts = {str(i): stats(i, i // 2, 1000 * i) for i in range(1, 102)}
        run = self.export(recording("roster_101.wotreplay"), accounts)
        self.assertEqual(run.code, 0, run.describe())
        first, second = self.info_requests
        self.assertEqual(first["account_ids"], [str(i) for i in range(1, 101)])
        self.assertEqual(second["account_ids"], ["101"])
        self.assertEqual([first["application_id"], second["application_id"]], h.WG_IDS[:2])
        self.assertEqual(self.log_lines(run)[len(TANK_DB_LOG):], [
            "[wg] GET %s%s?application_id=***&account_id=%s" % (self.url, INFO, ",".join(first["account_ids"])),
            "[wg] GET %s%s?application_id=***&account_id=101" % (self.url, INFO),
        ])
        records = json.loads(self.players_text())
        self.assertEqual([r["account_id"] for r in records], list(range(1, 102)))
        self.assertEqual(records[100]["battles"], 101)          # from the second batch
        self.assertEqual(records[99]["avg_damage"], 1000.0)     # the last of the first


class lesta(ExportCase):
    def test_lesta_names_from_the_service_and_its_placeholder(self):
        accounts = {
            "3001": stats(100, 55, 123456),
            "3002": None,                                        # no nickname anywhere
            "3003": dict(stats(7, 7, 7000), nickname="Из_Сервиса"),  # nickname from the service
            "3004": dict(stats(2, 1, 10), nickname="Ignored"),    # the recording's name stays
            "3005": None,                                        # null keeps the recording's name
        }
        run = self.export(recording("lesta.wotreplay"), accounts, publisher="lesta")
        self.assert_exported(run, "lesta.json")
        self.assertEqual(self.info_requests[0]["application_id"], h.LESTA_IDS[0])
        self.assertEqual(self.log_lines(run)[len(TANK_DB_LOG):], [
            "[lesta] GET %s%s?application_id=***&account_id=3001,3002,3003,3004,3005" % (self.url, INFO)])

    def test_lesta_status_not_ok_fails_at_once(self):
        run = self.export(recording("lesta.wotreplay"),
                          steps=[{"accounts": {}, "status_field": "error"}], publisher="lesta")
        self.assert_failed_without_file(run)
        self.assertEqual(len(self.info_requests), 1)


class service(ExportCase):
    def test_wargaming_error_document_fails_at_once(self):
        body = {"status": "error", "error": {"code": 402, "message": "ACCOUNT_ID_LIST_LIMIT_EXCEEDED"}}
        run = self.export(recording("small.wotreplay"), steps=[{"body": body}])
        self.assert_failed_without_file(run, ": wg api error: \\? - ACCOUNT_ID_LIST_LIMIT_EXCEEDED$")
        self.assertEqual(len(self.info_requests), 1)

    def test_a_refused_id_fails_once_every_id_of_the_rotation_is_refused(self):
        body = {"status": "error", "error": {"code": 407, "message": "INVALID_APPLICATION_ID"}}
        run = self.export(recording("small.wotreplay"), steps=[{"body": body}])
        tails = ", ".join(i[-4:] for i in h.WG_IDS)
        self.assert_failed_without_file(run, ": wg api refused the application id %s$" % tails)
        self.assertEqual([r["application_id"] for r in self.info_requests], h.WG_IDS)

    def test_failed_attempts_are_retried_with_the_same_id(self):
        steps = [{"status": 503, "times": 1}, {"raw": "not json", "times": 1},
                 {"accounts": {"1": stats(10, 5, 12346)}}]
        run = self.export(recording("small.wotreplay"), steps=steps)
        self.assert_exported(run, "small.json")
        self.assertEqual(len(self.info_requests), 3)
        self.assertEqual({r["application_id"] for r in self.info_requests}, {h.WG_IDS[0]})
        url = "%s%s?application_id=***&account_id=1,2" % (self.url, INFO)
        self.assertEqual(self.log_lines(run)[len(TANK_DB_LOG):], [
            "[wg] GET " + url, "[wg] http=503 for %s (attempt 1/10)" % url])
        # and on standard error, where a user of the command line waits
        self.assertEqual(run.stderr.replace("\r\n", "\n").splitlines(), [
            "kestrova-export: batch 1/1, attempt 1/10: waiting for the service (2 accounts)",
            "kestrova-export: batch 1/1, attempt 1/10 failed: HTTP status 503; next attempt in 0.4 s",
            "kestrova-export: batch 1/1, attempt 2/10: waiting for the service (2 accounts)",
            "kestrova-export: batch 1/1, attempt 2/10 failed: the answer is not a statistics document; "
            "next attempt in 0.8 s",
            "kestrova-export: batch 1/1, attempt 3/10: waiting for the service (2 accounts)",
        ])

    def test_application_id_lists_as_people_write_them(self):
        written = " %s , %s,, " % (h.WG_IDS[0].upper(), h.WG_IDS[1])
        run = self.export(recording("small.wotreplay"), {"1": stats(10, 5, 12346)},
                          env={"KESTROVA_WG_APPLICATION_IDS": written})
        self.assert_exported(run, "small.json")
        self.assertEqual(self.info_requests[0]["application_id"], h.WG_IDS[0])

        bad = "%s,%s-x" % (h.WG_IDS[0], h.WG_IDS[1])
        run = self.export(recording("small.wotreplay"), {}, env={"KESTROVA_WG_APPLICATION_IDS": bad},
                          players=self.ws.path("out", "refused.json"))
        self.assert_failed_without_file(run, "KESTROVA_WG_APPLICATION_IDS: item 2 is not an application id")
        self.assertEqual(self.info_requests, [])
        for text in (run.stderr, run.log):
            self.assertNotIn(h.WG_IDS[0], text)
            self.assertNotIn(h.WG_IDS[1], text)

        # the test build has no ids of its own: the cause says that none is set, and where one goes
        run = self.export(recording("small.wotreplay"), {}, env={"KESTROVA_WG_APPLICATION_IDS": None},
                          players=self.ws.path("out", "none.json"))
        self.assert_failed_without_file(run, ": no application id is set: set KESTROVA_WG_APPLICATION_IDS to yours")

    def test_a_failed_export_leaves_no_new_folder(self):
        run = self.export(recording("small.wotreplay"), steps=[{"body": {"status": "error"}}],
                          players=self.ws.path("new", "deeper", "p.json"))
        self.assert_failed_without_file(run, "wg api error: ")
        self.assertFalse(os.path.exists(self.ws.path("new")))

    def test_the_players_file_is_replaced_whole_or_not_at_all(self):
        self.players = self.ws.path("out", "players.json")
        os.makedirs(self.ws.path("out"))
        with open(self.players, "w") as f:
            f.write("old\n")
        run = self.export(recording("small.wotreplay"), {"1": stats(10, 5, 12346)}, players=self.players)
        self.assert_exported(run, "small.json")
        self.assertEqual(os.listdir(self.ws.path("out")), ["players.json"])
        if h.EMULATOR:
            return
        # a write that fails halfway (here: the file size limit) keeps the old file and leaves no other
        with open(self.players, "w") as f:
            f.write("old\n")
        with h.StatsServer(self.ws.folder, dict(h.tank_db_steps(), **{INFO: [{"accounts": BATTLE_ACCOUNTS}]})) as server:
            run = self.ws.run([recording("battle.wotreplay"), self.players], server.url, file_size_limit=1024)
        self.assertEqual(run.code, 1, run.stderr)
        self.assertRegex(run.stderr, r'players\.json: cannot write the players file ".*players\.json": File too large')
        self.assertEqual(self.players_text(), "old\n")
        self.assertEqual(os.listdir(self.ws.path("out")), ["players.json"])

    def test_an_old_players_file_survives_a_failed_export(self):
        self.players = self.ws.path("players.json")
        with open(self.players, "w") as f:
            f.write("old\n")
        body = {"status": "error", "error": {"code": "X", "message": "m"}}
        run = self.export(recording("small.wotreplay"), steps=[{"body": body}], players=self.players)
        self.assertEqual(run.code, 1)
        self.assertEqual(self.players_text(), "old\n")


class RetriesExhausted(ExportCase):
    publisher = None
    tag = None

    def check_ten_failures(self):
        run = self.export(recording("small.wotreplay"), steps=[{"status": 503}], publisher=self.publisher)
        self.assert_failed_without_file(run, ": %s api retries exhausted: HTTP status 503$" % self.tag)
        self.assertEqual(len(self.info_requests), 10)
        url = "%s%s?application_id=***&account_id=1,2" % (self.url, INFO)
        self.assertEqual(self.log_lines(run)[len(TANK_DB_LOG):], ["[%s] GET %s" % (self.tag, url)] + [
            "[%s] http=503 for %s (attempt %d/10)" % (self.tag, url, n) for n in range(1, 11)])
        self.assertEqual(run.stderr.replace("\r\n", "\n").splitlines()[-2],
                         "kestrova-export: batch 1/1, attempt 10/10 failed: HTTP status 503; giving up")
        gaps = [b["time"] - a["time"] for a, b in zip(self.info_requests, self.info_requests[1:])]
        # 400 ms more after every failed attempt; allow for scheduling slack only upwards
        for n, gap in enumerate(gaps, start=1):
            self.assertGreaterEqual(gap, 0.4 * n - 0.05, gaps)


class retries_wg(RetriesExhausted):
    tag = "wg"

    def test_503_ten_times(self):
        self.check_ten_failures()


class retries_lesta(RetriesExhausted):
    publisher = "lesta"
    tag = "lesta"

    def test_503_ten_times(self):
        self.check_ten_failures()


class cli(ExportCase):
    def test_help_explains_the_environment(self):
        run = self.ws.run(["--help"])
        self.assertEqual(run.code, 0)
        for name in ("KESTROVA_WG_REGION", "KESTROVA_TANKS_DB_BASE", "KESTROVA_WG_API_HOST_EU",
                     "KESTROVA_WG_API_HOST_NA", "KESTROVA_WG_API_HOST_ASIA", "KESTROVA_LESTA_API_HOST",
                     "KESTROVA_WG_APPLICATION_IDS", "KESTROVA_LESTA_APPLICATION_IDS", "LOCALAPPDATA"):
            self.assertIn(name, run.stdout)
        self.assertIsNone(run.log, "--help must not start the core")

    def test_usage_errors_exit_2_with_one_line(self):
        cases = [[], ["only_one"], ["a", "b", "c"], ["a", "b", "--publisher"], ["a", "b", "--publisher", "WG"],
                 ["a", "b", "--bogus"]]
        for args in cases:
            with self.subTest(args=args):
                run = self.ws.run(args)
                self.assertEqual(run.code, 2)
                self.assertEqual(run.stdout, "")
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                self.assertTrue(run.stderr.startswith("kestrova-export: "), run.stderr)
                self.assertIsNone(run.log)

    def test_table_and_quiet(self):
        run = self.export(recording("small.wotreplay"), {"1": stats(10, 5, 12346)},
                          tank_steps=[{"tanks": {"1": {"tank_id": 513, "battles": 4, "wins": 3,
                                                            "damage_dealt": 10000}}}])
        self.assertEqual(run.code, 0, run.describe())
        lines = run.stdout.splitlines()
        self.assertEqual(lines[0].split(), ["team", "nickname", "clan", "tank", "battles", "win", "rate", "avg",
                                            "damage", "tank", "battles", "tank", "win", "rate", "tank", "damage", "met",
                                            "before", "rating"])
        self.assertEqual(lines[1].split(), ["1", "Малыш_01", "*", "ЁЖ", "IS", "(7)", "10", "50.00%", "1235",
                                            "4", "75.00%", "2500", "-", "-"])
        self.assertEqual(lines[-2], "2 players")
        self.assertRegex(lines[-1], r"^Win chance of team 1: \d+\.\d %$")
        run = self.export(recording("small.wotreplay"), {}, args=["--quiet"])
        self.assertEqual((run.code, run.stdout, run.stderr), (0, "", ""))
        self.assertTrue(os.path.isfile(self.players))

    def test_output_that_cannot_be_written_fails_the_run(self):
        targets = ["/dev/full"] if h.EMULATOR else ["/dev/full", "closed"]
        for target in targets:
            with self.subTest(target):
                run = self.ws.run(["--help"], stdout_to=target)
                self.assertEqual(run.code, 1, run.stderr)
                self.assertIn("kestrova-export: cannot write to standard output", run.stderr)
                with h.StatsServer(self.ws.folder, dict(h.tank_db_steps(), **{INFO: [{"accounts": {}}]})) as server:
                    run = self.ws.run([recording("small.wotreplay"), self.ws.path("p.json")], server.url,
                                      stdout_to=target)
                self.assertEqual(run.code, 1, run.stderr)
                self.assertIn("kestrova-export: cannot write to standard output", run.stderr)

    def test_a_failure_tells_its_cause_even_quiet_and_without_a_log(self):
        run = self.export(recording("small.wotreplay"), steps=[{"body": {"status": "error"}}],
                          args=["--quiet"], env={"LOCALAPPDATA": None},
                          players=self.ws.path("out", "players_2.json"))
        self.assert_failed_without_file(run, "^kestrova-export: .*small.wotreplay -> .*players_2.json: "
                                             "wg api error: \\? - $")
        self.assertEqual(run.stdout, "")


    def test_an_output_that_is_no_players_file_is_refused_and_left_alone(self):
        folder = self.ws.path("outputs")
        os.makedirs(os.path.join(folder, "a_folder"))
        copy = os.path.join(folder, "battle.wotbreplay")
        shutil.copy(recording("small.wotbreplay"), copy)
        cases = {"the recording": (copy, copy, "the output path is the recording itself"),
                 "a folder": (recording("small.wotreplay"), os.path.join(folder, "a_folder"),
                              "the output path is not a regular file")}
        if not h.EMULATOR:
            os.symlink(copy, os.path.join(folder, "link.json"))
            cases["a link to the recording"] = (copy, os.path.join(folder, "link.json"),
                                                "the output path is the recording itself")
            cases["a device"] = (recording("small.wotreplay"), "/dev/full", "the output path is not a regular file")
        for label, (source, output, cause) in cases.items():
            with self.subTest(label):
                before = os.stat(output)
                run = self.export(source, {"1": stats(10, 5, 12346)}, players=output)
                self.assertEqual(run.code, 1, run.stdout + run.stderr)
                self.assertRegex(run.stderr.strip().splitlines()[-1],
                                 "^kestrova-export: .* -> .*%s: %s; it is left as it is$" %
                                 (os.path.basename(output), cause))
                after = os.stat(output)
                self.assertEqual((after.st_mode, after.st_size, after.st_ino), (before.st_mode, before.st_size,
                                                                               before.st_ino))
                self.assertEqual(self.info_requests, [])

    def test_a_symbolic_link_output_writes_the_file_it_names(self):
        if h.EMULATOR:
            self.skipTest("a Windows program under Wine sees a Unix link as the file it names")
        target = self.ws.path("elsewhere", "players.json")
        os.makedirs(os.path.dirname(target))
        with open(target, "w") as f:
            f.write("old\n")
        link = self.ws.path("out", "link.json")
        os.makedirs(os.path.dirname(link))
        os.symlink(os.path.relpath(target, os.path.dirname(link)), link)
        run = self.export(recording("small.wotreplay"), {"1": stats(10, 5, 12346)}, players=link)
        self.assertEqual(run.code, 0, run.describe())
        self.assertTrue(os.path.islink(link))
        with open(target, "rb") as f:
            self.assertEqual(f.read().decode("utf-8"), expected("small.json"))

    def test_a_quiet_run_names_the_network_cause_of_exhausted_retries(self):
        run = self.export(recording("small.wotreplay"), steps=[{"close": True}], args=["--quiet"],
                          players=self.ws.path("out", "players_3.json"))
        self.assert_failed_without_file(run, ": wg api retries exhausted: no answer: .+$")
        self.assertEqual(run.stderr.replace("\r\n", "\n").count("\n"), 1, run.stderr)


class tanks(ExportCase):
    """Both passes: the career statistics, then the statistics in each player's tank."""

    def test_the_second_pass_adds_the_tank_figures(self):
        answers = {"1001": {"tank_id": 513, "battles": 4, "wins": 2, "damage_dealt": 700}, "1002": [], "1003": None}
        run = self.export(recording("battle.wotreplay"), BATTLE_ACCOUNTS, tank_steps=[{"tanks": answers}])
        self.assertEqual(run.code, 0, run.describe())
        records = {r["account_id"]: r for r in json.loads(self.players_text())}
        # the career file with three members more in two records
        career = {r["account_id"]: r for r in json.loads(expected("battle.json"))}
        self.assertEqual({k: v for k, v in records[1001].items() if not k.startswith("tank_") or k in
                          ("tank_id", "tank_level", "tank_short")}, career[1001])
        self.assertEqual((records[1001]["tank_battles"], records[1001]["tank_win_rate"],
                          records[1001]["tank_avg_damage"]), (4, 50.0, 175.0))
        self.assertEqual(records[1002]["tank_battles"], 0)
        self.assertNotIn("tank_win_rate", records[1002])
        for account in (1003, 1004):
            self.assertNotIn("tank_battles", records[account])
        # one request per player with a tank, for the whole garage
        with_tank = {str(a): None for a, r in career.items() if r.get("tank_id") is not None}
        self.assertEqual({r["account_ids"][0]: r["tank_id"] for r in self.tank_requests}, with_tank)
        self.assertTrue(all(r["target"].endswith("&fields=tank_id,all.battles,all.wins,all.damage_dealt,all.frags,"
                                                 "all.spotted,all.dropped_capture_points")
                            for r in self.tank_requests), self.tank_requests)
        self.assertEqual(len(self.tank_requests), len(with_tank))
        self.assertIn("kestrova-export: asking for the statistics in each player's tank", run.stderr)

    def test_a_failing_tank_service_keeps_the_career_file(self):
        for name, steps, cause in (("503", [{"status": 503}], "wg api retries exhausted"),
                                   ("refused", [{"body": {"status": "error", "error": {"message": "NO"}}}],
                                    "wg api error: \\? - NO")):
            with self.subTest(name):
                run = self.export(recording("battle.wotreplay"), BATTLE_ACCOUNTS, tank_steps=steps)
                self.assert_exported(run, "battle.json")
                self.assertRegex(run.stderr, "kestrova-export: the players file keeps the career statistics "
                                             "only: " + cause)
                self.assertEqual(self.log_lines(run)[-1], "[wg] tank statistics not added: " +
                                 cause.replace("\\", ""))
                self.assertIn("avg damage", run.stdout)


GROUPS = ["roster", "encyclopedia", "inputs", "batches", "lesta", "service", "retries_wg", "retries_lesta", "cli",
          "tanks"]


if __name__ == "__main__":
    sys.exit(h.run_group(globals(), GROUPS))
