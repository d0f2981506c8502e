"""What a player reads in the overlay's two tables, and how to read it off a screenshot.

`expected_table` says, from the players file, which rows each window shows in which order and which
colour-scale colours each row's number cells carry, and the same for the averages row. `read_table`
reads the same off the screen: it finds the rows' lines from the table's metrics (title, header,
20 px rows, the separator) and, per line, the cells of each scale colour from left to right, and
whether the row holds any text at all. Colours are compared as the screen shows them (RGB).
"""

RED = (255, 68, 68)
GREEN = (102, 187, 106)
LIGHT_BLUE = (79, 195, 247)
PURPLE = (181, 107, 255)
# white, the greys and the rainbow are never confused with these at the tolerance below
SCALE_COLOURS = {"red": RED, "green": GREEN, "light blue": LIGHT_BLUE, "purple": PURPLE}
# the rating columns as they are by default: the account's shown, the one in the tank not
DEFAULT_RATINGS = ("rating",)
# nicknames, tank names, the averages label, missing numbers
TEXT = [(255, 255, 255), (221, 221, 221), (204, 204, 204), (187, 187, 187)]
TOLERANCE = 8


def win_rate_colour(rate):
    rate = rate or 0
    return "purple" if rate >= 70 else "light blue" if rate >= 60 else "green" if rate >= 50 else None


def damage_colour(damage):
    if damage is None or damage <= 1500:
        return None
    return "green" if damage <= 2000 else "light blue" if damage <= 2500 else "purple"


def battles_colour(battles):
    battles = battles or 0
    if battles <= 5000 or battles >= 100000:  # white, or the rainbow
        return None
    return "green" if battles <= 20000 else "light blue" if battles <= 50000 else "purple"


def rating_colour(rating):
    if rating is None:
        return None  # "n/a" in grey
    rating = round(rating)  # coloured as the whole number it reads
    if rating < 800:
        return "red"
    if rating < 1300:
        return None  # white
    return "green" if rating < 1700 else "light blue" if rating < 2200 else "purple"


def expected_table(records, allies, ratings=DEFAULT_RATINGS):
    """([(nickname, [colour of each coloured cell, left to right]), ...], averages row's colours) of
    one window: the author's team for the allies, in in-game order (tank level down, then tank name,
    then nickname), the enemies' table mirrored. `ratings` names the rating columns shown ("rating"
    after the average damage, "tank_rating" last); the tank's battles and win rate are not read."""
    author_team = next((r["team_number"] for r in records
                        if r.get("is_author") and r.get("team_number") in (1, 2)), 2)
    rows = [r for r in records if r.get("team_number") in (1, 2) and (r["team_number"] == author_team) == allies]
    rows.sort(key=lambda r: (-(r.get("tank_level") or 0), r.get("tank_short") or "", r.get("nickname") or ""))

    def cells(battles, win_rate, damage, rating, tank_rating):
        colours = [battles_colour(battles), win_rate_colour(win_rate), damage_colour(damage)]
        colours += [rating_colour(value) for key, value in (("rating", rating), ("tank_rating", tank_rating))
                    if key in ratings]
        colours = [c for c in colours if c]
        return colours if allies else colours[::-1]

    def mean(key):
        values = [r[key] for r in rows if r.get(key) is not None]
        return sum(values) / len(values) if values else None

    def figures(record):
        return (record.get(key) for key in ("battles", "win_rate", "avg_damage", "rating", "tank_rating"))

    battles = mean("battles")
    averages = cells(round(battles) if battles is not None else None, mean("win_rate"), mean("avg_damage"),
                     mean("rating"), mean("tank_rating"))
    return [(r.get("nickname"), cells(*figures(r))) for r in rows], averages


def scaled(scale, n):
    """n pixels at a scale, rounded half away from zero, as the overlay rounds them."""
    return int(scale * n + 0.5)


def row_bands(rect, count, scale):
    """The screen lines (top, bottom) of each of `count` rows and of the averages row below them."""
    top = rect[1] + scaled(scale, 30) + scaled(scale, 18) + scaled(scale, 4)
    rows = [(top + i * scaled(scale, 20), top + (i + 1) * scaled(scale, 20)) for i in range(count)]
    averages = top + count * scaled(scale, 20) + scaled(scale, 8)
    return rows, (averages, averages + scaled(scale, 20))


def colour_cells(shot, rect, band, scale):
    """The scale colours seen between the lines of `band`, one entry per cell, left to right."""
    cells = []
    for x in range(rect[0], rect[2]):
        column = (x, band[0], x + 1, band[1])
        colour = next((name for name, rgb in SCALE_COLOURS.items() if shot.count(rgb, column, TOLERANCE)), None)
        if not colour:
            continue
        if cells and cells[-1][1] == colour and x - cells[-1][0] <= scaled(scale, 8):
            cells[-1][0] = x
        else:
            cells.append([x, colour])
    return [colour for _, colour in cells]


def has_text(shot, rect, band):
    area = (rect[0], band[0], rect[2], band[1])
    return sum(shot.count(colour, area, TOLERANCE) for colour in TEXT) >= 10


def table_problems(shot, rects, records, scale, ratings=DEFAULT_RATINGS):
    """Every row of both windows ({"allies": rect, "enemies": rect}) against the players file; the
    list of what differs, empty when the screen shows what it should."""
    problems = []
    for name in ("allies", "enemies"):
        rect = rects.get(name)
        if not rect:
            problems.append(f"the {name} window is not shown")
            continue
        rows, averages = expected_table(records, name == "allies", ratings)
        bands, averages_band = row_bands(rect, len(rows), scale)
        for place, ((nickname, expected), band) in enumerate(zip(rows, bands), 1):
            found = colour_cells(shot, rect, band, scale)
            if found != expected or not has_text(shot, rect, band):
                problems.append(f"{name} row {place} ({nickname}) shows {found if has_text(shot, rect, band) else 'nothing'}"
                                f", expected {expected}")
        found = colour_cells(shot, rect, averages_band, scale)
        if found != averages or not has_text(shot, rect, averages_band):
            problems.append(f"{name} averages row shows {found}, expected {averages}")
        below = (rect[0], averages_band[1], rect[2], rect[3])
        if any(shot.count(rgb, below, TOLERANCE) for rgb in SCALE_COLOURS.values()):
            problems.append(f"the {name} window shows coloured cells below its averages row")
    return problems
