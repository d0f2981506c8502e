"""Battle histories for the tests and benchmarks of the history page, written with Python's own
sqlite3 module in the program's layout (core/src/history/battle_history.cpp), and the page's figures
worked out again from the file, independently of the program.

usage as a program: make_history.py OUT.sqlite BATTLES [SEED]
"""

import math
import random
import sqlite3
import sys
from datetime import datetime, timedelta, timezone
from decimal import ROUND_HALF_UP, Decimal

LAYOUT_1 = """
CREATE TABLE battles (id INTEGER PRIMARY KEY, battle_key TEXT NOT NULL UNIQUE, captured_at TEXT NOT NULL,
  publisher TEXT NOT NULL, region TEXT, author_account_id INTEGER,
  outcome TEXT CHECK (outcome IS NULL OR outcome IN ('win', 'loss', 'draw')),
  author_battles INTEGER, author_wins INTEGER, author_losses INTEGER, author_damage_dealt INTEGER);
CREATE TABLE battle_players (battle_id INTEGER NOT NULL REFERENCES battles(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL, nickname TEXT, clan_tag TEXT, team_number INTEGER, tank_id INTEGER,
  battles INTEGER, win_rate REAL, avg_damage REAL, tank_battles INTEGER, tank_win_rate REAL,
  tank_avg_damage REAL, is_author INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (battle_id, account_id)) WITHOUT ROWID;
CREATE INDEX battle_players_account ON battle_players(account_id);
"""
LAYOUT_2 = LAYOUT_1 + """
ALTER TABLE battles ADD COLUMN author_battle_damage INTEGER;
ALTER TABLE battle_players ADD COLUMN rating INTEGER;
ALTER TABLE battle_players ADD COLUMN tank_rating INTEGER;
"""

# vehicles of data/tanks_wargaming.json, so that the page names them
TANKS = {1: "T-34", 17: "Pz. IV G", 33: "T14", 49: "Type 59", 81: "Medium I"}
AUTHOR = 1
HOSTILE = "</script><img src=x onerror=alert(1)>"


def stamp(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def write_history(path, count, seed=1, layout=2, author_nickname="Author", hostile_player=None,
                  journal_wal=False):
    """`count` battles of 7 against 7 for the publisher "wg". Sessions of a few battles minutes apart,
    hours between sessions; some battles lack an outcome, a damage or the author's tank. With
    `hostile_player` the account 5000 plays with that nickname and clan in most battles."""
    rng = random.Random(seed)
    db = sqlite3.connect(path)
    db.executescript(LAYOUT_2 if layout == 2 else LAYOUT_1)
    db.execute("PRAGMA user_version = %d" % layout)
    if journal_wal:
        db.execute("PRAGMA journal_mode = WAL")
    moment = datetime(2026, 3, 1, 17, 0, 0, tzinfo=timezone.utc)
    pool = list(range(100, 400))
    battles, players = [], []
    for b in range(1, count + 1):
        moment += timedelta(minutes=rng.randint(3, 9)) if rng.random() > 0.12 else \
            timedelta(hours=rng.randint(2, 40), minutes=rng.randint(0, 59))
        roll = rng.random()
        outcome = None if roll < 0.05 else "draw" if roll < 0.07 else "win" if roll < 0.55 else "loss"
        damage = None if rng.random() < 0.1 else rng.randint(150, 4200)
        author_team = rng.choice([1, 2])
        tank = rng.choice(list(TANKS)) if rng.random() > 0.03 else None
        row = [b, "wg/eu/arena:%d" % b, stamp(moment), "wg", "eu", AUTHOR, outcome]
        if layout == 2:
            row.append(damage)
        battles.append(tuple(row))
        others = rng.sample(pool, 13)
        if hostile_player and rng.random() < 0.8:
            others[0] = 5000
        slots = [AUTHOR] + others
        for i, account in enumerate(slots):
            team = author_team if i < 7 else 3 - author_team
            wr = rng.gauss(50, 6)
            is_author = account == AUTHOR
            if account == 5000:
                nickname, clan = hostile_player
            else:
                nickname = author_nickname if is_author else "P%d" % account
                clan = None if account % 3 == 0 else "C%d" % (account % 7)
            players.append((b, account, nickname, clan, team, tank if is_author else 1,
                            rng.choice([30, 400, 2000, 9000]), wr, 1000.0, None, None, None,
                            1 if is_author else 0))
    columns = "id, battle_key, captured_at, publisher, region, author_account_id, outcome"
    if layout == 2:
        columns += ", author_battle_damage"
    marks = ", ".join("?" * len(columns.split(", ")))
    db.executemany("INSERT INTO battles (%s) VALUES (%s)" % (columns, marks), battles)
    db.executemany("INSERT INTO battle_players (battle_id, account_id, nickname, clan_tag, team_number, tank_id, "
                   "battles, win_rate, avg_damage, tank_battles, tank_win_rate, tank_avg_damage, is_author) VALUES "
                   "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", players)
    db.commit()
    db.close()


# ---- the page's figures, worked out again from the file

# as the page's script rounds: toFixed(1) and Math.round take the larger neighbour on a tie
def percent(wins, decided):
    if not decided:
        return "\u2013"
    return "%s %%" % Decimal(100.0 * wins / decided).quantize(Decimal("0.1"), ROUND_HALF_UP)


def average(total, n):
    return str(math.floor(total / n + 0.5)) if n else "\u2013"


def expected_figures(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    has_damage = any(r[1] == "author_battle_damage" for r in db.execute("PRAGMA table_info(battles)"))
    rows = db.execute("SELECT b.id, b.captured_at, b.outcome, %s, a.tank_id, a.team_number FROM battles b "
                      "LEFT JOIN battle_players a ON a.battle_id = b.id AND a.is_author = 1 "
                      "WHERE b.publisher = 'wg' ORDER BY b.id" % ("b.author_battle_damage" if has_damage else "NULL")
                      ).fetchall()
    decided = [r for r in rows if r[2] is not None]
    out = {"battles": len(rows), "with_outcome": len(decided)}

    def tally(battles):
        d = [r for r in battles if r[2] is not None]
        dmg = [r[3] for r in battles if r[3] is not None]
        return [str(len(battles)), str(sum(1 for r in d if r[2] == "win")),
                percent(sum(1 for r in d if r[2] == "win"), len(d)), average(sum(dmg), len(dmg))]

    out["recent"] = [["last %d" % n] + tally(decided[-n:]) for n in (10, 100, 1000)]
    tanks = {}
    for r in rows:
        if r[4] is not None:
            tanks.setdefault(r[4], []).append(r)
    out["tanks"] = sorted([[TANKS.get(t, "#%d" % t)] + tally(b) for t, b in tanks.items()],
                          key=lambda row: (-int(row[1]), row[0]))
    sessions, last = [], None
    for r in rows:
        t = datetime.strptime(r[1], "%Y-%m-%dT%H:%M:%SZ")
        if last is None or not timedelta(0) <= t - last < timedelta(minutes=30):
            sessions.append([])
        sessions[-1].append(r)
        last = t
    out["sessions"] = [[s[0][1].replace("T", " ").replace("Z", " UTC")] + tally(s) for s in reversed(sessions)]
    team_of = {r[0]: r[5] for r in rows}
    outcome_of = {r[0]: r[2] for r in rows}
    met = {}
    for battle, account, nickname, clan, team in db.execute(
            "SELECT battle_id, account_id, nickname, clan_tag, team_number FROM battle_players "
            "WHERE is_author = 0 ORDER BY battle_id"):
        if team_of.get(battle) is None or team is None:
            continue
        m = met.setdefault(account, {"nickname": None, "clan": None, "with": [], "against": []})
        m["nickname"] = nickname if nickname is not None else m["nickname"]
        m["clan"] = clan if clan is not None else m["clan"]
        m["with" if team == team_of[battle] else "against"].append(outcome_of[battle])
    top = sorted(met.items(), key=lambda kv: (-(len(kv[1]["with"]) + len(kv[1]["against"])), kv[0]))[:20]

    def rate(outcomes):
        d = [o for o in outcomes if o is not None]
        return percent(sum(1 for o in d if o == "win"), len(d))
    out["players"] = [[m["nickname"] if m["nickname"] is not None else "#%d" % a, m["clan"] or "",
                       str(len(m["with"])), str(len(m["against"])), rate(m["with"]), rate(m["against"])]
                      for a, m in top]
    out["damage_points"] = sum(1 for r in rows if r[3] is not None)
    db.close()
    return out


if __name__ == "__main__":
    write_history(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) if len(sys.argv) > 3 else 1)
