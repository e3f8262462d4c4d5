"""Scenario sources: one readable file per house and mission, with the map
drawn as text rows and every entity named by house, type and cell. read()
parses a source, check() holds it to the campaign's rules and encode() writes
the scenario file the game loads.

A source is a list of statements, one per line ('#' starts a comment outside
the map block):

    scenario house=Calverin mission=1 size=32 credits=900 quota=1000
    briefing: <text>      victory: <text>      defeat: <text>      advice: <text>
    map                   N rows of N legend characters, then 'end'
    unit house=H type=T at X,Y [facing F] [mode M] [health H]
    structure house=H type=T at X,Y [health H]
    walls house=H from X,Y to X,Y [health H]        a straight line of walls
    record house=H credits=C limit=L                houses Morvathen, Calverin, Ilvex, Emperor
    team house=H kind=gather|hunt class=infantry|armour|light min=A max=B
    reinforcement house=H type=T after B [repeating]
    starport Type=count ...                         types not listed are not sold
"""

import re
from dataclasses import dataclass, field

from . import buildtree
from .errors import SourceError
from .playbook import (COUNTED, HOUSES, MODES, PLAYABLE, PRODUCERS, REFINERY, SANDWORM, STRUCTURE_TYPES,
                       UNIT_TYPES, YARD, house_index, structure_type, text_problem, unit_type)

# Legend of the map rows: character -> terrain family.
LEGEND = {
    ".": "sand", "~": "dunes", "#": "rock", "^": "crags", "%": "boulders", "=": "paved",
    ":": "thin", "*": "thick", "@": "bloom",
}
SAND, ROCK, CRAGS, BOULDERS, PAVED = 127, 143, 161, 162, 126
DUNES = range(145, 151)
THIN, THICK = 176, 192
BLOOM = 208

TEXTS = ["briefing", "victory", "defeat", "advice"]
RECORD_HOUSES = [0, 1, 2, 4]
TEAM_KINDS = {"hunt": 78, "gather": 71}
TEAM_CLASSES = {"infantry": 70, "armour": 84, "light": 87}
MAX_WORMS = 2
FILE_LETTERS = "MCI"


def file_name(house, mission):
    return f"SCEN{FILE_LETTERS[house]}00{mission}.dat"


def terrain_code(kind, x, y):
    if kind == "sand" or kind == "bloom":
        return SAND
    if kind == "dunes":
        # Six drifts of the same dune family, spread over the field.
        return DUNES[(3 * x + 5 * y) % len(DUNES)]
    return {"rock": ROCK, "crags": CRAGS, "boulders": BOULDERS, "paved": PAVED}[kind]


def is_rock(code):
    return 60 <= code <= 63 or 128 <= code <= 143


def is_boulder(code):
    return 96 <= code <= 102 or 160 <= code <= 175


@dataclass
class Entity:
    line: int
    house: int
    type: int
    structure: bool
    x: int
    y: int
    health: int = 256
    facing: int = 0
    mode: int = 3


@dataclass
class Scenario:
    path: object
    line: int = 0
    house: int = -1
    mission: int = -1
    size: int = 0
    credits: int = 0
    quota: int = 0
    texts: dict = field(default_factory=dict)
    text_lines: dict = field(default_factory=dict)
    rows: list = field(default_factory=list)
    map_line: int = 0
    units: list = field(default_factory=list)
    structures: list = field(default_factory=list)
    reinforcements: list = field(default_factory=list)
    records: dict = field(default_factory=dict)
    teams: list = field(default_factory=list)
    stock: dict = field(default_factory=dict)
    stock_line: int = 0
    # Derived by encode_map: terrain code and spice per cell, bloom cells.
    terrain: list = field(default_factory=list)
    spice: list = field(default_factory=list)
    blooms: list = field(default_factory=list)

    def entities(self):
        return self.structures + self.units

    def fail(self, line, message):
        raise SourceError(self.path, line, message)


_NUMBER = r"-?\d+"


def _options(scenario, number, words, allowed):
    """key=value or 'key value' pairs after a statement's fixed part."""
    values = {}
    i = 0
    while i < len(words):
        word = words[i]
        if "=" in word:
            key, value = word.split("=", 1)
            i += 1
        else:
            key = word
            if key in allowed and allowed[key] is bool:
                values[key] = True
                i += 1
                continue
            if i + 1 >= len(words):
                scenario.fail(number, f"{key!r} needs a value")
            value = words[i + 1]
            i += 2
        if key not in allowed:
            scenario.fail(number, f"unknown option {key!r}; expected one of {', '.join(allowed)}")
        if key in values:
            scenario.fail(number, f"{key} given twice")
        kind = allowed[key]
        if kind is int:
            if not re.fullmatch(_NUMBER, value):
                scenario.fail(number, f"{key} must be a whole number, not {value!r}")
            values[key] = int(value)
        else:
            values[key] = value
    return values


def _cell(scenario, number, text):
    match = re.fullmatch(r"(\d+),(\d+)", text)
    if not match:
        scenario.fail(number, f"a cell is written x,y, not {text!r}")
    return int(match.group(1)), int(match.group(2))


def _house(scenario, number, text):
    house = house_index(text) if text is not None else None
    if house is None:
        scenario.fail(number, f"unknown house {text!r}; houses are {', '.join(HOUSES)}")
    return house


def _parse_entity(scenario, number, words, structure):
    if len(words) < 3 or "at" not in words:
        scenario.fail(number, f"write: {'structure' if structure else 'unit'} house=H type=T at X,Y ...")
    at = words.index("at")
    if at + 1 >= len(words):
        scenario.fail(number, "'at' needs a cell")
    head = _options(scenario, number, words[:at], {"house": str, "type": str})
    if "house" not in head or "type" not in head:
        scenario.fail(number, "house= and type= are needed")
    house = _house(scenario, number, head["house"])
    if structure:
        kind = structure_type(head["type"])
        if kind is None:
            scenario.fail(number, f"unknown structure type {head['type']!r}")
        tail = _options(scenario, number, words[at + 2:], {"health": int})
    else:
        kind = unit_type(head["type"])
        if kind is None:
            scenario.fail(number, f"unknown unit type {head['type']!r}")
        tail = _options(scenario, number, words[at + 2:], {"facing": int, "mode": str, "health": int})
    x, y = _cell(scenario, number, words[at + 1])
    entity = Entity(number, house, kind, structure, x, y)
    if "health" in tail:
        entity.health = tail["health"]
    if "facing" in tail:
        entity.facing = tail["facing"]
    if "mode" in tail:
        if tail["mode"] not in MODES:
            scenario.fail(number, f"unknown mode {tail['mode']!r}; modes are {', '.join(MODES)}")
        entity.mode = MODES[tail["mode"]]
    return entity


def read(path):
    try:
        raw = path.read_text(encoding="utf-8").splitlines()
    except FileNotFoundError:
        raise SourceError(path, 0, "missing") from None
    except UnicodeDecodeError as error:
        raise SourceError(path, 0, f"not UTF-8 ({error.reason})") from None
    scenario = Scenario(path)
    in_map = False
    for number, text in enumerate(raw, 1):
        if in_map:
            row = text.rstrip()
            if row == "end":
                in_map = False
            else:
                scenario.rows.append((number, row))
            continue
        for name in TEXTS:
            if text.startswith(name + ":"):
                if name in scenario.texts:
                    scenario.fail(number, f"the {name} is given twice")
                scenario.texts[name] = text[len(name) + 1:].strip()
                scenario.text_lines[name] = number
                break
        else:
            line = re.sub(r"(^|\s)#.*$", "", text).strip()
            if not line:
                continue
            words = line.split()
            keyword, rest = words[0], words[1:]
            if keyword == "scenario":
                if scenario.line:
                    scenario.fail(number, "a second scenario header")
                values = _options(scenario, number, rest, {"house": str, "mission": int, "size": int,
                                                           "credits": int, "quota": int})
                for key in ("house", "mission", "size", "credits", "quota"):
                    if key not in values:
                        scenario.fail(number, f"the header needs {key}=")
                scenario.line = number
                scenario.house = _house(scenario, number, values["house"])
                scenario.mission, scenario.size = values["mission"], values["size"]
                scenario.credits, scenario.quota = values["credits"], values["quota"]
            elif keyword == "map":
                if scenario.map_line:
                    scenario.fail(number, "a second map")
                scenario.map_line = number
                in_map = True
            elif keyword == "unit":
                scenario.units.append(_parse_entity(scenario, number, rest, False))
            elif keyword == "structure":
                scenario.structures.append(_parse_entity(scenario, number, rest, True))
            elif keyword == "walls":
                _parse_walls(scenario, number, rest)
            elif keyword == "record":
                values = _options(scenario, number, rest, {"house": str, "credits": int, "limit": int})
                house = _house(scenario, number, values.get("house"))
                if house not in RECORD_HOUSES:
                    scenario.fail(number, "only Morvathen, Calverin, Ilvex and Emperor have house records")
                if house in scenario.records:
                    scenario.fail(number, f"a second record for {HOUSES[house]}")
                scenario.records[house] = (number, values.get("credits", 0), values.get("limit", 0))
            elif keyword == "team":
                values = _options(scenario, number, rest, {"house": str, "kind": str, "class": str,
                                                           "min": int, "max": int})
                house = _house(scenario, number, values.get("house"))
                if values.get("kind") not in TEAM_KINDS:
                    scenario.fail(number, f"kind= is one of {', '.join(TEAM_KINDS)}")
                if values.get("class") not in TEAM_CLASSES:
                    scenario.fail(number, f"class= is one of {', '.join(TEAM_CLASSES)}")
                if "min" not in values or "max" not in values:
                    scenario.fail(number, "min= and max= are needed")
                scenario.teams.append((number, house, TEAM_KINDS[values["kind"]],
                                       TEAM_CLASSES[values["class"]], values["min"], values["max"]))
            elif keyword == "reinforcement":
                values = _options(scenario, number, rest, {"house": str, "type": str, "after": int,
                                                           "repeating": bool})
                house = _house(scenario, number, values.get("house"))
                kind = unit_type(values.get("type", ""))
                if kind is None:
                    scenario.fail(number, f"unknown unit type {values.get('type')!r}")
                if "after" not in values:
                    scenario.fail(number, "after= is needed")
                scenario.reinforcements.append((number, house, kind, values["after"],
                                                bool(values.get("repeating"))))
            elif keyword == "starport":
                if scenario.stock_line:
                    scenario.fail(number, "a second starport line")
                scenario.stock_line = number
                for word in rest:
                    name, sep, count = word.partition("=")
                    kind = unit_type(name)
                    if not sep or kind is None or not re.fullmatch(r"\d+", count):
                        scenario.fail(number, f"{word!r}: write UnitType=count")
                    if kind in scenario.stock:
                        scenario.fail(number, f"{name} listed twice")
                    scenario.stock[kind] = int(count)
            else:
                scenario.fail(number, f"unknown statement {keyword!r}")
    if in_map:
        scenario.fail(scenario.map_line, "the map has no 'end'")
    if not scenario.line:
        scenario.fail(0, "no 'scenario' header")
    return scenario


def _parse_walls(scenario, number, words):
    if "from" not in words or "to" not in words:
        scenario.fail(number, "write: walls house=H from X,Y to X,Y")
    start = words.index("from")
    end = words.index("to")
    head = _options(scenario, number, words[:start], {"house": str})
    house = _house(scenario, number, head.get("house"))
    x0, y0 = _cell(scenario, number, words[start + 1])
    x1, y1 = _cell(scenario, number, words[end + 1])
    tail = _options(scenario, number, words[end + 2:], {"health": int})
    if x0 != x1 and y0 != y1:
        scenario.fail(number, "a wall runs straight along a row or a column")
    steps = max(abs(x1 - x0), abs(y1 - y0))
    dx = (x1 > x0) - (x1 < x0)
    dy = (y1 > y0) - (y1 < y0)
    for i in range(steps + 1):
        scenario.structures.append(Entity(number, house, 14, True, x0 + i * dx, y0 + i * dy,
                                          tail.get("health", 256)))


# --- the map -----------------------------------------------------------------

def encode_map(scenario):
    """Terrain code and spice of every cell, with the spice edge masks the
    terrain codes carry. A spice cell's mask has 8 for spice to the west, 4
    south, 2 east and 1 north; thick cells count only thick neighbours."""
    n = scenario.size
    rows = scenario.rows
    if len(rows) != n:
        scenario.fail(scenario.map_line, f"the map has {len(rows)} rows; a map of size {n} needs {n}")
    kinds = []
    for y, (number, row) in enumerate(rows):
        if len(row) != n:
            scenario.fail(number, f"map row {y} has {len(row)} cells; it needs {n}")
        for x, char in enumerate(row):
            if char not in LEGEND:
                scenario.fail(number, f"map row {y}, column {x}: {char!r} is not in the legend "
                                      f"({''.join(LEGEND)})")
        kinds.append([LEGEND[c] for c in row])

    def kind_at(x, y):
        return kinds[y][x] if 0 <= x < n and 0 <= y < n else None

    terrain = [0] * (n * n)
    spice = [0] * (n * n)
    blooms = []
    for y in range(n):
        number = rows[y][0]
        for x in range(n):
            kind = kinds[y][x]
            index = y * n + x
            if kind in ("thin", "thick"):
                wanted = ("thick",) if kind == "thick" else ("thin", "thick")
                mask = 0
                for bit, (dx, dy) in ((8, (-1, 0)), (4, (0, 1)), (2, (1, 0)), (1, (0, -1))):
                    if kind_at(x + dx, y + dy) in wanted:
                        mask |= bit
                if mask == 0:
                    if kind == "thin":
                        scenario.fail(number, f"map row {y}, column {x}: a thin spice cell needs spice "
                                              f"beside it (north, east, south or west)")
                    scenario.fail(number, f"map row {y}, column {x}: a thick spice cell needs thick "
                                          f"spice beside it (north, east, south or west)")
                terrain[index] = (THICK if kind == "thick" else THIN) + mask
                spice[index] = 16 if kind == "thick" else 9
            else:
                terrain[index] = terrain_code(kind, x, y)
                if kind == "bloom":
                    blooms.append((x, y))
    scenario.terrain, scenario.spice, scenario.blooms = terrain, spice, blooms


def terrain_hex(scenario):
    return "".join(f"{code:02X}" for code in scenario.terrain)


# --- checks ------------------------------------------------------------------

def footprint(stats, entity):
    if not entity.structure:
        return [(entity.x, entity.y)]
    s = stats[27 + entity.type]
    return [(entity.x + dx, entity.y + dy) for dy in range(s.height) for dx in range(s.width)]


def start_hp(stats, entity):
    maximum = stats[27 * entity.structure + entity.type].maxHp
    return max(1, entity.health * maximum // 256)


def check(scenario, stats):
    """Every rule the scenario must keep to load and to play as designed."""
    s = scenario
    if s.house not in range(PLAYABLE):
        s.fail(s.line, "the player's house is Morvathen, Calverin or Ilvex")
    if s.mission not in range(1, 10):
        s.fail(s.line, "missions run 1..9")
    if s.size not in (32, 64):
        s.fail(s.line, "a map is 32 or 64 cells wide")
    for key in ("credits", "quota"):
        if not 0 <= getattr(s, key) <= 65535:
            s.fail(s.line, f"{key} must lie in 0..65535")
    if s.mission == 1 and s.quota == 0:
        s.fail(s.line, "mission 1 is won only by its credit quota, so it needs one")
    if s.quota and s.credits >= s.quota:
        s.fail(s.line, "the quota would be met before the first tick")
    for name in TEXTS:
        if name not in s.texts:
            s.fail(0, f"no {name} text")
        problem = text_problem(s.texts[name])
        if problem:
            s.fail(s.text_lines[name], f"{name}: {problem}")

    encode_map(s)
    n = s.size
    occupied = {}
    worms = 0
    for entity in s.structures + s.units:
        where = f"{'structure' if entity.structure else 'unit'} at {entity.x},{entity.y}"
        if not 0 <= entity.house < len(HOUSES):
            s.fail(entity.line, "unknown house")
        if entity.structure:
            if entity.type == 6:
                s.fail(entity.line, "the scaffold is construction art, never a structure")
        elif not (entity.type <= 17 or entity.type == SANDWORM):
            s.fail(entity.line, f"{UNIT_TYPES[entity.type]} is never an entity")
        if not 1 <= entity.health <= 256:
            s.fail(entity.line, "health runs 1..256 (256ths of full health)")
        if not 0 <= entity.facing <= 255:
            s.fail(entity.line, "facing runs 0..255")
        cells = footprint(stats, entity)
        for x, y in cells:
            if not (0 <= x < n and 0 <= y < n):
                s.fail(entity.line, f"{where} reaches outside the map")
        codes = [s.terrain[y * n + x] for x, y in cells]
        if entity.structure:
            if not all(is_rock(c) for c in codes):
                s.fail(entity.line, f"{where}: {STRUCTURE_TYPES[entity.type]} must stand on rock")
            if (entity.x, entity.y) in s.blooms:
                s.fail(entity.line, f"{where} stands on a spice bloom")
            slab = entity.type == 0
            for cell in cells:
                other = occupied.get((cell, slab))
                if other:
                    s.fail(entity.line, f"{where} overlaps the structure of line {other}")
                occupied[(cell, slab)] = entity.line
        else:
            cell = cells[0]
            other = occupied.get((cell, False)) or occupied.get((cell, "unit"))
            if other:
                s.fail(entity.line, f"{where} stands on the entity of line {other}")
            occupied[(cell, "unit")] = entity.line
            code = codes[0]
            if entity.type == SANDWORM:
                worms += 1
                if worms > MAX_WORMS:
                    s.fail(entity.line, f"at most {MAX_WORMS} sandworms load")
                if is_rock(code) or is_boulder(code):
                    s.fail(entity.line, f"{where}: a sandworm lives in the sand")
            elif entity.type > 6 and is_boulder(code):
                s.fail(entity.line, f"{where}: vehicles cannot stand among boulders")
            if cell in s.blooms:
                s.fail(entity.line, f"{where} stands on a spice bloom")
            if entity.mode not in MODES.values():
                s.fail(entity.line, "unknown mode")
    for x, y in s.blooms:
        if s.terrain[y * n + x] != SAND:
            s.fail(s.map_line, f"the bloom at {x},{y} must lie in sand")

    player = s.house
    yards = [e for e in s.structures if e.house == player and e.type == YARD]
    if not yards:
        s.fail(s.line, "the player needs a construction yard")
    if s.mission == 2 and start_hp(stats, yards[0]) < 2:
        s.fail(yards[0].line, "in mission 2 the player's yard must hold at least 2 hit points")
    enemies = {e.house for e in s.structures if e.house != player and e.type in COUNTED}
    if s.mission >= 2 and not enemies:
        s.fail(s.line, "from mission 2 on the enemy needs a structure that counts, or the first tick wins")
    if not any(e.house == player and e.type in COUNTED for e in s.structures):
        s.fail(s.line, "the player needs a structure that counts")
    produced, consumed = buildtree.power_balance(stats, [e.type for e in s.structures if e.house == player])
    if produced < consumed:
        s.fail(s.line, f"the player's base starts short of power ({produced} made, {consumed} used)")

    for house in range(len(HOUSES)):
        if house == player:
            continue
        own = [e for e in s.structures if e.house == house]
        builds = [e for e in own if e.type in PRODUCERS or e.type in (YARD, REFINERY)]
        if builds and house not in RECORD_HOUSES:
            s.fail(builds[0].line, f"{HOUSES[house]} never builds, so it holds no yard, refinery, "
                                   f"factory or barracks")
        if any(e.type in PRODUCERS for e in own):
            line, credits, limit = s.records.get(house, (0, 0, 0))
            if credits <= 0 or limit <= 0:
                s.fail(line or builds[0].line, f"{HOUSES[house]} produces, so its record needs credits "
                                               f"and a unit limit")
            # The limit counts the house's units, the harvesters its
            # refineries are given and its reinforcements still to come.
            fielded = (sum(1 for u in s.units if u.house == house and 2 <= u.type <= 17)
                       + sum(1 for e in own if e.type == REFINERY)
                       + sum(1 for r in s.reinforcements if r[1] == house))
            if fielded >= limit:
                s.fail(line, f"{HOUSES[house]} fields {fielded} units at the start, so a unit limit of {limit} "
                             f"leaves its factories idle")
    for house, (line, credits, limit) in s.records.items():
        if not 0 <= credits <= 65535 or not 0 <= limit <= 256:
            s.fail(line, "credits run 0..65535 and the unit limit 0..256")

    if len(s.reinforcements) > 256:
        s.fail(s.reinforcements[256][0], "at most 256 reinforcements")
    for line, house, kind, after, repeating in s.reinforcements:
        if not 2 <= kind <= 17:
            s.fail(line, "reinforcements are ground units")
        if not 1 <= after <= 100:
            s.fail(line, "after= counts 1..100 periods")
        if house == player and repeating:
            s.fail(line, "the player's reinforcements do not repeat")
    if len(s.teams) > 255:
        s.fail(s.teams[255][0], "at most 255 teams")
    for line, house, kind, unit_class, low, high in s.teams:
        if not 1 <= low <= high <= 100:
            s.fail(line, "a team needs 1 <= min <= max <= 100")
        if house == player or house not in RECORD_HOUSES:
            s.fail(line, "teams are for the computer houses that build")
    for kind, count in s.stock.items():
        if not 0 <= count <= 10:
            s.fail(s.stock_line, "the starport holds 0..10 of a type")
        if not 2 <= kind <= 17:
            s.fail(s.stock_line, f"the starport sells ground vehicles and troops, not {UNIT_TYPES[kind]}")
    census = sum(1 for e in s.units if 2 <= e.type <= 17)
    if census > 70:
        s.fail(s.line, f"{census} ground units leave no room to build (the game stops at 77)")
    if sum(1 for e in s.structures if e.type not in (0, 1, 14)) > 60:
        s.fail(s.line, "too many structures: the game allows 70 in all")


def stock_line(scenario):
    """The 27 starport numbers: the listed types, else nothing for sale."""
    if not scenario.stock_line and scenario.mission >= 6:
        # What the game offers when a late mission names no stock.
        return [1 if t in (7, 9, 10, 13, 15, 16, 17) else -1 for t in range(27)]
    return [scenario.stock.get(t, -1) for t in range(27)]


def encode(scenario):
    """The scenario file the game reads (all sections written)."""
    s = scenario
    out = ["ZERL1", f"{s.house} {s.mission} {s.size} {s.credits} {s.quota}"]
    out += [s.texts[name] for name in TEXTS]
    out.append(terrain_hex(s))
    out.append(str(len(s.units)))
    out += [f"{e.house} {e.type} {e.health} {e.x} {e.y} {e.facing} {e.mode}" for e in s.units]
    out.append(str(len(s.structures)))
    out += [f"{e.house} {e.type} {e.health} {e.x} {e.y}" for e in s.structures]
    out.append(str(len(s.reinforcements)))
    for order, (_, house, kind, after, repeating) in enumerate(s.reinforcements, 1):
        out.append(f"{order} {house} {kind} {order} {after} {int(repeating)}")
    for house in RECORD_HOUSES:
        _, credits, limit = s.records.get(house, (0, 0, 0))
        out.append(f"{credits} {limit}")
    out.append(str(len(s.teams)))
    for order, (_, house, kind, unit_class, low, high) in enumerate(s.teams, 1):
        out.append(f"{order} {house} {kind} {unit_class} {low} {high}")
    out.append(" ".join(str(v) for v in stock_line(s)))
    out.append(str(len(s.blooms)))
    if s.blooms:
        out.append(" ".join(str(y * 64 + x) for x, y in s.blooms))
    return "\n".join(out) + "\n"
