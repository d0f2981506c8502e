#!/usr/bin/env python3
"""kestrova.exe hands config.json's application ids to the core at start-up and shows no more of them
than their last four characters, in log.txt or on the console."""

import argparse
import os
import sys
from pathlib import Path

from console_test import MAIN, Failure, Session, expect, expect_config

WG_IDS = ["0123456789abcdef0123456789abc0d1", "fedcba9876543210fedcba98765430d2"]
LESTA_ID = "ffffffffffffffffffffffffffffe0d3"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    Path(args.artifacts).mkdir(parents=True, exist_ok=True)
    args.scratch = args.artifacts
    os.environ.pop("TMUX", None)
    # the tmux server, and the program with it, inherits this environment
    for name in ("KESTROVA_WG_APPLICATION_IDS", "KESTROVA_LESTA_APPLICATION_IDS"):
        os.environ.pop(name, None)

    config = {"lang": "en", "wg_application_ids": " , ".join(WG_IDS), "lesta_application_ids": LESTA_ID}
    s = Session(args, "application-ids", config=config)
    try:
        s.wait_prompt(MAIN, 1)
        s.save_screen("application-ids")
        messages = s.log_messages()
        expect("Wargaming application ids from config.json: ***c0d1, ***30d2" in messages,
               "the Wargaming ids were not taken from config.json:\n" + "\n".join(messages))
        expect("Lesta application ids from config.json: ***e0d3" in messages,
               "the Lesta id was not taken from config.json:\n" + "\n".join(messages))
        # start-up has rewritten config.json (it stores the sort mode): the player's keys stay as written
        expect_config(s, "sort_mode", "1")
        expect_config(s, "wg_application_ids", config["wg_application_ids"])
        expect_config(s, "lesta_application_ids", LESTA_ID)
        shown = s.screen() + "\n".join(messages)
        for application_id in WG_IDS + [LESTA_ID]:
            expect(application_id[:28] not in shown, f"{application_id} is shown beyond its last four characters")
    except Failure as failure:
        print(f"FAIL {failure}")
        return 1
    finally:
        s.close()
    print("ok   application ids from config.json, masked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
