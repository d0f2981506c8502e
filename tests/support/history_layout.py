"""The battle history's first layout, as the first Kestrova with a history wrote it: tests write
histories of their own in it with Python's sqlite3, and the program takes them to its current one."""

LAYOUT_1 = """
CREATE TABLE battles (id INTEGER PRIMARY KEY, battle_key TEXT NOT NULL UNIQUE, captured_at TEXT NOT NULL,
  publisher TEXT NOT NULL, region TEXT, author_account_id INTEGER, outcome TEXT,
  author_battles INTEGER, author_wins INTEGER, author_losses INTEGER, author_damage_dealt INTEGER);
CREATE TABLE battle_players (battle_id INTEGER NOT NULL, account_id INTEGER NOT NULL, nickname TEXT,
  clan_tag TEXT, team_number INTEGER, tank_id INTEGER, battles INTEGER, win_rate REAL, avg_damage REAL,
  tank_battles INTEGER, tank_win_rate REAL, tank_avg_damage REAL, is_author INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (battle_id, account_id)) WITHOUT ROWID;
CREATE INDEX battle_players_account ON battle_players(account_id);
PRAGMA user_version = 1;
"""
