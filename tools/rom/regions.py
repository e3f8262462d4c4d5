"""Builds vectors/regions.dat, the campaign map: ten sectors and who holds
each of them at every level of every house's campaign, from
content/campaign_map/regions.txt. Other builders add the vector art to the
same folder.

The source has ten 'sector <i> x y w h' rows (map units) and nine
'level <L> <Morvathen> <Calverin> <Ilvex>' rows, each word the owner letters
of sectors 0..9: R, B, G for the three houses, N for the desert wastes and P
for the Emperor."""

from .errors import SourceError
from .playbook import module_digest, source_lines

FOLDER = "vectors"
SOURCES = ["campaign_map/**/*"]
VERSION = module_digest("playbook.py")

SECTORS = 10
LEVELS = 9
LETTERS = "RBGNP"
HOUSE_LETTERS = "RBG"
# The map base covers these map units; a sector lies inside it.
BOUNDS = (-4.0, -4.0, 266.0, 111.0)


def read(path):
    sectors = {}
    levels = {}
    for number, line in source_lines(path):
        parts = line.split()
        if parts[0] == "sector":
            if len(parts) != 6 or not parts[1].isdigit():
                raise SourceError(path, number, "write: sector <i> x y w h")
            index = int(parts[1])
            if index != len(sectors) or index >= SECTORS:
                raise SourceError(path, number, f"sectors run 0..{SECTORS - 1} in order")
            try:
                x, y, w, h = (float(v) for v in parts[2:])
            except ValueError:
                raise SourceError(path, number, "x y w h are numbers") from None
            if w <= 0 or h <= 0 or x < BOUNDS[0] or y < BOUNDS[1] or x + w > BOUNDS[2] or y + h > BOUNDS[3]:
                raise SourceError(path, number, f"the sector must lie inside the map base {BOUNDS}")
            sectors[index] = (number, (x, y, w, h))
        elif parts[0] == "level":
            if len(parts) != 5 or not parts[1].isdigit() or int(parts[1]) != len(levels) + 1:
                raise SourceError(path, number, f"write: level {len(levels) + 1} <Morvathen> <Calverin> <Ilvex>")
            for word in parts[2:]:
                if len(word) != SECTORS or any(c not in LETTERS for c in word):
                    raise SourceError(path, number, f"{word!r}: an owner word is {SECTORS} letters of {LETTERS}")
            levels[len(levels) + 1] = (number, parts[2:])
        else:
            raise SourceError(path, number, f"unknown row {parts[0]!r}")
    if len(sectors) != SECTORS:
        raise SourceError(path, 0, f"{len(sectors)} sectors; the map has {SECTORS}")
    if len(levels) != LEVELS:
        raise SourceError(path, 0, f"{len(levels)} levels; the campaign has {LEVELS}")
    check(path, sectors, levels)
    return sectors, levels


def _overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def check(path, sectors, levels):
    for i in range(SECTORS):
        for j in range(i):
            if _overlap(sectors[i][1], sectors[j][1]):
                raise SourceError(path, sectors[i][0], f"sector {i} overlaps sector {j}")
    for house, letter in enumerate(HOUSE_LETTERS):
        for level in range(1, LEVELS):
            number, words = levels[level + 1]
            before, after = levels[level][1][house], words[house]
            if not any(b != letter and a == letter for b, a in zip(before, after)):
                raise SourceError(path, number, f"mission {level} of house {letter} conquers no sector: "
                                                f"one must turn {letter} at level {level + 1}")
            if any(b == letter and a != letter for b, a in zip(before, after)):
                raise SourceError(path, number, f"house {letter} loses a sector it won at level {level}")
        number, words = levels[LEVELS]
        if "P" not in words[house]:
            raise SourceError(path, number, f"level 9 of house {letter} needs the Emperor's capital (P)")


def build(content, out, jobs):
    path = content / "campaign_map" / "regions.txt"
    sectors, levels = read(path)
    numbers = []
    for i in range(SECTORS):
        numbers.append(" ".join(f"{v:g}" for v in sectors[i][1]))
    words = []
    for level in range(1, LEVELS + 1):
        words.append(" ".join(levels[level][1]))
    (out / "regions.dat").write_text("\n".join(numbers + words) + "\n", encoding="ascii")
