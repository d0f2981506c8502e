#!/usr/bin/env python3
"""Refreshes data/tanks_wargaming.json and data/tanks_lesta.json from the publishers' encyclopedia.

The encyclopedia knows every vehicle's id, tier and full name, but not the short name the overlay
shows, so a refresh adds new vehicles under their full name, keeps the short name of every vehicle
already in the file, updates tiers, and keeps vehicles the service no longer lists.

Usage:
  refresh_tank_db.py [--publisher wg|lesta|both] [--application-id ID] [--host URL]
                     [--from-file RESPONSE.json] [--data-dir DIR]

The application id comes from --application-id or from the first id of KESTROVA_WG_APPLICATION_IDS
or KESTROVA_LESTA_APPLICATION_IDS (comma-separated). It is sent to the service and nowhere else:
it is never printed and never written to a file. With --from-file no request is made and no
application id is needed.
"""

import argparse
import json
import os
import sys
import tempfile
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA_DIR = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data")

PUBLISHERS = {
    "wg": {
        "file": "tanks_wargaming.json",
        "ids_env": "KESTROVA_WG_APPLICATION_IDS",
        "host_env": "KESTROVA_WG_API_HOST_EU",
        "host": "https://api.wotblitz.eu",
    },
    "lesta": {
        "file": "tanks_lesta.json",
        "ids_env": "KESTROVA_LESTA_APPLICATION_IDS",
        "host_env": "KESTROVA_LESTA_API_HOST",
        "host": "https://papi.tanksblitz.ru",
    },
}
USER_AGENT = "Kestrova/1.0 tank_db refresh"
TIMEOUT_SECONDS = 30


class RefreshError(Exception):
    pass


def load_database(path):
    """{id: {"level": N, "short": "..."}} with integer ids; a missing file is an empty database."""
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        raw = json.load(f)
    return {int(key): {"level": value["level"], "short": value["short"]} for key, value in raw.items()}


def format_database(entries):
    """One entry per line in ascending id order, so that a refresh diffs line by line."""
    lines = [
        "  %s: %s" % (json.dumps(str(tank_id)), json.dumps(entries[tank_id], ensure_ascii=False))
        for tank_id in sorted(entries)
    ]
    return "{\n" + ",\n".join(lines) + "\n}\n" if lines else "{}\n"


def write_database(path, entries):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(prefix=".tanks-", suffix=".json", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="\n") as f:
            f.write(format_database(entries))
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def vehicles_of(document):
    """The (id, tier, name) triples of an encyclopedia answer; entries the file cannot hold are
    reported on stderr and left out."""
    if not isinstance(document, dict) or document.get("status") != "ok":
        status = document.get("status") if isinstance(document, dict) else None
        raise RefreshError("the service did not answer ok (status %r)" % (status,))
    data = document.get("data")
    if not isinstance(data, dict):
        raise RefreshError('the answer has no "data" object')
    vehicles = []
    for key, value in data.items():
        if value is None:
            continue
        tier = value.get("tier") if isinstance(value, dict) else None
        name = value.get("name") if isinstance(value, dict) else None
        valid_id = key.isdigit() and int(key) <= 0xFFFF
        valid_tier = isinstance(tier, int) and not isinstance(tier, bool) and 0 <= tier <= 255
        if not (valid_id and valid_tier and isinstance(name, str)):
            print("skipped vehicle %r: %r" % (key, value), file=sys.stderr)
            continue
        vehicles.append((int(key), tier, name))
    return vehicles


def merge(entries, vehicles):
    """Returns (added, retiered) counts; entries is changed in place."""
    added = retiered = 0
    for tank_id, tier, name in vehicles:
        known = entries.get(tank_id)
        if known is None:
            entries[tank_id] = {"level": tier, "short": name}
            added += 1
        elif known["level"] != tier:
            known["level"] = tier
            retiered += 1
    return added, retiered


def fetch(host, application_id):
    query = urllib.parse.urlencode({"application_id": application_id, "fields": "tier,name"}, safe=",")
    url = host + "/wotb/encyclopedia/vehicles/?" + query
    shown = host + "/wotb/encyclopedia/vehicles/?application_id=***&fields=tier,name"
    request = urllib.request.Request(url, headers={"User-Agent": USER_AGENT})
    try:
        with urllib.request.urlopen(request, timeout=TIMEOUT_SECONDS) as response:
            body = response.read()
    except urllib.error.HTTPError as e:
        raise RefreshError("%s answered HTTP %d" % (shown, e.code)) from None
    except (urllib.error.URLError, OSError) as e:
        reason = getattr(e, "reason", e)
        raise RefreshError("%s could not be reached: %s" % (shown, reason)) from None
    try:
        return json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        raise RefreshError("%s did not answer JSON" % shown) from None


def application_id_for(args, publisher):
    if args.application_id:
        return args.application_id
    ids = [i.strip() for i in os.environ.get(PUBLISHERS[publisher]["ids_env"], "").split(",") if i.strip()]
    if not ids:
        raise RefreshError(
            "no application id for %s: pass --application-id or set %s"
            % (publisher, PUBLISHERS[publisher]["ids_env"])
        )
    return ids[0]


def refresh(args, publisher):
    settings = PUBLISHERS[publisher]
    if args.from_file:
        with open(args.from_file, encoding="utf-8") as f:
            document = json.load(f)
    else:
        host = args.host or os.environ.get(settings["host_env"]) or settings["host"]
        document = fetch(host, application_id_for(args, publisher))
    path = os.path.join(args.data_dir, settings["file"])
    entries = load_database(path)
    known = len(entries)
    added, retiered = merge(entries, vehicles_of(document))
    write_database(path, entries)
    print("%s: %d known, %d added, %d tiers changed" % (settings["file"], known, added, retiered))


def main(argv=None):
    parser = argparse.ArgumentParser(description="Refresh the tank database files from the encyclopedia.")
    parser.add_argument("--publisher", choices=["wg", "lesta", "both"], default="both")
    parser.add_argument("--application-id", help="application id (default: from the environment)")
    parser.add_argument("--host", help="service base URL, e.g. https://api.wotblitz.eu")
    parser.add_argument("--from-file", help="read the encyclopedia answer from this file instead")
    parser.add_argument("--data-dir", default=DEFAULT_DATA_DIR, help="folder of the two files")
    args = parser.parse_args(argv)
    publishers = ["wg", "lesta"] if args.publisher == "both" else [args.publisher]
    try:
        for publisher in publishers:
            refresh(args, publisher)
    except (RefreshError, OSError, ValueError) as e:
        print("refresh_tank_db: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
