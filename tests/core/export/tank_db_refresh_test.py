#!/usr/bin/env python3
"""Tests of tools/tank-db/refresh_tank_db.py: a saved encyclopedia answer, and a real local server."""

import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
TOOL = os.path.join(ROOT, "tools", "tank-db", "refresh_tank_db.py")
RESPONSE = os.path.join(ROOT, "tests", "data", "core", "encyclopedia_response.json")
SECRET = "0123456789abcdef0123456789abcdef"

START = '{\n  "1": {"level": 5, "short": "T-34"},\n  "17": {"level": 5, "short": "Pz. IV G"},\n' \
        '  "529": {"level": 7, "short": "Tiger I"}\n}\n'
# 17 gets its new tier but keeps its short name, 529 stays although the answer lacks it, 60001 is
# new; the null, the bad tier and the id above 65535 are left out
REFRESHED = (
    '{\n  "1": {"level": 5, "short": "T-34"},\n  "17": {"level": 6, "short": "Pz. IV G"},\n'
    '  "513": {"level": 7, "short": "IS"},\n  "529": {"level": 7, "short": "Tiger I"},\n'
    '  "60001": {"level": 8, "short": "Škoda \\"Test\\" Prototype"}\n}\n'
)


def run_tool(*args, env=None):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True, env=env, timeout=60)


class EncyclopediaServer:
    """Answers every GET with the saved answer (or a scripted status) and keeps the requests."""

    def __init__(self, status=200):
        self.requests = []
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                owner.requests.append((self.path, self.headers.get("User-Agent")))
                body = open(RESPONSE, "rb").read() if status == 200 else b"{}"
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


class RefreshTankDb(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.data = self.folder.name
        for name in ("tanks_wargaming.json", "tanks_lesta.json"):
            with open(os.path.join(self.data, name), "w", encoding="utf-8") as f:
                f.write(START)

    def tearDown(self):
        self.folder.cleanup()

    def read(self, name):
        with open(os.path.join(self.data, name), encoding="utf-8") as f:
            return f.read()

    def test_saved_answer_adds_new_vehicles_and_updates_tiers(self):
        result = run_tool("--publisher", "wg", "--from-file", RESPONSE, "--data-dir", self.data)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("tanks_wargaming.json"), REFRESHED)
        self.assertEqual(self.read("tanks_lesta.json"), START)
        self.assertEqual(result.stdout, "tanks_wargaming.json: 3 known, 2 added, 1 tiers changed\n")
        self.assertIn("'70001'", result.stderr)
        self.assertIn("'9217'", result.stderr)
        # a second refresh from the same answer changes nothing
        again = run_tool("--publisher", "wg", "--from-file", RESPONSE, "--data-dir", self.data)
        self.assertEqual(again.stdout, "tanks_wargaming.json: 5 known, 0 added, 0 tiers changed\n")
        self.assertEqual(self.read("tanks_wargaming.json"), REFRESHED)

    def test_fetches_both_publishers_without_showing_the_application_id(self):
        env = dict(os.environ, KESTROVA_WG_APPLICATION_IDS=SECRET + ",ffffffffffffffffffffffffffffffff",
                   KESTROVA_LESTA_APPLICATION_IDS=SECRET)
        with EncyclopediaServer() as server:
            env["KESTROVA_WG_API_HOST_EU"] = env["KESTROVA_LESTA_API_HOST"] = server.url
            result = run_tool("--data-dir", self.data, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        expected_path = "/wotb/encyclopedia/vehicles/?application_id=%s&fields=tier,name" % SECRET
        self.assertEqual([path for path, _ in server.requests], [expected_path, expected_path])
        self.assertEqual(server.requests[0][1], "Kestrova/1.0 tank_db refresh")
        self.assertEqual(self.read("tanks_wargaming.json"), REFRESHED)
        self.assertEqual(self.read("tanks_lesta.json"), REFRESHED)
        self.assertNotIn(SECRET, result.stdout + result.stderr)

    def test_service_failures_leave_the_files_alone(self):
        with EncyclopediaServer(status=500) as server:
            result = run_tool("--publisher", "wg", "--host", server.url, "--application-id", SECRET,
                              "--data-dir", self.data)
        self.assertEqual(result.returncode, 1)
        self.assertIn("answered HTTP 500", result.stderr)
        self.assertNotIn(SECRET, result.stdout + result.stderr)
        self.assertEqual(self.read("tanks_wargaming.json"), START)

        not_ok = os.path.join(self.data, "not_ok.json")
        with open(not_ok, "w") as f:
            json.dump({"status": "error", "error": {"code": 407, "message": "INVALID_APPLICATION_ID"}}, f)
        result = run_tool("--publisher", "wg", "--from-file", not_ok, "--data-dir", self.data)
        self.assertEqual(result.returncode, 1)
        self.assertIn("status 'error'", result.stderr)
        self.assertEqual(self.read("tanks_wargaming.json"), START)

        env = {k: v for k, v in os.environ.items() if not k.endswith("_APPLICATION_IDS")}
        result = run_tool("--publisher", "lesta", "--data-dir", self.data, env=env)
        self.assertEqual(result.returncode, 1)
        self.assertIn("KESTROVA_LESTA_APPLICATION_IDS", result.stderr)


if __name__ == "__main__":
    unittest.main()
