#!/usr/bin/env python3
"""Builds the export fixtures under tests/data/core/.

Run it from anywhere: `python3 tests/support/make_export_fixtures.py`. It rewrites the files it owns
and leaves everything else alone. Recordings are made with make_fixtures (real pickle and
protoc --encode); the lowercase reference comes from Python's own str.lower().
"""

import os
import sys

import make_fixtures as mf

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "tests", "data", "core")

# the blocks whose letters the core lowercases when it looks for the recording's author
LOWERCASE_BLOCKS = [
    (0x0000, 0x024F),  # Basic Latin, Latin-1 Supplement, Latin Extended-A and -B
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x052F),  # Cyrillic and its Supplement
    (0x0530, 0x058F),  # Armenian
    (0x10A0, 0x10FF),  # Georgian
    (0x1C90, 0x1CBF),  # Georgian Mtavruli
    (0x1E00, 0x1EFF),  # Latin Extended Additional
    (0x1F00, 0x1FFF),  # Greek Extended
    (0x2126, 0x212B),  # Ohm, Kelvin and Angstrom signs
    (0xA640, 0xA69F),  # Cyrillic Extended-B
    (0xFF21, 0xFF3A),  # fullwidth Latin capitals
]


def write_lowercase_reference():
    import unicodedata

    lines = [
        "# Python %s str.lower() (Unicode %s) of every code point that it changes in these blocks"
        % (sys.version.split()[0], unicodedata.unidata_version)
    ]
    lines += ["block %04X %04X" % block for block in LOWERCASE_BLOCKS]
    for first, last in LOWERCASE_BLOCKS:
        for cp in range(first, last + 1):
            lower = chr(cp).lower()
            if lower != chr(cp):
                lines.append("%04X %s" % (cp, " ".join("%04X" % ord(c) for c in lower)))
    with open(os.path.join(DATA, "lowercase_reference.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def base_record(order=None, categories=None):
    """A BasePlayerCreate with the required fields; order and categories as the game sends them."""
    record = {"battleLevel": 7, "battleCategoryId": 1, "mouseEnabled": False, "mmType": 1, "camouflageSlot": 0}
    if order is not None:
        record["accountDatabaseIds"] = order
    if categories is not None:
        record["playersBattleCategoriesIds"] = {account: (side, 0) for account, side in categories.items()}
    return record


def player(account, nickname, team, **fields):
    return dict(account_id=account, nickname=nickname, team_number=team, **fields)


def tank(tank_id):
    """serialized_veh_data whose first two bytes name the tank; the rest is not read."""
    return bytes([tank_id & 0xFF, tank_id >> 8]) + b"\x05\x00\x09"


def battle():
    """Both teams with every kind of record: author in another letter case (Cyrillic), platoons
    (the same prebattle id in both teams, a platoon of one, prebattle 0), gun marks to clamp,
    known and unknown tanks, a repeated account, and an account only the create packet names."""
    order = [1003, 1001, 1002, 1004, 2002, 2001, 2004, 2003]
    categories = {1001: 0, 1002: 0, 1003: 0, 1004: 0, 2001: 1, 2002: 1, 2003: 1, 2004: 1}
    first = [
        player(1001, "ТанкИСТ_Ёж", 1, clan_tag="КЛАН", serialized_veh_data=tank(513), prebattle_id=77,
               platoon_number=1, gun_marks=3, boosters=["booster_xp", "booster_credits"]),
        player(1002, 'Quote"Nick\\', 1, clan_tag="OLD", serialized_veh_data=tank(1), gun_marks=300),
        player(1003, "Mate", 1, serialized_veh_data=tank(65000), prebattle_id=77, platoon_number=1, gun_marks=-1),
        player(1004, "Solo", 1, serialized_veh_data=tank(529), prebattle_id=88, platoon_number=2),
    ]
    second = [
        player(2001, "Enemy_One", 2, clan_tag="ZX", serialized_veh_data=tank(1), prebattle_id=77),
        player(2002, "Enemy_Two", 2, clan_tag="ZX", prebattle_id=77, boosters=["booster_free_xp"]),
        player(2003, "Enemy_Zero", 2, serialized_veh_data=tank(257), prebattle_id=0),
        # seen again: the first nickname and the first boosters stay, the later clan tag counts
        player(1002, "Renamed", 1, clan_tag="NEW", serialized_veh_data=tank(1)),
        player(1001, "Other_Name", 1, boosters=[]),
    ]
    return mf.recording([
        mf.packet(22, b"\x01" * 16),
        mf.create_packet("танкист_ЁЖ", base_record(order, categories)),
        mf.method_packet(47, first, clock=0.5),
        mf.method_packet(49, None, clock=0.75),
        mf.method_packet(48, second, clock=1.0),
        mf.create_packet("Somebody_Else", base_record(), clock=1.5),  # no list: the order stays
    ])


def fallback(count, with_roster):
    """Roster entries of team 0 only (or none at all): the account list decides the teams. The
    platoon memberships keep team 0, so nobody gets platoon mates."""
    order = [9000 - i for i in range(count)]
    packets = [mf.create_packet("nobody_here", base_record(order))]
    if with_roster:
        packets.append(mf.method_packet(47, [
            player(account, "P%d" % account, 0, prebattle_id=5 if account % 2 else 0) for account in order]))
    return mf.recording(packets)


def small_packets():
    return [
        mf.create_packet("МАЛЫШ_01", base_record([1, 2], {1: 0, 2: 1})),
        mf.method_packet(47, [
            player(1, "Малыш_01", 1, clan_tag="ЁЖ", serialized_veh_data=tank(513)),
            player(2, "Second", 2),
        ]),
    ]


def small():
    return mf.recording(small_packets())


def small_live_cut():
    """A live copy taken while the game wrote a third roster packet (with a newcomer): the cut packet
    must not count."""
    late = mf.method_packet(48, [player(3, "Newcomer", 2, clan_tag="LATE")])
    whole = mf.recording(small_packets() + [late])
    return whole[: len(whole) - 9]


def roster_101():
    players = [player(i, "Player_%03d" % i, 1 if i <= 51 else 2) for i in range(1, 102)]
    return mf.recording([mf.create_packet("Player_001", base_record(list(range(1, 102)))),
                         mf.method_packet(47, players)])


def lesta():
    """Accounts the recording names only by id get their nickname from the Lesta service, or its
    placeholder when the service does not know them."""
    categories = {3001: 0, 3002: 0, 3003: 1, 3004: 1, 3005: 1}
    return mf.recording([
        mf.create_packet("Lesta_Author", base_record([3001, 3002, 3003, 3004, 3005], categories)),
        mf.method_packet(47, [
            player(3001, "Lesta_Author", 1, clan_tag="РУС", serialized_veh_data=tank(513)),
            player(3004, "Keep", 2, serialized_veh_data=tank(1)),
            player(3005, "Unknown_To_Service", 2),
        ]),
    ])


# three battles of one session: the author and one ally in all of them, a few others met again
SESSION_AUTHOR = 5001
SESSION_BATTLES = [
    ([5001, 5002, 5003, 5004, 5005, 5006, 5007], [6001, 6002, 6003, 6004, 6005, 6006, 6007]),
    ([5001, 5002, 5008, 5009, 5010, 5011, 5012], [6001, 6008, 6009, 6010, 6011, 6012, 6013]),
    ([5001, 5002, 5003, 5014, 5015, 5016, 5017], [6001, 6002, 6014, 6015, 6016, 6017, 6018]),
]


def session_battle(number, author_name="Session_%d" % SESSION_AUTHOR, arena=None):
    """Battle `number` (1 to 3) of the session, with an arena number of its own; a recording whose
    author is named `author_name`."""
    allies, enemies = SESSION_BATTLES[number - 1]
    order = allies + enemies
    categories = {a: 0 for a in allies} | {e: 1 for e in enemies}
    players = [player(a, "Session_%d" % a, 1 if a in allies else 2, serialized_veh_data=tank(513)) for a in order]
    return mf.recording([
        mf.create_packet(author_name, base_record(order, categories), value64=arena or 4200000000 + number),
        mf.method_packet(47, players),
    ])


def recordings():
    stream = small()
    return {
        "battle.wotreplay": battle(),
        "fallback_14.wotreplay": fallback(14, True),
        "fallback_13.wotreplay": fallback(13, False),
        "empty_roster.wotreplay": mf.recording([mf.packet(22, b"\x00" * 8), mf.method_packet(49, None)]),
        "entry_two_tanks.wotreplay": mf.recording([mf.method_packet(47, [
            player(11, "A", 1, serialized_veh_data=tank(513)), player(12, "B", 2, serialized_veh_data=tank(513))])]),
        "small.wotreplay": stream,
        "small.wotbreplay": mf.archive([("meta.json", b"{}"), ("data.wotreplay", stream)]),
        "no_entry.wotbreplay": mf.archive([("meta.json", b"{}"), ("replay.bin", stream)]),
        "small_live_cut.wotreplay": small_live_cut(),
        "bad_magic.wotreplay": mf.recording(small_packets(), magic=0x12345679),
        "short_header.wotreplay": stream[:12],
        "roster_101.wotreplay": roster_101(),
        "lesta.wotreplay": lesta(),
        **{"session_%d.wotreplay" % n: session_battle(n) for n in (1, 2, 3)},
        # the second battle again, from a recording that names nobody of its roster as its author
        "session_unnamed.wotreplay": session_battle(2, "Somebody_Else", 4200000099),
    }


def main():
    os.makedirs(DATA, exist_ok=True)
    write_lowercase_reference()
    for name, data in recordings().items():
        with open(os.path.join(DATA, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
