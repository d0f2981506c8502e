#!/usr/bin/env python3
"""session.html as kestrova.exe writes it (the host's writer in session_page_probe.exe, under Wine),
opened from disk in headless chromium with every request sent to a recording proxy: the figures and
their labels in each language, large and on a transparent background, the reload, and no request.

usage: session_page_browser_test.py --probe EXE --wine-run SCRIPT --artifacts DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import headless_browser as hb  # noqa: E402

ARGS = None


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def pixels(png, x, y, width, height):
    """(r, g, b, a) of each pixel of the rectangle, read by ImageMagick."""
    text = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8",
                           "txt:-"], check=True, capture_output=True, text=True).stdout
    out = []
    for line in text.splitlines()[1:]:
        colour = line.split("#", 1)[1][:8]
        out.append(tuple(int(colour[i:i + 2], 16) for i in range(0, 8, 2)) if len(colour) == 8
                   else tuple(int(colour[i:i + 2], 16) for i in range(0, 6, 2)) + (255,))
    return out


class SessionPage(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kx_session_page_", dir=os.path.join(ROOT, "build"))
        self.browser = hb.Browser()
        os.makedirs(ARGS.artifacts, exist_ok=True)

    def tearDown(self):
        self.browser.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def write(self, language, *figures):
        done = subprocess.run([ARGS.wine_run, ARGS.probe, windows_path(self.folder), language, *map(str, figures)],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr.decode("utf-8", "replace"))
        self.assertEqual(os.listdir(self.folder), ["session.html"])
        return os.path.join(self.folder, "session.html")

    def figures(self, dom):
        return [(f.find_all("div")[0].text, f.find_all("div")[1].text) for f in dom.find_all("div", **{"class": "figure"})]

    def test_the_figures_show_in_the_current_language_and_nothing_is_asked(self):
        cases = [
            ("en", (12, 7, 58.333, 1642.6), [("12", "Battles"), ("7", "Wins"), ("58.3 %", "Win rate"),
                                             ("1643", "Avg damage")]),
            ("ru", (), [("0", "Бои"), ("0", "Победы"), ("\u2013", "Процент побед"), ("\u2013", "Ср. урон")]),
            ("uk", (1, 1, 100, 2500), [("1", "Бої"), ("1", "Перемоги"), ("100.0 %", "Відсоток перемог"),
                                       ("2500", "Сер. шкода")]),
        ]
        for language, figures, shown in cases:
            with self.subTest(language):
                page = self.write(language, *figures)
                dom = self.browser.dom(page, budget_ms=1000, window=(800, 160))
                self.assertEqual(self.figures(dom), shown)
                self.assertEqual(dom.find_all("html")[0].attrs.get("lang"), language)
                refresh = [m.attrs.get("content") for m in dom.find_all("meta") if m.attrs.get("http-equiv") == "refresh"]
                self.assertEqual(refresh, ["5"])
                self.assertEqual(self.browser.page_requests(), [])
                shot = os.path.join(ARGS.artifacts, "session-%s.png" % language)
                self.browser.screenshot(page, shot, window=(800, 160), budget_ms=1000, transparent=True)
                # the corner is see-through; the first figure's large digits are drawn in white
                self.assertTrue(all(p[3] == 0 for p in pixels(shot, 700, 120, 100, 40)), "the corner is not clear")
                self.assertIn((255, 255, 255, 255), pixels(shot, 8, 8, 60, 60), "no white where the first figure is")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--artifacts", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
