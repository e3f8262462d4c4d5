"""The campaign's vocabulary and the readers of its small tables: the item
statistics, the mission codes, the house introductions and the credits roll.

Every reader takes a content file and returns plain records, raising
SourceError with the file and line of the first fault it finds."""

import hashlib
import re
from dataclasses import dataclass
from pathlib import Path

from .errors import SourceError

HOUSES = ["Morvathen", "Calverin", "Ilvex", "Sodrin", "Emperor", "Mercenaries"]
PLAYABLE = 3
# Letters of the houses that may build, as the stats table writes them.
HOUSE_LETTERS = {"M": 0, "C": 1, "I": 2, "E": 4}

UNIT_TYPES = [
    "Carryall", "Ornithopter", "InfantrySquad", "TrooperSquad", "Soldier", "Trooper", "Saboteur",
    "Launcher", "Deviator", "Tank", "HeavyTank", "Devastator", "UltraTank", "Motorcycle", "Motorcycle2",
    "Jeep", "Harvester", "MobileBase", "PalaceMissile", "Missile", "TurretRocket", "GasMissile", "Rocket",
    "Shell", "SonicWave", "Sandworm", "Unit26",
]
STRUCTURE_TYPES = [
    "Slab", "Slab2x2", "Palace", "Factory", "UpgradedFactory", "HighTechFactory", "Scaffold",
    "TrooperBarracks", "ConstructionYard", "PowerPlant", "Barracks", "Starport", "Refinery",
    "RepairFacility", "Wall", "GunTurret", "RocketTurret", "Silo", "Radar",
]
ITEM_NAMES = UNIT_TYPES + STRUCTURE_TYPES
ITEM_COUNT = 46
UPGRADE = 46

SHOT_KINDS = {"PalaceMissile": 18, "Missile": 19, "TurretRocket": 20, "GasMissile": 21, "Rocket": 22,
              "Shell": 23, "SonicWave": 24, "WormBite": 25}

MODES = {"Idle": 0, "Guard": 3, "AreaGuard": 4, "Ambush": 8, "Hunt": 11}

SANDWORM = 25
COUNTED = {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 17, 18}
PRODUCERS = {3, 4, 5, 7, 10}
YARD, POWER_PLANT, REFINERY, RADAR, SILO = 8, 9, 12, 18, 17


def module_digest(*names):
    """Hash of helper modules beside this one: the content builder hashes
    only each builder's own file, so builders name their helpers here."""
    digest = hashlib.sha256()
    for name in names:
        digest.update((Path(__file__).resolve().parent / name).read_bytes())
    return digest.hexdigest()


def _fold(name):
    return name.replace("_", "").replace("-", "").lower()


_UNIT_BY_NAME = {_fold(n): i for i, n in enumerate(UNIT_TYPES)}
_STRUCTURE_BY_NAME = {_fold(n): i for i, n in enumerate(STRUCTURE_TYPES)}
_HOUSE_BY_NAME = {_fold(n): i for i, n in enumerate(HOUSES)}


def unit_type(name):
    return _UNIT_BY_NAME.get(_fold(name))


def structure_type(name):
    return _STRUCTURE_BY_NAME.get(_fold(name))


def house_index(text):
    """A house by name or by its index 0..5; None when neither."""
    if text.isdigit():
        value = int(text)
        return value if value < len(HOUSES) else None
    return _HOUSE_BY_NAME.get(_fold(text))


def source_lines(path):
    """(line number, text) for every line that is not blank or a comment.
    Comments start with '#' at the start of a line or after white space."""
    try:
        text = path.read_text(encoding="utf-8")
    except FileNotFoundError:
        raise SourceError(path, 0, "missing") from None
    except UnicodeDecodeError as error:
        raise SourceError(path, 0, f"not UTF-8 ({error.reason})") from None
    lines = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = re.sub(r"(^|\s)#.*$", "", raw).strip()
        if line:
            lines.append((number, line))
    return lines


# --- item statistics --------------------------------------------------------

STAT_COLUMNS = ["maxHp", "sight", "cost", "buildTime", "firstMission", "width", "height", "power",
                "speed", "reload", "range", "damage", "houseMask", "prerequisiteMask", "shotKind"]

# Inclusive bounds of the signed columns. The game itself checks only maxHp
# and the footprint; the rest keeps the table inside what the rules expect.
STAT_BOUNDS = {
    "maxHp": (1, 65535), "sight": (0, 10), "cost": (0, 5000), "buildTime": (1, 680),
    "firstMission": (1, 9), "width": (1, 3), "height": (1, 3), "power": (-1000, 1000),
    "speed": (0, 256), "reload": (0, 255), "range": (0, 10), "damage": (0, 1000),
}


@dataclass
class ItemStats:
    item: int
    line: int
    values: dict
    name: str

    def __getattr__(self, key):
        values = self.__dict__.get("values", {})
        if key in values:
            return values[key]
        raise AttributeError(key)

    def record(self):
        return " ".join(str(self.values[c]) for c in STAT_COLUMNS) + " " + self.name


def _mask_of_houses(text):
    if text == "-":
        return 0
    mask = 0
    for letter in text.split(","):
        if letter not in HOUSE_LETTERS:
            return None
        mask |= 1 << HOUSE_LETTERS[letter]
    return mask


def _mask_of_structures(text):
    if text == "-":
        return 0
    mask = 0
    for name in text.split("+"):
        kind = structure_type(name)
        if kind is None:
            return None
        mask |= 1 << kind
    return mask


def read_stats(path):
    """The 46 records of the stats table, in item order. A row is: item
    number, key name, the twelve signed columns, the houses that may build it
    (letters M, C, I, E or '-'), the structures it needs (names joined by '+'
    or '-'), the shot it fires (a shot kind name or '-') and the display name."""
    records = []
    for number, line in source_lines(path):
        parts = line.split(None, 17)
        if len(parts) < 18:
            raise SourceError(path, number, f"a row needs 18 fields (item, key, 12 numbers, houses, "
                                            f"needs, shot, name), found {len(parts)}")
        item_text, key = parts[0], parts[1]
        if not item_text.isdigit() or int(item_text) != len(records):
            raise SourceError(path, number, f"rows must run in item order; expected item {len(records)}")
        item = len(records)
        if item >= ITEM_COUNT:
            raise SourceError(path, number, f"only {ITEM_COUNT} items exist")
        if key != ITEM_NAMES[item]:
            raise SourceError(path, number, f"item {item} is {ITEM_NAMES[item]}, not {key}")
        values = {}
        for column, text in zip(STAT_COLUMNS[:12], parts[2:14]):
            if not re.fullmatch(r"-?\d+", text):
                raise SourceError(path, number, f"{column} must be a whole number, not {text!r}")
            value = int(text)
            low, high = STAT_BOUNDS[column]
            if not low <= value <= high:
                raise SourceError(path, number, f"{column} {value} is outside {low}..{high}")
            values[column] = value
        houses = _mask_of_houses(parts[14])
        if houses is None:
            raise SourceError(path, number, f"houses {parts[14]!r}: use letters M, C, I, E joined by ',' or '-'")
        needs = _mask_of_structures(parts[15])
        if needs is None:
            raise SourceError(path, number, f"needs {parts[15]!r}: use structure names joined by '+' or '-'")
        if parts[16] == "-":
            shot = 0
        elif parts[16] in SHOT_KINDS:
            shot = SHOT_KINDS[parts[16]]
        else:
            raise SourceError(path, number, f"unknown shot kind {parts[16]!r}")
        values.update(houseMask=houses, prerequisiteMask=needs, shotKind=shot)
        name = parts[17].strip()
        if not name or "\n" in name:
            raise SourceError(path, number, "the display name is missing")
        records.append(ItemStats(item, number, values, name))
    if len(records) != ITEM_COUNT:
        raise SourceError(path, 0, f"{len(records)} rows; the table needs {ITEM_COUNT}")
    return records


# --- codes, intro lines, credits ---------------------------------------------

CODE_COUNT = 29
FIXED_CODES = {21: "QUIBBLETON", 24: "ROLLTHEEND", 25: "MIRTHQUAKE", 26: "GRANTWHEEL",
               27: "TRIALGUEST", 28: "BUILDLABEL"}
# A code that must start some mission; which one is our choice.
ORACLE = "GOODORACLE"
# Built in as another spelling of the credits code.
RESERVED = {"COINFOUNTS"}


def read_codes(path):
    """29 rows of 'index CODE'; returns the codes in index order."""
    codes = {}
    for number, line in source_lines(path):
        parts = line.split()
        if len(parts) != 2 or not parts[0].isdigit():
            raise SourceError(path, number, "a row is an index and a code")
        index, code = int(parts[0]), parts[1]
        if index != len(codes):
            raise SourceError(path, number, f"rows must run in order; expected index {len(codes)}")
        if index >= CODE_COUNT:
            raise SourceError(path, number, f"only {CODE_COUNT} codes exist")
        if not re.fullmatch(r"[A-Z]{10}", code):
            raise SourceError(path, number, f"{code!r}: a code is exactly ten capital letters A-Z")
        if code in codes.values():
            raise SourceError(path, number, f"{code} is used twice")
        if code in RESERVED:
            raise SourceError(path, number, f"{code} is built into the game as another code")
        if index in FIXED_CODES and code != FIXED_CODES[index]:
            raise SourceError(path, number, f"code {index} must be {FIXED_CODES[index]}")
        if index not in FIXED_CODES and code in FIXED_CODES.values():
            raise SourceError(path, number, f"{code} belongs on line {[k for k, v in FIXED_CODES.items() if v == code][0]}")
        if code == ORACLE and index >= 24:
            raise SourceError(path, number, f"{ORACLE} must be a mission code (0..23)")
        codes[index] = code
    if len(codes) != CODE_COUNT:
        raise SourceError(path, 0, f"{len(codes)} codes; the table needs {CODE_COUNT}")
    if ORACLE not in codes.values():
        raise SourceError(path, 0, f"{ORACLE} must be one of the mission codes")
    return [codes[i] for i in range(CODE_COUNT)]


def code_mission(index):
    """(house, mission) that mission code index resumes."""
    return index % 3, index // 3 + 2


def read_intro(path):
    """Three rows 'House: text', one per playable house, in house order."""
    lines = []
    for number, line in source_lines(path):
        house, sep, text = line.partition(":")
        if not sep or house_index(house.strip()) != len(lines):
            expected = HOUSES[len(lines)] if len(lines) < PLAYABLE else "nothing"
            raise SourceError(path, number, f"expected '{expected}: text'")
        text = text.strip()
        problem = text_problem(text)
        if problem:
            raise SourceError(path, number, problem)
        lines.append(text)
    if len(lines) != PLAYABLE:
        raise SourceError(path, 0, f"{len(lines)} introductions; one per playable house is needed")
    return lines


def read_credits(path):
    """The credits roll. '* text' is a heading, '- text' a plain line and a
    lone '-' an empty line; the game hides the first character of each line,
    so the output gets '*' or a space in front."""
    lines = []
    for number, line in source_lines(path):
        marker, _, text = line.partition(" ")
        text = text.strip()
        if marker == "*" and text:
            lines.append("*" + text)
        elif marker == "-":
            lines.append(" " + text)
        else:
            raise SourceError(path, number, "a line starts with '* ' (heading) or '- ' (text)")
        if "\r" in text:
            raise SourceError(path, number, "carriage return inside a line")
    if not any(line.startswith("*") for line in lines):
        raise SourceError(path, 0, "the credits need at least one heading")
    return lines


# --- mentor texts ------------------------------------------------------------

PAGE_LINES = 3
LINE_CODE_POINTS = 66


def code_points(text):
    return len(text)


def pages_of(text):
    """The mentor's pages: a piece ends after a run of '.', '!' or '?'; a
    piece of more than three code points starts a page, a shorter one joins
    the page before."""
    pages = []
    position = 0
    while position < len(text):
        match = re.compile(r"[.!?]+").search(text, position)
        end = match.end() if match else len(text)
        piece = text[position:end]
        if len(piece) > 3 or not pages:
            pages.append(piece)
        else:
            pages[-1] += piece
        position = end
    return pages or [""]


def page_lines(page):
    """The page laid out as the mentor screen lays it out: a word joins the
    line while the line's code points plus the word's stay within 66."""
    lines = []
    for word in page.split():
        if lines and code_points(lines[-1]) + code_points(word) <= LINE_CODE_POINTS:
            lines[-1] += " " + word
        else:
            lines.append(word)
    return lines


def text_problem(text):
    """Why a mentor text cannot be shown as written, or None."""
    if not text:
        return "the text is empty"
    if "\r" in text or "\n" in text:
        return "a text is a single line"
    if not re.search(r"[А-Яа-яЁё]", text):
        return "the text must be Russian"
    if re.search(r"\d[.!?]\d", text):
        return "a '.' between digits would cut the page there"
    for number, page in enumerate(pages_of(text), 1):
        lines = page_lines(page)
        if len(lines) > PAGE_LINES:
            return (f"page {number} runs to {len(lines)} lines of at most {LINE_CODE_POINTS} code points; "
                    f"split the sentence: {page.strip()[:60]}…")
    return None
