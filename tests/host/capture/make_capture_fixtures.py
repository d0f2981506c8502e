#!/usr/bin/env python3
"""Writes the capture tests' recordings and replay archives into OUT_DIR (the build folder):

  growing.wotreplay      a valid recording of about 600 KB, many packets, for copies taken while it grows
  stored.wotbreplay      a finished replay archive (zipfile) with meta.json and a stored data.wotreplay
                         followed by another entry, so a copy that runs past the entry would show
  straddling.wotbreplay  the same, but the data.wotreplay local header starts 10 bytes before the
                         first 4 MiB boundary of the file
  deflated.wotbreplay    data.wotreplay compressed: not extractable
  no_entry.wotbreplay    no data.wotreplay at all
"""

import io
import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import make_fixtures as mf  # noqa: E402

CHUNK = 4 * 1024 * 1024
LOCAL_HEADER = 30


def growing():
    packets = [mf.packet(22, mf.filler(1, 40))]
    packets += mf.battle_packets()
    packets += [mf.packet(3, mf.filler(100 + i, 1500), 3.0 + i) for i in range(400)]
    return mf.recording(packets)


def straddling(stream):
    pad_name = "pad.bin"
    header_at = CHUNK - 10
    pad = mf.filler(7, header_at - LOCAL_HEADER - len(pad_name))
    data = mf.archive([(pad_name, pad), ("data.wotreplay", stream), ("after.bin", b"after")], zipfile.ZIP_STORED)
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        offset = z.getinfo("data.wotreplay").header_offset
    assert offset == header_at and CHUNK - offset < LOCAL_HEADER, offset
    return data


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    stream = growing()
    files = {
        "growing.wotreplay": stream,
        "stored.wotbreplay": mf.archive([("meta.json", b"{}"), ("data.wotreplay", stream), ("after.bin", b"after")],
                                        zipfile.ZIP_STORED),
        "straddling.wotbreplay": straddling(stream),
        "deflated.wotbreplay": mf.archive([("data.wotreplay", stream)], zipfile.ZIP_DEFLATED),
        "no_entry.wotbreplay": mf.archive([("meta.json", b"{}")], zipfile.ZIP_STORED),
    }
    for name, data in files.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
