#!/usr/bin/env python3
"""The statistics service of `make demo`: the suite's scripted server (tests/support/stats_server.py)
over answers.json, whose newcomer has played one more battle each time run-demo counts a battle to
its end, so that Kestrova can tell each battle's outcome and the session's figures.

  demo_service.py --battles-over FILE serve --script answers.json ... (stats_server's own options)

FILE holds the number of battles over so far (missing or unreadable: none); it is read at every
request, and answers.json's "author_growth" says what each battle adds to the newcomer's counts.
"""

import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "support"))
import stats_server  # noqa: E402


def battles_over(path):
    try:
        with open(path, encoding="utf-8") as f:
            return max(0, int(f.read().strip() or 0))
    except (OSError, ValueError):
        return 0


def grown(figures, growth, battles):
    figures = copy.deepcopy(figures)
    counts = figures["statistics"]["all"]
    for step in growth[:battles]:
        for key, added in step.items():
            counts[key] = counts.get(key, 0) + added
    return figures


def main():
    arguments = sys.argv[1:]
    if len(arguments) < 2 or arguments[0] != "--battles-over":
        print(__doc__, file=sys.stderr)
        return 2
    counter = arguments[1]
    script = arguments[arguments.index("--script") + 1]
    with open(script, encoding="utf-8") as f:
        growth = json.load(f)["author_growth"]
    account, steps = growth["account"], growth["after_each_battle"]
    plain_answer = stats_server.account_answer

    def account_answer(step, account_ids):
        if account in (account_ids or []) and account in step.get("accounts", {}):
            step = dict(step, accounts=dict(step["accounts"]))
            step["accounts"][account] = grown(step["accounts"][account], steps, battles_over(counter))
        return plain_answer(step, account_ids)

    stats_server.account_answer = account_answer
    sys.argv = [sys.argv[0]] + arguments[2:]
    return stats_server.main()


if __name__ == "__main__":
    raise SystemExit(main())
