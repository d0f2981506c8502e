#!/usr/bin/env python3
"""Builds recording fixtures with encoders nobody here wrote: Python's own pickle for the
BasePlayerCreate record, protoc --encode for the UpdateArena roster, zipfile for finished replay
archives. Import it to build recordings in tests; run it to rewrite tests/data/replay/.

Every builder is deterministic: the same arguments give the same bytes.
"""

import datetime
import io
import pickle
import pickletools
import struct
import subprocess
import sys
import zipfile
from collections import OrderedDict
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
PROTO = HERE / "roster.proto"
OUT = ROOT / "tests" / "data" / "replay"

MAGIC = 0x12345678
CREATE_PACKET = 0
METHOD_PACKET = 8
ZIP_TIME = (2024, 5, 1, 12, 0, 0)


# --- stream framing ---------------------------------------------------------------------------


def packed_length(n):
    """One byte below 0xFF, else 0xFF, a 16-bit length and a zero byte."""
    if n < 0xFF:
        return bytes([n])
    if n <= 0xFFFF:
        return b"\xff" + struct.pack("<H", n) + b"\x00"
    raise ValueError(f"packed length {n} does not fit in 16 bits")


def varint(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def packet(packet_type, payload, clock=0.0):
    """One packet as (type, clock, payload); `recording` frames it."""
    return (packet_type, clock, bytes(payload))


def frame(packet_type, payload, clock=0.0):
    return struct.pack("<IIf", len(payload), packet_type, clock) + payload


def recording(packets, header_text='{"clientVersion":"10.4.0","battleType":1}', first_text=b"\x01\x02\x03",
              magic=MAGIC, after_magic=b"\x00" * 8, after_texts=b"\x00"):
    """A whole stream: the header, then every packet back to back. Texts may be str or bytes."""
    if isinstance(header_text, str):
        header_text = header_text.encode("utf-8")
    if isinstance(first_text, str):
        first_text = first_text.encode("utf-8")
    out = bytearray(struct.pack("<I", magic) + after_magic)
    out += bytes([len(first_text)]) + first_text
    out += bytes([len(header_text)]) + header_text
    out += after_texts
    for packet_type, clock, payload in packets:
        out += frame(packet_type, payload, clock)
    return bytes(out)


def header_size(data):
    """Offset of the first packet of a stream built by `recording`."""
    n1 = data[12]
    n2 = data[13 + n1]
    return 15 + n1 + n2


# --- type 0: CreatePayload with a pickled BasePlayerCreate -------------------------------------


class Python2Pickler(pickle._Pickler):
    """Python 2's (64-bit) pickle, as far as it differs for these records: `bytes` are written as
    Python 2 wrote its `str` (STRING in protocol 0, SHORT_BINSTRING or BINSTRING above; Python 3
    itself would call _codecs.encode for protocol < 3), and integers that fit in 64 bits as Python 2
    wrote its `int` (BININT* when they fit in 32 bits, else an INT line). Larger integers were
    Python 2 `long`s, which both versions write alike (LONG1 from protocol 2 on)."""

    dispatch = pickle._Pickler.dispatch.copy()

    def save_python2_int(self, obj):
        if not -(1 << 63) <= obj < (1 << 63) or isinstance(obj, bool):
            return pickle._Pickler.save_long(self, obj)
        if self.bin:
            if 0 <= obj <= 0xFF:
                return self.write(pickle.BININT1 + bytes([obj]))
            if 0 <= obj <= 0xFFFF:
                return self.write(pickle.BININT2 + struct.pack("<H", obj))
            if obj >> 31 in (0, -1):
                return self.write(pickle.BININT + struct.pack("<i", obj))
        self.write(pickle.INT + repr(obj).encode("ascii") + b"\n")

    dispatch[int] = save_python2_int

    def save_python2_str(self, obj):
        if self.bin:
            if len(obj) < 256:
                self.write(pickle.SHORT_BINSTRING + bytes([len(obj)]) + obj)
            else:
                self.write(pickle.BINSTRING + struct.pack("<i", len(obj)) + obj)
        else:
            self.write(pickle.STRING + repr(obj)[1:].encode("ascii") + b"\n")
        self.memoize(obj)

    dispatch[bytes] = save_python2_str


def with_bytes_keys(value):
    """The same record with every text dictionary key turned into a byte string."""
    if isinstance(value, dict):
        return {(k.encode() if isinstance(k, str) else k): with_bytes_keys(v) for k, v in value.items()}
    return value


def pickle_record(record, protocol=2, bytes_keys=False):
    """Pickles a record. bytes_keys writes the keys as byte strings: as Python 2's encoder did for
    protocols 0 to 2, BINBYTES opcodes for 3 and above."""
    if not bytes_keys:
        return pickle.dumps(record, protocol=protocol)
    record = with_bytes_keys(record)
    if protocol >= 3:
        return pickle.dumps(record, protocol=protocol)
    return _python2_dump(record, protocol)


def opcodes(data):
    return {op.name for op, _, _ in pickletools.genops(data)}


def create_payload(nickname, pickled, value64=0x0102030405060708, value32=0x0A0B0C0D, prefix=bytes(10)):
    name = nickname.encode("utf-8") if isinstance(nickname, str) else nickname
    return (prefix + bytes([len(name)]) + name + struct.pack("<QI", value64, value32) + packed_length(len(pickled))
            + pickled)


def create_packet(nickname, base_player_create, protocol=2, bytes_keys=False, clock=0.0, **fields):
    """A type-0 packet whose record is pickled by Python's pickle (`base_player_create` may also be
    ready pickle bytes)."""
    pickled = base_player_create if isinstance(base_player_create, bytes) else pickle_record(
        base_player_create, protocol, bytes_keys)
    return packet(CREATE_PACKET, create_payload(nickname, pickled, **fields), clock)


# --- type 8: MethodPayload with a protoc-encoded UpdateArena -----------------------------------

_PLAYER_FIELDS = ("serialized_veh_data", "nickname", "team_number", "account_id", "clan_tag", "prebattle_id",
                  "platoon_number", "boosters", "gun_marks")


def _text_literal(value):
    data = value.encode("utf-8") if isinstance(value, str) else bytes(value)
    return '"' + "".join(chr(b) if 0x20 <= b < 0x7F and b not in b'"\\' else "\\%03o" % b for b in data) + '"'


def _player_text(player):
    unknown = set(player) - set(_PLAYER_FIELDS)
    if unknown:
        raise ValueError(f"unknown Player fields {sorted(unknown)}")
    parts = []
    for name in _PLAYER_FIELDS:
        if name not in player or player[name] is None:
            continue
        value = player[name]
        if name == "boosters":
            parts += [f"boosters: {_text_literal(b)}" for b in value]
        elif name == "gun_marks":
            parts.append(f"gun_marks {{ type: {int(value)} }}")
        elif name in ("serialized_veh_data", "nickname", "clan_tag"):
            parts.append(f"{name}: {_text_literal(value)}")
        else:
            parts.append(f"{name}: {int(value)}")
    return "players { " + " ".join(parts) + " }"


def update_arena(players):
    """The UpdateArena message encoded by protoc; players=None leaves out field 1."""
    text = "" if players is None else "players { " + " ".join(_player_text(p) for p in players) + " }"
    done = subprocess.run(["protoc", f"--proto_path={HERE}", "--encode=UpdateArena", PROTO.name],
                          input=text.encode("ascii"), capture_output=True, check=True)
    return done.stdout


def method_payload(method_id, arena=b"", update_kind=1, prefix=b"\x00" * 4, middle=b"\x00" * 4):
    body = prefix + struct.pack("<I", method_id) + middle
    if method_id in (47, 48, 50):
        body += varint(update_kind) + packed_length(len(arena)) + arena
    return body


def method_packet(method_id, players=None, update_kind=1, clock=0.0):
    """A type-8 packet. For methods 47, 48 and 50 it carries UpdateArena{players}."""
    arena = update_arena(players) if method_id in (47, 48, 50) else b""
    return packet(METHOD_PACKET, method_payload(method_id, arena, update_kind), clock)


# --- archives ----------------------------------------------------------------------------------


def archive(entries, compression=zipfile.ZIP_DEFLATED):
    """A ZIP archive of (name, bytes) entries, with fixed times so that it is reproducible."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            info.compress_type = compression
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    return buffer.getvalue()


# --- the fixtures ------------------------------------------------------------------------------

AUTHOR = "Tester_One"

TURBO_STATS = {
    "turboBattleChance": 0.25, "turboLeaveChance": 0.5, "possibleTurboBattlesNotForSkip": 3,
    "possibleTurboBattlesForSkip": 4, "turboBattlesForSkip": 1, "turboBattlesNotForSkip": 2, "abSkip": -1,
    "beta": 1.5, "premiumVehDiff": -2, "htDiff": 7, "alpha": 0.125,
}


def battle_record():
    """A BasePlayerCreate of two teams. One category pair object is shared, so pickle memoizes it."""
    allies = (0, 7)
    return {
        "playersBattleCategoriesIds": {1001: allies, 1002: allies, 1003: allies, 1004: allies,
                                       2001: (1, 3), 2002: (1, 3), 2004: (1, 3), 2005: (5, 0)},
        "battleLevel": 8,
        "battleCategoryId": 2,
        "mouseEnabled": True,
        "mmType": 1,
        "camouflageSlot": 0,
        "avgMmr": [1510.5, 1490.0],
        "playerWaitTimes": {1001: 12.5, 2001: 30.0},
        "accountDatabaseIds": [1001, 1002, 1003, 1004, 2001, 2002, 2004, 4294967296],
        "turboBattlesStats": TURBO_STATS,
        "someFutureKey": "ignored",
    }


ALLIES = [
    dict(nickname=AUTHOR, account_id=1001, team_number=1, clan_tag="KST", prebattle_id=501, platoon_number=1,
         serialized_veh_data=b"\x01\x3a\x10\x20", boosters=["booster_xp", "booster_credits"], gun_marks=3),
    dict(nickname="Ally_Two", account_id=1002, team_number=1, clan_tag="KST", prebattle_id=501, platoon_number=1,
         serialized_veh_data=b"\x01\x02", gun_marks=300),
    dict(nickname="Ally_Three", account_id=1003, team_number=1, prebattle_id=0, serialized_veh_data=b"\x07",
         gun_marks=-3),
    dict(nickname="Союзник_Четыре", account_id=1004, team_number=1, serialized_veh_data=b"\xff\xff\x00"),
]

ENEMIES = [
    dict(nickname="Enemy_One", account_id=2001, team_number=2, clan_tag="ZX", prebattle_id=777, platoon_number=2,
         serialized_veh_data=b"\x21\x43", gun_marks=0),
    dict(nickname="Enemy_Two", account_id=2002, team_number=2, clan_tag="ZX", prebattle_id=777, platoon_number=2,
         serialized_veh_data=b"\x22\x43", boosters=["booster_free_xp"]),
    dict(nickname="Enemy_Three", team_number=2, serialized_veh_data=b"\x23\x43"),
    dict(nickname="Enemy_Four", account_id=2004, team_number=2, clan_tag="", gun_marks=255),
]


def filler(seed, size):
    """Deterministic bytes that look like nothing in particular."""
    out = bytearray(size)
    x = seed * 2654435761 & 0xFFFFFFFF
    for i in range(size):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out[i] = x >> 16 & 0xFF
    return bytes(out)


def battle_packets():
    return [
        packet(22, filler(1, 40), 0.0),
        create_packet(AUTHOR, battle_record(), protocol=2, clock=0.0),
        method_packet(47, ALLIES, update_kind=1, clock=0.5),
        packet(1, filler(2, 300), 0.75),
        method_packet(48, ENEMIES, update_kind=2, clock=1.0),
        method_packet(49, None, clock=1.25),
        packet(7, method_payload(48, update_arena(ALLIES)), 1.5),  # never decoded: not type 8
        method_packet(50, [dict(nickname=AUTHOR, account_id=1001, team_number=1, gun_marks=4)], clock=2.0),
        packet(3, filler(3, 1200), 2.5),
    ]


def battle():
    return recording(battle_packets())


def record_encodings():
    """One record pickled every way the game's encoders may have done it; all decode alike."""
    record = battle_record()
    ordered = [record[k] for k in ("playersBattleCategoriesIds", "battleLevel", "battleCategoryId", "mouseEnabled",
                                   "mmType", "camouflageSlot", "avgMmr", "playerWaitTimes", "accountDatabaseIds",
                                   "turboBattlesStats")]
    encodings = {f"record_p{p}_text": pickle_record(record, p) for p in range(6)}
    for p in (0, 1, 2, 3, 4):
        encodings[f"record_p{p}_bytes_keys"] = pickle_record(record, p, bytes_keys=True)
    encodings["record_p2_sequence"] = pickle.dumps(tuple(ordered), protocol=2)
    return encodings


def rejected_pickles():
    """Pickles that import or call something; the decoder must refuse each."""
    return {
        "rejected_global_reduce": pickle.dumps(OrderedDict(battleLevel=8), protocol=2),
        "rejected_stack_global": pickle.dumps(datetime.date(2024, 5, 1), protocol=4),
        "rejected_next_buffer": pickle.dumps(pickle.PickleBuffer(b"abc"), protocol=5, buffer_callback=lambda b: False),
    }


def check_encodings(encodings):
    """The byte-key pickles really hold the opcodes a Python 2 or Python 3 encoder writes."""
    expect = {
        "record_p0_bytes_keys": "STRING", "record_p1_bytes_keys": "SHORT_BINSTRING",
        "record_p2_bytes_keys": "SHORT_BINSTRING", "record_p3_bytes_keys": "SHORT_BINBYTES",
        "record_p4_bytes_keys": "SHORT_BINBYTES", "record_p0_text": "UNICODE", "record_p2_text": "BINUNICODE",
        "record_p4_text": "SHORT_BINUNICODE",
    }
    for name, opcode in expect.items():
        found = opcodes(encodings[name])
        if opcode not in found:
            raise SystemExit(f"{name}: expected opcode {opcode}, found {sorted(found)}")
        if "GLOBAL" in found or "STACK_GLOBAL" in found or "REDUCE" in found:
            raise SystemExit(f"{name}: holds a call")
    if "LONG1" not in opcodes(encodings["record_p2_text"]):
        raise SystemExit("record_p2_text: 4294967296 should be a LONG1")
    if "INT" not in opcodes(encodings["record_p2_bytes_keys"]):
        raise SystemExit("record_p2_bytes_keys: 4294967296 should be an INT line, as a 64-bit Python 2 wrote it")
    for name in ("record_p4_text", "record_p5_text"):
        if not {"FRAME", "MEMOIZE"} <= opcodes(encodings[name]):
            raise SystemExit(f"{name}: expected FRAME and MEMOIZE")
    if "BINGET" not in opcodes(encodings["record_p2_text"]):
        raise SystemExit("record_p2_text: the shared category pair should be a memo GET")


def fixtures():
    """Every committed fixture, as relative path -> bytes."""
    data = battle()
    last_start = len(data) - (12 + 1200)
    out = {
        "battle.wotreplay": data,
        "battle_stored.wotbreplay": archive([("meta.json", b'{"title":"battle"}'), ("data.wotreplay", data)],
                                            zipfile.ZIP_STORED),
        "battle_deflated.wotbreplay": archive([("meta.json", b'{"title":"battle"}'), ("data.wotreplay", data)]),
        "archive_without_entry.wotbreplay": archive([("meta.json", b"{}"), ("Data.wotreplay", data)]),
        # a copy of a live recording taken while the game wrote its last packet
        "live_cut.wotreplay": data[:last_start + 12 + 600],
        # the stream ends inside the next packet's length field
        "trailing_length.wotreplay": data + b"\x10\x00",
        # no first header text, one short second text, one packet: cut to probe the header
        "small_header.wotreplay": recording([packet(22, b"xyz")], header_text="{}", first_text=b""),
        "header_not_utf8.wotreplay": recording(battle_packets()[:3], header_text=b"\xff\xfe{}"),
        # a type-0 payload too short for its decoder, before a good roster
        "create_too_short.wotreplay": recording([packet(CREATE_PACKET, b"\x00" * 5), method_packet(47, ALLIES)]),
        "create_with_global.wotreplay": recording(
            [create_packet(AUTHOR, rejected_pickles()["rejected_global_reduce"]), method_packet(47, ALLIES)]),
    }
    encodings = record_encodings()
    check_encodings(encodings)
    for name, data_ in {**encodings, **rejected_pickles()}.items():
        out[f"pickle/{name}.pkl"] = data_
    missing_level = dict(battle_record())
    del missing_level["battleLevel"]
    without_accounts = dict(battle_record())
    del without_accounts["accountDatabaseIds"]
    without_accounts["playersBattleCategoriesIds"] = None
    integers = [0, 1, 255, 256, 65535, 65536, -1, -256, 2**31 - 1, -2**31, 2**31, -2**31 - 1, 2**32, 2**63 - 1,
                -2**63, 2**63, 2**64 - 1, 2**64, -2**64, -2**64 - 1, 10**30]
    for p in (0, 1, 2):
        out[f"pickle/integers_p{p}.pkl"] = pickle.dumps(integers, protocol=p)
        out[f"pickle/integers_p{p}_python2.pkl"] = _python2_dump(integers, p)
    strings = [b"it's", b'say "hi"', b"\x00\n\\\xff", "Ünï \\ \n code", "\U0001F600 ok"]
    out["pickle/strings_p0_python2.pkl"] = _python2_dump(strings, 0)
    out["pickle/strings_p2_python2.pkl"] = _python2_dump(strings, 2)
    out["pickle/record_without_battle_level.pkl"] = pickle_record(missing_level, 2)
    out["pickle/record_without_accounts.pkl"] = pickle_record(without_accounts, 2)
    # a text key and a byte-string key with the same bytes name one field twice
    twice = dict(battle_record())
    twice[b"battleLevel"] = 9
    out["pickle/record_key_twice.pkl"] = pickle_record(twice, 3)
    return out


def _python2_dump(value, protocol):
    buffer = io.BytesIO()
    Python2Pickler(buffer, protocol=protocol).dump(value)
    return buffer.getvalue()


def main():
    written = 0
    for relative, data in sorted(fixtures().items()):
        path = OUT / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.exists() or path.read_bytes() != data:
            path.write_bytes(data)
            written += 1
    print(f"{len(fixtures())} fixtures in {OUT.relative_to(ROOT)}, {written} rewritten")


if __name__ == "__main__":
    sys.exit(main())
