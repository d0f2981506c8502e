#!/usr/bin/env python3
"""The sample battles of `make demo` against the answers it serves: every player of both battles gets
statistics, a named tank and the figures in that tank, exported as the demo's kestrova.exe would export them (built-in tank
lists, the local service, any id)."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "core", "export"))
import export_harness as h  # noqa: E402

DEMO = os.path.join(ROOT, "scripts", "demo")
EXE = None


class DemoBattles(unittest.TestCase):
    def test_every_player_of_both_battles_is_shown_in_full(self):
        with open(os.path.join(DEMO, "answers.json"), encoding="utf-8") as f:
            paths = json.load(f)["paths"]
        with tempfile.TemporaryDirectory() as folder, h.StatsServer(folder, paths) as server:
            environment = {k: v for k, v in os.environ.items() if not k.startswith("KESTROVA_")}
            environment.update(KESTROVA_TANKS_DB_BASE="", KESTROVA_WG_API_HOST_EU=server.url,
                               KESTROVA_WG_APPLICATION_IDS="d" * 32, no_proxy="127.0.0.1,localhost")
            for number in (1, 2):
                with self.subTest(battle=number):
                    players = os.path.join(folder, f"players_{number}.json")
                    run = subprocess.run([EXE, os.path.join(DEMO, f"battle_{number}.wotreplay"), players, "--quiet"],
                                         env=environment, capture_output=True, text=True, timeout=60)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    with open(players, encoding="utf-8") as f:
                        records = json.load(f)
                    self.assertEqual(len(records), 14)
                    self.assertEqual({r["team_number"] for r in records}, {1, 2})
                    for record in records:
                        for field in ("nickname", "tank_short", "tank_level", "battles", "win_rate", "avg_damage",
                                      "tank_battles", "tank_win_rate"):
                            self.assertIsNotNone(record.get(field), f"{record['account_id']}: no {field}")
                    self.assertEqual(sum(1 for r in records if r.get("is_author")), 1)


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    unittest.main(verbosity=2)
