#!/usr/bin/env python3
"""The player's application id through kestrova.exe: the screen Run shows when the publisher has no
id (malformed, refused, accepted and used by the first capture without a restart, the service out of
reach), the Settings item that replaces and clears the ids, and the three service answers a capture
tells apart (a refused id: one console line and the red "Application id refused"; a request limit and
an unavailable source: retried until the battle's players arrive), for both publishers.

Run as battle_test.py is: one scenario per ctest entry, alone on the Wine desktop."""

import os
import sys
import time

import kestrova_e2e as k
from kestrova_e2e import capture, harness, ui

Failure, expect = k.Failure, k.expect
INFO = "/wotb/account/info/"
ID_PROMPT = "Paste the id and press Enter (an empty line returns to the main menu):"
SETTINGS_ID_PROMPT = "Paste the id and press Enter (an empty line returns to the Application ids screen):"
PRESS_ENTER = "Press Enter to continue..."
CLEARED = "Cleared."
MALFORMED = "That is not an application id: it has 32 characters, each 0-9 or a-f. Try again."
REFUSED = ("The statistics service refused this id. Copy the id of an application of the standalone kind "
           "and try again.")
UNCHECKED = "⚠ The id could not be checked now (no answer from the service, or another error); it is kept and used."
ACCEPTED = "The id is accepted and kept."
APP_IDS_PROMPT = "Enter 1 to 5 and press Enter:"
PLAYER_ID = "5f3c0ffee5f3c0ffee5f3c0ffee51a2b"
OTHER_ID = "0bad0bad0bad0bad0bad0bad0bad0bad"


def error_answer(name, times):
    return {"times": times, "body": {"status": "error",
                                     "error": {"field": "application_id", "code": 407, "message": name}}}


def without_ids(variables):
    """The session's variables with no application id: the tmux server passes its own environment on,
    so this process's must not name any either."""
    for name in ui.RUN_IDS:
        os.environ.pop(name, None)
        variables.pop(name, None)
    return variables


def id_screen_then_first_capture(args):
    """Run with a Wargaming client and no id: a malformed line and a refused id are asked again, the
    accepted one (typed in capitals) is stored and the first F1 uses it, with no restart."""
    paths = harness.tank_db_steps()
    paths[INFO] = [error_answer("INVALID_APPLICATION_ID", 1), {"accounts": k.wg_answers()}]
    with capture.WineUserReplays() as replays, harness.StatsServer(args.scratch, paths) as server:
        s = capture.new_session(args, "id-screen", config={"lang": "en", "wg_region": "eu"},
                                environment=without_ids(k.environment(server)))
        games = []
        try:
            s.wait_prompt(ui.MAIN, 1)
            s.answer("1", ui.ENTER_123)
            s.answer("1", ID_PROMPT)
            s.save_screen("id-screen")
            lines = [line for line in s.screen().splitlines() if line.strip()]
            first = next((line for line in lines if "Kestrova needs" in line), None)
            expect(first is not None and "application id" in first, f"the screen's first line: {first!r}")
            expect(any("developer room" in line and "standalone" in line for line in lines),
                   "the screen does not say where to get an id")
            s.answer("not-an-id", MALFORMED)
            s.answer(OTHER_ID, REFUSED)
            expect(len(server.requests(INFO)) == 1, "a malformed line was sent to the service")
            s.answer(PLAYER_ID.upper(), capture.EXIT_HELP)
            expect(ACCEPTED in s.log_messages(), "the accepted id was not confirmed")
            ui.expect_config(s, "wg_application_ids", PLAYER_ID)
            checks = server.requests(INFO)
            expect([(r["application_id"], r["account_ids"]) for r in checks] == [(OTHER_ID, ["1"]), (PLAYER_ID, ["1"])],
                   f"the checks sent: {checks}")
            expect(PLAYER_ID[:28] not in (s.data / "log.txt").read_text(encoding="utf-8"), "the id reached log.txt")

            games.append(k.FakeGame(args, replays.windows, capture.NICK, k.WG_RECORDING, hold_seconds=15))
            games[-1].started()
            time.sleep(1.2)
            capture.press_f1(args, s)
            s.wait("the players file", lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
            capture_requests = server.requests(INFO)[2:]
            expect(capture_requests and all(r["application_id"] == PLAYER_ID for r in capture_requests),
                   f"the capture did not use the player's id: {capture_requests}")
        finally:
            k.keep_artefacts(args, s, "id-screen")
            for game in games:
                game.kill()
            capture.end_session(s)


def id_screen_without_the_service(args):
    """Lesta Game Center, no id, the service out of reach: an empty line first goes back to the main
    menu; the id typed at the second Run is stored with the warning and Run goes on."""
    variables = without_ids({"KESTROVA_TANKS_DB_BASE": "", "KESTROVA_LESTA_API_HOST": "http://127.0.0.1:1"})
    if os.environ.get("DISPLAY"):
        variables["DISPLAY"] = os.environ["DISPLAY"]
    s = capture.new_session(args, "id-offline", config={"lang": "en"}, environment=variables)
    try:
        s.wait_prompt(ui.MAIN, 1)
        s.answer("1", ui.ENTER_123)
        s.answer("3", ID_PROMPT)
        expect("Kestrova needs your application id for the Lesta statistics service." in s.log_messages(),
               "the Lesta screen was not shown")
        s.answer("", ui.MAIN)
        s.answer("1", ui.ENTER_123)
        s.answer("3", ID_PROMPT)
        s.answer(PLAYER_ID, ui.MANUAL_PATH)
        expect(UNCHECKED in s.log_messages(), "no warning that the id could not be checked")
        ui.expect_config(s, "lesta_application_ids", PLAYER_ID)
        s.save_screen("id-offline")
    finally:
        k.keep_artefacts(args, s, "id-offline")
        capture.end_session(s)


def settings_replace_and_clear(args):
    """Settings -> Application ids: none shown, the Wargaming id replaced (checked like at Run), then
    cleared; the ids are shown by their last four characters only."""
    paths = {INFO: [{"accounts": {}}]}
    with harness.StatsServer(args.scratch, paths) as server:
        variables = without_ids({"KESTROVA_TANKS_DB_BASE": "", "KESTROVA_WG_API_HOST_EU": server.url,
                                 "no_proxy": "127.0.0.1,localhost"})
        s = capture.new_session(args, "id-settings", config={"lang": "en", "wg_region": "eu"}, environment=variables)
        try:
            s.wait_prompt(ui.MAIN, 1)
            s.answer("2", ui.SETTINGS)
            s.answer("6", APP_IDS_PROMPT)
            log = s.log_messages()
            expect("  Wargaming: none (asked at Run)" in log and "  Lesta: none (asked at Run)" in log,
                   "the screen does not show that there are no ids")
            # an empty line goes back to this screen, as its prompt says
            s.answer("1", SETTINGS_ID_PROMPT)
            s.answer("", APP_IDS_PROMPT)
            s.answer("1", SETTINGS_ID_PROMPT)
            # the result stays on the screen until the next key
            s.answer(PLAYER_ID, PRESS_ENTER)
            expect(ACCEPTED in s.screen(), "the accepted line is not on the screen")
            s.answer("", APP_IDS_PROMPT)
            expect("  Wargaming: ***1a2b" in s.log_messages(), "the replaced id is not shown by its last four")
            expect(PLAYER_ID[:28] not in s.screen(), "the id is shown in full")
            ui.expect_config(s, "wg_application_ids", PLAYER_ID)
            expect(server.requests(INFO)[0]["application_id"] == PLAYER_ID, "the replacement was not checked")
            s.save_screen("id-settings")
            s.answer("3", PRESS_ENTER)
            expect(CLEARED in s.screen(), "the clear is not confirmed on the screen")
            s.answer("", APP_IDS_PROMPT)
            expect(s.log_messages().count("  Wargaming: none (asked at Run)") == 3, "the cleared id is still shown")
            ui.expect_config(s, "wg_application_ids", "")
            s.answer("5", ui.SETTINGS)
        finally:
            k.keep_artefacts(args, s, "id-settings")
            capture.end_session(s)


def _red_status_or_none():
    shot = k.OverlayShot.take()
    if shot.allies and shot.colour_count(shot.allies, k.RED, 0) > 30:
        return shot
    return None


def service_answers(args, lesta):
    """Two battles: every id refused (the console line and the red status), then an unavailable source
    and the request limit before the answer, each a failed attempt that is retried."""
    ids = harness.LESTA_IDS if lesta else harness.WG_IDS
    accounts = ({"3001": k.statistics(2), "3002": k.statistics(3), "3003": k.statistics(2),
                 "3004": k.statistics(3), "3005": k.statistics(0)} if lesta else k.wg_answers())
    paths = harness.tank_db_steps()
    paths[INFO] = [error_answer("INVALID_APPLICATION_ID", len(ids)), error_answer("SOURCE_NOT_AVAILABLE", 1),
                   error_answer("REQUEST_LIMIT_EXCEEDED", 1), {"accounts": accounts}]
    name = "answers-lesta" if lesta else "answers-wg"
    recording, client = (k.LESTA_RECORDING, "tanksblitz") if lesta else (k.WG_RECORDING, "wotb")
    with (k.LestaDocuments(args.scratch) if lesta else capture.WineUserReplays()) as replays, \
            harness.StatsServer(args.scratch, paths) as server:
        s = capture.new_session(args, name, config={"lang": "en", "wg_region": "eu"},
                                environment=k.environment(server, replays if lesta else None))
        games = []
        try:
            s.wait_prompt(ui.MAIN, 1)
            s.answer("1", ui.ENTER_123)
            s.answer("3" if lesta else "1", capture.EXIT_HELP)

            def battle(hold_seconds):
                games.append(k.FakeGame(args, replays.windows, capture.NICK, recording, client=client,
                                        hold_seconds=hold_seconds))
                games[-1].started()
                time.sleep(1.2)

            battle(12)
            capture.press_f1(args, s)
            tails = ", ".join("…" + i[-4:] for i in ids)
            line = (f"The statistics service refused the application id {tails}: "
                    "set your own in Settings → Application ids (quit with Ctrl+C, start Kestrova again, then Settings)")
            s.wait("the refusal's console line", lambda: line in s.log_messages())
            shot = k.wait_for("the red status", _red_status_or_none, timeout=20)
            shot.save(args.artifacts, f"{name}-refused")
            s.save_screen(f"{name}-refused")
            refused = server.requests(INFO)
            expect([r["application_id"] for r in refused] == ids, f"each id once: {refused}")
            expect("Failed to fetch players" not in s.screen(), "the outage text shown for a refusal")

            games[-1].wait_ended()
            time.sleep(2.5)
            battle(15)
            capture.press_f1(args, s)
            s.wait("the players file after an unavailable source and the request limit",
                   lambda: any(m.startswith("Wrote ") for m in s.log_messages()))
            retried = server.requests(INFO)[len(ids):]
            expect(len(retried) == 3 and {r["application_id"] for r in retried} == {ids[0]},
                   f"not retried with the first id: {retried}")
            log = (s.data / "log.txt").read_text(encoding="utf-8")
            for answer, attempt in (("SOURCE_NOT_AVAILABLE", 1), ("REQUEST_LIMIT_EXCEEDED", 2)):
                expect(f"{answer} for " in log and f"(attempt {attempt}/10)" in log, f"{answer} not logged")
            shot = k.wait_for("both tables", lambda: (lambda x: x if x.allies and x.enemies and
                                                       x.colour_count(x.allies, k.RED, 0) < 30 else None)(
                k.OverlayShot.take()), timeout=10)
            shot.save(args.artifacts, f"{name}-retried")
            lines = s.log_messages()
            expect(not any("refused the application id" in m for m in lines[lines.index(line) + 1:]),
                   "a limit or an unavailable source was told as a refusal")
        finally:
            k.keep_artefacts(args, s, name)
            for game in games:
                game.kill()
            capture.end_session(s)


def service_answers_wargaming(args):
    service_answers(args, lesta=False)


def service_answers_lesta(args):
    service_answers(args, lesta=True)


def main():
    return k.run_one([id_screen_then_first_capture, id_screen_without_the_service, settings_replace_and_clear,
                      service_answers_wargaming, service_answers_lesta])


if __name__ == "__main__":
    sys.exit(main())
