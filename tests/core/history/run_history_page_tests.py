#!/usr/bin/env python3
"""kestrova-export --history-page on histories written here with Python's sqlite3, each page opened
from disk in headless chromium with every request sent to a proxy that records it. The figures the
page lists are checked against the same figures worked out from the file again (make_history.py).

usage: run_history_page_tests.py --exe KESTROVA_EXPORT [--emulator WINE_RUN] --output DIR GROUP

GROUP: page (what the page draws and lists) or bad (histories that give no page). Screenshots go to
DIR. With --emulator the Windows program writes the pages under Wine.
"""

import argparse
import hashlib
import os
import re
import sqlite3
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "export"))
import export_harness as h  # noqa: E402

sys.path.insert(0, os.path.join(h.ROOT, "tests", "support"))
import headless_browser as hb  # noqa: E402
import make_history as mh  # noqa: E402

OUTPUT = None


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class PageCase(unittest.TestCase):
    def setUp(self):
        self.ws = h.Workspace(self.id().rsplit(".", 1)[-1])
        self.history = self.ws.path("history.sqlite")
        self.page = self.ws.path("history.html")
        self.browser = hb.Browser()

    def tearDown(self):
        self.browser.close()
        self.ws.cleanup()

    def write_page(self, history=None, page=None):
        run = self.ws.run(["--history-page", history or self.history, page or self.page])
        return run

    def open_page(self, shot=None):
        dom = self.browser.dom(self.page)
        if shot:
            self.browser.screenshot(self.page, os.path.join(OUTPUT, shot))
        self.assertEqual(self.browser.page_requests(), [], "the page asked for something")
        return dom, dom.find_all("body")[0].attrs


class page(PageCase):
    def test_a_history_is_drawn_and_lists_the_figures_of_its_file(self):
        nasty_clan = "\u2028<&>\u2029"
        mh.write_history(self.history, 400, seed=2, author_nickname=mh.HOSTILE,
                         hostile_player=(mh.HOSTILE, nasty_clan))
        before = digest(self.history)
        run = self.write_page()
        self.assertEqual(run.code, 0, run.describe())
        shown = h.windows_path(self.page) if h.EMULATOR else self.page
        self.assertEqual(run.stdout.strip(), "History page: %s (400 battles)" % shown)
        self.assertEqual(digest(self.history), before, "the history was changed")
        self.assertEqual(sorted(os.listdir(self.ws.folder)), sorted(["appdata", "history.sqlite", "history.html"] +
                                                                   (["launch.cmd", "launch.exit"] if h.EMULATOR else [])))

        dom, body = self.open_page("history-400.png")
        expected = mh.expected_figures(self.history)
        self.assertEqual(body.get("data-ready"), "1")
        self.assertEqual((body["data-battles"], body["data-with-outcome"]),
                         (str(expected["battles"]), str(expected["with_outcome"])))
        canvases = {c.attrs["id"]: c.attrs.get("data-drawn") for c in dom.find_all("canvas")}
        self.assertEqual(canvases, {"chart-days": "1", "chart-damage": "1", "chart-reliability": "1"})
        self.assertEqual(body["data-charts"], "3")
        self.assertEqual(dom.table("recent"), expected["recent"])
        self.assertEqual(dom.table("tanks"), expected["tanks"])
        self.assertEqual(dom.table("players"), expected["players"])
        self.assertEqual(dom.table("sessions"), expected["sessions"])
        self.assertIn("%d battles with a stored damage" % expected["damage_points"], dom.by_id("damage-note").text)

        # the hostile texts are shown as the characters they hold, and nothing of them ran
        facts = dom.by_id("facts").find_all("dd")
        self.assertEqual(facts[2].text, mh.HOSTILE)
        self.assertEqual(dom.table("players")[0][:2], [mh.HOSTILE, nasty_clan])
        self.assertEqual(dom.find_all("img"), [])
        self.assertEqual(len(dom.find_all("script")), 3)

        # the win chance's figures are the report's
        report = self.ws.run(["--history-report", self.history])
        self.assertEqual(report.code, 0, report.describe())
        lines = report.stdout.replace("\r\n", "\n").splitlines()
        brier = next(line for line in lines if line.startswith("Brier score: model "))
        self.assertTrue(dom.by_id("brier").text.startswith(brier + " ("), (brier, dom.by_id("brier").text))
        self.assertEqual(dom.by_id("k-in-use").text, lines[1])
        bins = [line for line in lines if re.match(r"^\s+\d+-\d+ %: ", line)]
        page_bins = dom.table("bins")
        self.assertEqual([row[3] for row in page_bins], [b.split(", ")[-1].rstrip(" *") for b in bins])
        for row, line in zip(page_bins, bins):
            figures = line.split(": ", 1)[1].split(", ")
            if figures[0] != "-":
                self.assertAlmostEqual(float(row[1].rstrip(" %")), 100 * float(figures[0]), delta=0.051)
                self.assertAlmostEqual(float(row[2].rstrip(" %")), 100 * float(figures[1]), delta=0.051)

        # the policy allows no connection and only the page's own scripts
        with open(self.page, encoding="utf-8") as f:
            text = f.read()
        policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]+)">', text).group(1)
        directives = {d.split()[0]: d.split()[1:] for d in policy.split(";") if d.strip()}
        self.assertEqual((directives["default-src"], directives["connect-src"]), (["'none'"], ["'none'"]))
        self.assertEqual(len(directives["script-src"]), 2)
        self.assertTrue(all(re.fullmatch(r"'sha256-[A-Za-z0-9+/]+=*'", s) for s in directives["script-src"]))

    def test_histories_of_0_1_and_10000_battles_give_pages_that_open(self):
        # battles: charts drawn (the single battle, a win with both rosters, has all three)
        for battles, charts in ((0, "0"), (1, "3"), (10000, "3")):
            with self.subTest(battles=battles):
                if os.path.exists(self.history):
                    os.remove(self.history)
                mh.write_history(self.history, battles, seed=battles)
                if battles == 1:
                    db = sqlite3.connect(self.history)
                    db.execute("UPDATE battles SET outcome = 'win', author_battle_damage = 1234")
                    db.commit()
                    db.close()
                run = self.write_page()
                self.assertEqual(run.code, 0, run.describe())
                self.assertTrue(run.stdout.strip().endswith("(%d battles)" % battles), run.stdout)
                dom, body = self.open_page("history-%d.png" % battles)
                self.assertEqual((body.get("data-ready"), body.get("data-battles"), body.get("data-charts")),
                                 ("1", str(battles), charts))
                empty = dom.by_id("empty")
                self.assertEqual("hidden" in empty.attrs, battles > 0)
                if battles == 0:
                    self.assertIn("no battle", empty.text)
                    self.assertTrue(all("hidden" in s.attrs for s in dom.find_all("section")))
                else:
                    self.assertTrue(all(c.attrs.get("data-drawn") == "1" for c in dom.find_all("canvas")
                                        if "data-drawn" in c.attrs))
                if battles == 1:
                    self.assertEqual(dom.table("recent")[0], ["last 10", "1", "1", "100.0 %", "1234"])


class bad(PageCase):
    def test_a_history_that_cannot_be_read_gives_one_line_and_no_page(self):
        def damaged(path):
            with open(path, "wb") as f:
                f.write(b"this is not a database" * 400)

        def newer(path):
            mh.write_history(path, 3)
            db = sqlite3.connect(path)
            db.execute("PRAGMA user_version = 99")
            db.close()

        def without_tables(path):
            db = sqlite3.connect(path)
            db.execute("CREATE TABLE other (x)")
            db.close()

        cases = [("missing", None, "no battle history at"),
                 ("damaged", damaged, "cannot be read: file is not a database"),
                 ("newer", newer, "written by a newer Kestrova (layout 99)"),
                 ("no tables", without_tables, "cannot be read: its tables are missing")]
        for name, make, message in cases:
            with self.subTest(name):
                for leftover in os.listdir(self.ws.folder):
                    if leftover.startswith("history"):
                        os.remove(self.ws.path(leftover))
                if make:
                    make(self.history)
                before = digest(self.history) if make else None
                with open(self.page, "w") as f:
                    f.write("the old page")
                run = self.write_page()
                self.assertEqual(run.code, 1, run.describe())
                lines = run.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, run.stderr)
                self.assertIn(message, lines[0])
                self.assertEqual(run.stdout, "")
                with open(self.page) as f:
                    self.assertEqual(f.read(), "the old page")
                self.assertEqual(digest(self.history) if make else os.path.exists(self.history),
                                 before if make else False, "the history was changed or made")
                self.assertEqual(sorted(n for n in os.listdir(self.ws.folder) if n.startswith("history")),
                                 ["history.html"] + (["history.sqlite"] if make else []))

    def test_a_command_line_without_one_history_and_one_page_is_a_usage_error(self):
        for args in (["--history-page", "h.sqlite"], ["--history-page", "h.sqlite", "a.html", "b.html"],
                     ["--history-page", "h.sqlite", "a.html", "--history", "x.sqlite"]):
            with self.subTest(args=args):
                run = self.ws.run(args)
                self.assertEqual(run.code, 2, run.describe())
                self.assertIn("--history-page", run.stderr)
        self.assertEqual(sorted(os.listdir(self.ws.folder)), ["appdata"] + (["launch.cmd", "launch.exit"] if h.EMULATOR else []))

    def test_a_page_that_cannot_be_written_is_an_error(self):
        mh.write_history(self.history, 5)
        run = self.write_page(page=self.ws.path("no such folder", "history.html"))
        self.assertEqual(run.code, 1, run.describe())
        self.assertIn("cannot create the history page", run.stderr)

    def test_an_older_layout_is_read_as_it_is_without_damage(self):
        mh.write_history(self.history, 50, layout=1, journal_wal=True)
        before = digest(self.history)
        run = self.write_page()
        self.assertEqual(run.code, 0, run.describe())
        self.assertEqual(digest(self.history), before)
        db = sqlite3.connect(self.history)
        self.assertEqual(db.execute("PRAGMA user_version").fetchone(), (1,))
        db.close()
        dom, body = self.open_page()
        self.assertEqual(body.get("data-charts"), "2")
        self.assertIn("hidden", dom.by_id("chart-damage").parent.attrs)
        self.assertEqual(dom.table("recent"), mh.expected_figures(self.history)["recent"])


GROUPS = {"page": page, "bad": bad}


def main():
    global OUTPUT
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--emulator")
    parser.add_argument("--output", required=True)
    parser.add_argument("group", choices=sorted(GROUPS))
    args = parser.parse_args()
    h.EXE = os.path.abspath(args.exe)
    h.EMULATOR = [args.emulator] if args.emulator else None
    OUTPUT = os.path.join(os.path.abspath(args.output), args.group)
    os.makedirs(OUTPUT, exist_ok=True)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(GROUPS[args.group])
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
