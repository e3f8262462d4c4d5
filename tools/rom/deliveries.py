"""The harvester deliveries that the game keeps in its own code, written down
in content/play/built_in_tables.md so that the maps and the code agree.

The file holds two fenced blocks. `deliveries` has a row for the computer
refineries of missions 2..9, in house, mission and map order:

    {house, mission, refinery x, y, start x, y, t0, t1, t2, t3, t4, t5, drop x, y},

and `flights` has, per row in the same order, the first flight (into the
refinery) and the second (the departure), each a list of keyframes
{time, x, y, angle, flag}:

    row <n> approach key <k>: {t, x, y, a, f}, ...
    row <n> departure key <k> [link <r>]: {t, x, y, a, f}, ...

A departure that links to row r flies on to fetch the harvester of row r's
refinery, a refinery of the same map, and ends over its dock. A computer
refinery may go without a row; its first harvester then comes by a plain
carryall flight.

Cells, points and keyframes are in the frame of a 64-cell map (points and
keyframes in 1/256 cell); a 32-cell map lies centred in it.
"""

import re
from dataclasses import dataclass, field

from .errors import SourceError

# Rows the game's rules fix; ours must keep them exactly.
FIXED_ROWS = [
    (0, 2, 40, 45, 10681, 11753, 91, 77, 115, 167, 442, 616, 30, 43),
    (0, 3, 17, 59, 6040, 15510, 193, 172, 212, 228, 546, 722, 12, 53),
    (0, 6, 24, 3, 4326, 6633, 18, 246, 284, 327, 704, 835, 27, 12),
]
ROW_COUNT = 39
ROW0_APPROACH_KEYFRAMES = 31


@dataclass
class Delivery:
    line: int
    values: tuple
    approach: list = field(default_factory=list)
    approach_key: int = -1
    departure: list = field(default_factory=list)
    departure_key: int = -1
    departure_link: int = -1

    @property
    def house(self):
        return self.values[0]

    @property
    def mission(self):
        return self.values[1]

    @property
    def refinery(self):
        return self.values[2], self.values[3]

    @property
    def start(self):
        return self.values[4], self.values[5]

    @property
    def times(self):
        return self.values[6:12]

    @property
    def drop(self):
        return self.values[12], self.values[13]


def _blocks(path, text):
    blocks = {}
    current = None
    for number, line in enumerate(text.splitlines(), 1):
        fence = re.fullmatch(r"```\s*(\w*)\s*", line.strip())
        if fence:
            if current is None:
                current = fence.group(1)
                if current in blocks:
                    raise SourceError(path, number, f"a second '{current}' block")
                blocks[current] = []
            else:
                current = None
            continue
        if current is not None:
            blocks[current].append((number, line))
    if current is not None:
        raise SourceError(path, 0, f"the '{current}' block is not closed")
    for name in ("deliveries", "flights"):
        if name not in blocks:
            raise SourceError(path, 0, f"no ```{name} block")
    return blocks


def _numbers(text):
    return [int(v) for v in re.findall(r"-?\d+", text)]


def read(path):
    try:
        text = path.read_text(encoding="utf-8")
    except FileNotFoundError:
        raise SourceError(path, 0, "missing") from None
    blocks = _blocks(path, text)
    rows = []
    for number, line in blocks["deliveries"]:
        body = re.sub(r"//.*$", "", line).strip()
        if not body:
            continue
        if not re.fullmatch(r"\{\s*(-?\d+\s*,\s*){13}-?\d+\s*\},?", body):
            raise SourceError(path, number, "a delivery row is {14 whole numbers},")
        rows.append(Delivery(number, tuple(_numbers(body))))
    for number, line in blocks["flights"]:
        body = re.sub(r"//.*$", "", line).strip()
        if not body:
            continue
        match = re.fullmatch(r"row\s+(\d+)\s+(approach|departure)\s+key\s+(\d+)(?:\s+link\s+(\d+))?\s*:\s*(.*)",
                             body)
        if not match:
            raise SourceError(path, number,
                              "write: row <n> approach|departure key <k> [link <r>]: {t, x, y, a, f}, ...")
        index, which, key, frames = int(match.group(1)), match.group(2), int(match.group(3)), match.group(5)
        link = int(match.group(4)) if match.group(4) is not None else -1
        if index >= len(rows):
            raise SourceError(path, number, f"row {index} has no delivery")
        if link >= 0 and which != "departure":
            raise SourceError(path, number, "only a departure links to another row")
        if link == index or link >= len(rows):
            raise SourceError(path, number, f"row {index} cannot link to row {link}")
        keyframes = [tuple(_numbers(k)) for k in re.findall(r"\{[^}]*\}", frames)]
        if not keyframes or any(len(k) != 5 for k in keyframes):
            raise SourceError(path, number, "a keyframe is {time, x, y, angle, flag}")
        row = rows[index]
        if getattr(row, which):
            raise SourceError(path, number, f"row {index} has a second {which}")
        setattr(row, which, keyframes)
        setattr(row, which + "_key", key)
        if which == "departure":
            row.departure_link = link
        if key >= len(keyframes):
            raise SourceError(path, number, "the key keyframe lies beyond the last")
        _check_path(path, number, row, which, keyframes)
    for index, row in enumerate(rows):
        if not row.approach or not row.departure:
            raise SourceError(path, row.line, f"row {index} needs an approach and a departure flight")
        if row.departure_link >= 0:
            target = rows[row.departure_link]
            if (target.house, target.mission) != (row.house, row.mission):
                raise SourceError(path, row.line, f"row {index} links to a refinery of another map")
            if (row.departure[-1][1], row.departure[-1][2]) != _dock_point(target):
                raise SourceError(path, row.line, f"row {index}'s departure ends over the dock of row "
                                                  f"{row.departure_link}, {_dock_point(target)}")
            if row.departure[-1][0] != target.times[4]:
                raise SourceError(path, row.line, f"row {index}'s departure reaches the linked dock when that "
                                                  f"harvester's hold ends, frame {target.times[4]}")
    return rows


def _check_path(path, number, row, which, keyframes):
    times = [k[0] for k in keyframes]
    if any(b <= a for a, b in zip(times, times[1:])):
        raise SourceError(path, number, "keyframe times must rise")
    for t, x, y, angle, flag in keyframes:
        if not (-32768 <= x <= 32767 and -32768 <= y <= 32767):
            raise SourceError(path, number, "a keyframe point is a 16-bit number")
        if not 0 <= angle <= 255 or flag not in (0, 1):
            raise SourceError(path, number, "angle runs 0..255 and the flag is 0 or 1")
    t1 = row.times[1]
    dock = _dock_point(row)
    if which == "approach":
        first, last = keyframes[0], keyframes[-1]
        if first[0] != 0 or (first[1], first[2]) != row.start:
            raise SourceError(path, number, "the approach starts at frame 0 at the row's start point")
        if last[0] != t1 or (last[1], last[2]) != dock:
            raise SourceError(path, number, f"the approach ends at frame t1 = {t1} over the dock {dock}")
    else:
        first = keyframes[0]
        if first[0] != t1 or (first[1], first[2]) != dock:
            raise SourceError(path, number, f"the departure starts at frame t1 = {t1} over the dock {dock}")
        if keyframes[-1][0] <= row.times[2]:
            raise SourceError(path, number, "the departure lasts past t2, when the carryall lifts off")


def _dock_point(row):
    x, y = row.refinery
    return (x + 2) * 256 + 128, (y + 1) * 256 + 128


def check(path, rows, scenarios):
    """Every computer refinery of missions 2..9 has its row, in row order,
    and every row fits its map: the start point inside the map, the drop cell
    a free spice cell, the times in order."""
    if len(rows) != ROW_COUNT:
        raise SourceError(path, 0, f"{len(rows)} delivery rows; the game's table has {ROW_COUNT}")
    fixed = {r[:4]: r for r in FIXED_ROWS}
    expected = []
    for scenario in sorted(scenarios, key=lambda s: (s.house, s.mission)):
        if scenario.mission < 2:
            continue
        shift = (64 - scenario.size) // 2
        for e in scenario.structures:
            if e.type == 12 and e.house != scenario.house:
                expected.append((scenario, (scenario.house, scenario.mission, e.x + shift, e.y + shift)))
    if len(rows[0].approach) != ROW0_APPROACH_KEYFRAMES or rows[0].approach_key != ROW0_APPROACH_KEYFRAMES - 1:
        raise SourceError(path, rows[0].line, "row 0's approach has 31 keyframes with key 30")
    # The rows follow the maps' computer refineries in order; a refinery may
    # go without one.
    matched = []
    remaining = iter(expected)
    for row in rows:
        for scenario, key in remaining:
            if row.values[:4] == key:
                matched.append((row, (scenario, key)))
                break
        else:
            raise SourceError(path, row.line, f"row {row.values[:4]} names no computer refinery of the maps, "
                                              "or stands out of house, mission and map order")
    for row, (scenario, key) in matched:
        if key in fixed and row.values != fixed[key]:
            raise SourceError(path, row.line, f"this row is fixed as {fixed[key]}")
        t = row.times
        if not (0 < t[1] < t[2] < t[3] < t[4] < t[5] and t[0] <= t[2]):
            raise SourceError(path, row.line, "times run 0 < t1 < t2 < t3 < t4 < t5, with t0 at most t2")
        n = scenario.size
        shift = (64 - n) // 2
        sx, sy = row.start[0] // 256 - shift, row.start[1] // 256 - shift
        if not (0 <= sx < n and 0 <= sy < n):
            raise SourceError(path, row.line, f"the start point lies outside the map of {scenario.path.name}")
        dx, dy = row.drop[0] - shift, row.drop[1] - shift
        if not (0 <= dx < n and 0 <= dy < n) or scenario.spice[dy * n + dx] == 0:
            raise SourceError(path, row.line, f"the drop cell {row.drop} is not spice in {scenario.path.name}")
        if any((e.x, e.y) == (dx, dy) for e in scenario.units):
            raise SourceError(path, row.line, f"the drop cell {row.drop} is taken in {scenario.path.name}")
