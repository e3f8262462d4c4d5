"""Builds the play folder: the campaign tables (stats.txt, codes.txt,
intro.txt, credits.txt) and the 27 scenario files, from the readable sources
in content/play/. Besides each source's own rules it checks what the
campaign and its test runs expect of the content as a whole: the build
orders of certain missions, the cells some missions must keep free, the
fixed codes and the delivery table kept in the game's code."""

from collections import deque

from . import buildtree, deliveries, playbook, scenariobook
from .errors import SourceError
from .playbook import ITEM_NAMES, UPGRADE

FOLDER = "play"
SOURCES = ["play/**/*"]
VERSION = playbook.module_digest("playbook.py", "scenariobook.py", "buildtree.py", "deliveries.py")

HOUSE_FOLDERS = ["morvathen", "calverin", "ilvex"]

# Shot kinds the weapons of these unit types must fire.
SHOT_OF_TYPE = {2: 23, 4: 23, 13: 23, 14: 23, 15: 23, 1: 22, 9: 23, 10: 23, 11: 23, 12: 24, 7: 19, 8: 21}
# Footprints (width, height) the placement rules and pictures assume.
FOOTPRINTS = {27: (1, 1), 28: (2, 2), 35: (2, 2), 36: (2, 2), 38: (3, 3), 39: (3, 2), 41: (1, 1),
              42: (1, 1), 43: (1, 1)}
# Items built while a capture waits at most 600 ticks (12.5 ticks a step);
# 40 steps take 500, which leaves room for a yard that has taken a hit.
QUICK_BUILDS = [36, 39, 45]
QUICK_BUILD_STEPS = 40
# The last mission of house 0: the buildings bought in this order and where
# they are placed, and the purchases the starting credits must cover.
FINAL_BUILDS = [(9, (11, 28)), (18, (12, 26)), (12, (8, 29)), (3, (7, 27)), (7, (9, 31)), (5, (7, 31))]
FINAL_FRONT = (24, 48, 15, 50)
FINAL_STOCK = {7, 9, 10, 13, 15, 16, 17}
# The game's own price of a barracks upgrade (the upgrade item is built in).
UPGRADE_COST = 200
# Credits test runs set in a mission, by (house, mission): the credits code
# in house 2's last mission, staged purchases in house 0's fourth and last.
STAGED_CREDITS = {(0, 4): 5000, (0, 9): 5000, (2, 9): 25000}


def build(content, out, jobs):
    play = content / "play"
    stats = playbook.read_stats(play / "stats.txt")
    check_stats(play / "stats.txt", stats)
    codes = playbook.read_codes(play / "codes.txt")
    intro = playbook.read_intro(play / "intro.txt")
    credit_lines = playbook.read_credits(play / "credits.txt")
    scenarios = read_scenarios(content, stats)
    check_campaign(play, stats, scenarios, playbook.code_mission(codes.index(playbook.ORACLE)))
    rows = deliveries.read(play / "built_in_tables.md")
    deliveries.check(play / "built_in_tables.md", rows, scenarios.values())

    (out / "stats.txt").write_text("".join(s.record() + "\n" for s in stats), encoding="utf-8")
    (out / "codes.txt").write_text("".join(c + "\n" for c in codes), encoding="ascii")
    (out / "intro.txt").write_text("".join(line + "\n" for line in intro), encoding="utf-8")
    (out / "credits.txt").write_text("".join(line + "\n" for line in credit_lines), encoding="utf-8")
    for (house, mission), scenario in scenarios.items():
        (out / scenariobook.file_name(house, mission)).write_text(scenariobook.encode(scenario), encoding="utf-8")


def read_scenarios(content, stats):
    scenarios = {}
    for house, folder in enumerate(HOUSE_FOLDERS):
        for mission in range(1, 10):
            path = content / "play" / folder / f"mission{mission}.txt"
            scenario = scenariobook.read(path)
            if (scenario.house, scenario.mission) != (house, mission):
                raise SourceError(path, scenario.line, f"this file holds {playbook.HOUSES[house]} mission {mission}")
            scenariobook.check(scenario, stats)
            scenarios[(house, mission)] = scenario
    return scenarios


# --- the stats table as a whole ---------------------------------------------

def check_stats(path, stats):
    def fail(item, message):
        raise SourceError(path, stats[item].line, f"{ITEM_NAMES[item]}: {message}")

    for item, kind in SHOT_OF_TYPE.items():
        if stats[item].shotKind != kind:
            fail(item, f"fires shot kind {kind}")
    for item, (w, h) in FOOTPRINTS.items():
        if (stats[item].width, stats[item].height) != (w, h):
            fail(item, f"its footprint is {w}x{h}")
    if stats[40].width < 2 or stats[40].height < 2:
        fail(40, "the repair facility is at least 2x2")
    if stats[9].maxHp <= 198:
        fail(9, "a tank at 99 hit points must count as below half health")
    for item in (27, 28):
        if stats[item].sight > 1:
            fail(item, "a slab sees at most one cell, so it does not explore a building site")
    for item in QUICK_BUILDS:
        if stats[item].buildTime > QUICK_BUILD_STEPS:
            fail(item, f"must build within 600 ticks, even at a damaged yard: buildTime at most "
                       f"{QUICK_BUILD_STEPS}")
    if stats[39].maxHp < 450:
        fail(39, "refineries are staged at 450 hit points, so the maximum is at least that")
    for s in stats:
        if not s.name.isupper() or not any("А" <= c <= "Я" or c == "Ё" for c in s.name):
            fail(s.item, "names are Russian capitals")
        if len(s.name) > 16:
            fail(s.item, "names stay short (16 letters at most) to fit the panels")
    for item in range(27):
        if item in SHOT_OF_TYPE and stats[item].damage <= 0 and item != 8:
            fail(item, "an armed unit needs damage")
    # The combat staging: a launcher 4 cells and a heavy tank 5 cells from a
    # power plant of 180 hit points, which must fall by step 85.
    if stats[7].range < 4 or stats[10].range < 5 or stats[9].range < 3:
        fail(7, "the launcher reaches 4 cells, the heavy tank 5 and the tank 3")
    if fixture_damage(stats) < 180:
        fail(10, f"a launcher and a heavy tank deal only {fixture_damage(stats)} by step 85, even "
                 f"with one missile astray; 180 are needed")


def _volley_ticks(first, reload_stat, quick, until):
    ticks = []
    t = first
    while t <= until:
        ticks.append(t)
        if quick:
            ticks.append(t + 6)
        t += (6 if quick else 0) + 2 * reload_stat + 1
    return [t for t in ticks if t <= until]


def fixture_damage(stats):
    """Damage landed on the staged power plant by step 85, leaving out the
    first missile (a missile strays now and then) and allowing 10 ticks of
    flight for every shot."""
    missiles = _volley_ticks(7, stats[7].reload, True, 75)[1:]
    shells = _volley_ticks(11, stats[10].reload, True, 75)
    return len(missiles) * stats[7].damage + len(shells) * stats[10].damage


# --- the campaign as a whole --------------------------------------------------

def _owned(scenario):
    return {e.type for e in scenario.structures if e.house == scenario.house}


def _fail_at(scenario, line, message):
    raise SourceError(scenario.path, line, message)


def _placeable(stats, scenario, kind, cell, structures):
    """The placement rule: a footprint of free rock next to the player's base."""
    n = scenario.size
    s = stats[27 + kind]
    cells = [(cell[0] + dx, cell[1] + dy) for dy in range(s.height) for dx in range(s.width)]
    taken = set()
    for e in structures:
        if not (e.type == 0 and e.house == scenario.house):
            taken.update(scenariobook.footprint(stats, e))
    taken.update((e.x, e.y) for e in scenario.units)
    for x, y in cells:
        if not (0 <= x < n and 0 <= y < n) or not scenariobook.is_rock(scenario.terrain[y * n + x]):
            return False
        if (x, y) in taken:
            return False
    for e in structures:
        if e.house != scenario.house:
            continue
        for fx, fy in scenariobook.footprint(stats, e):
            if any(max(abs(fx - x), abs(fy - y)) <= 1 for x, y in cells):
                return True
    return False


def explored_at_load(stats, scenario):
    """The cells the player's entities see when the mission starts."""
    explored = set()
    n = scenario.size
    for e in scenario.entities():
        if e.house != scenario.house:
            continue
        item = 27 * e.structure + e.type
        r = max(stats[item].sight, 1)
        if e.structure:
            w, h = stats[item].width, stats[item].height
            cx, cy = e.x + w // 2, e.y + h // 2
            for dy in range(-r, r + 1):
                for dx in range(-r, r + 1):
                    a, b = 2 * abs(dx), 2 * abs(dy)
                    if max(a, b) + min(a, b) // 2 <= 2 * r:
                        explored.add((cx + dx, cy + dy))
        else:
            for dy in range(-r, r + 1):
                for dx in range(-r, r + 1):
                    if r * (r + 1) >= dx * dx + dy * dy:
                        explored.add((e.x + dx, e.y + dy))
    return {(x, y) for x, y in explored if 0 <= x < n and 0 <= y < n}


def _reachable(stats, scenario):
    """Cells a vehicle can reach from the player's construction yard, with
    every structure in the way."""
    n = scenario.size
    blocked = set()
    for e in scenario.structures:
        blocked.update(scenariobook.footprint(stats, e))
    yard = next(e for e in scenario.structures if e.house == scenario.house and e.type == playbook.YARD)
    start = [(x, y) for x, y in _ring(stats, yard) if _open(scenario, x, y, blocked)]
    seen = set(start)
    queue = deque(start)
    while queue:
        x, y = queue.popleft()
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                c = (x + dx, y + dy)
                if c not in seen and _open(scenario, c[0], c[1], blocked):
                    seen.add(c)
                    queue.append(c)
    return seen


def _ring(stats, entity):
    cells = scenariobook.footprint(stats, entity)
    xs = [c[0] for c in cells]
    ys = [c[1] for c in cells]
    return [(x, y) for x in range(min(xs) - 1, max(xs) + 2) for y in range(min(ys) - 1, max(ys) + 2)
            if (x, y) not in cells]


def _open(scenario, x, y, blocked):
    n = scenario.size
    return 0 <= x < n and 0 <= y < n and (x, y) not in blocked and not scenariobook.is_boulder(
        scenario.terrain[y * n + x])


def check_campaign(play, stats, scenarios, oracle):
    stats_path = play / "stats.txt"

    def stats_fail(item, message):
        raise SourceError(stats_path, stats[item].line, f"{ITEM_NAMES[item]}: {message}")

    for (house, mission), s in scenarios.items():
        if mission >= 2:
            reach = _reachable(stats, s)
            for e in s.structures:
                if e.house != house and e.type in playbook.COUNTED and not any(
                        c in reach for c in _ring(stats, e)):
                    _fail_at(s, e.line, "no vehicle can reach this structure from the player's base")
        for enemy in {e.house for e in s.structures if e.house != house and e.type in playbook.PRODUCERS}:
            woken = any(u.house == enemy and u.mode == playbook.MODES["Hunt"] for u in s.units) or any(
                r[1] == enemy for r in s.reinforcements)
            if not woken:
                _fail_at(s, s.line, f"{playbook.HOUSES[enemy]} builds but nothing of it goes looking for "
                                    f"the player: give it a hunter or a reinforcement")

    must_be_wide = {(0, 3), (0, 6), (0, 9), (1, 6), oracle}
    for key in must_be_wide:
        if scenarios[key].size != 64:
            _fail_at(scenarios[key], scenarios[key].line, "this mission needs the 64-cell map")

    # House 1, mission 1: a power plant and a refinery on free rock beside
    # the yard, paid from the starting credits, and a yard at full strength
    # so that each is ready within 600 ticks.
    first = scenarios[(1, 1)]
    if first.credits < stats[36].cost + stats[39].cost:
        _fail_at(first, first.line, "the starting credits must pay for a power plant and a refinery")
    _check_quick_yard(first)
    if any(e.type in (0, 1) for e in first.structures):
        _fail_at(first, first.line, "no slabs: the refinery must start damaged so that it can be repaired")
    _check_first_base(stats, first)
    if 36 not in buildtree.yard_options(stats, 1, 1, _owned(first)):
        stats_fail(36, "house 1 builds a power plant in mission 1")
    if 39 not in buildtree.yard_options(stats, 1, 1, _owned(first) | {9}):
        stats_fail(39, "house 1 builds a refinery in mission 1 once it has a power plant")

    # The code that starts a mission with a broad build menu. Its test run
    # buys a power plant, a refinery and a radar and places each where none
    # stood: one already standing would leave the yard holding the bought one.
    s = scenarios[oracle]
    if oracle[1] < 5:
        _fail_at(s, s.line, f"{playbook.ORACLE} opens a mission where a plain factory builds tanks (5 or later)")
    _check_quick_yard(s)
    owned = _owned(s)
    for kind in (playbook.POWER_PLANT, playbook.REFINERY, playbook.RADAR):
        if kind in owned:
            line = next(e.line for e in s.structures if e.house == s.house and e.type == kind)
            _fail_at(s, line, f"the {playbook.ORACLE} mission starts without a player "
                              f"{playbook.STRUCTURE_TYPES[kind]}: its test run builds the first one")
    if s.credits < sum(stats[i].cost for i in (36, 39, 45)):
        _fail_at(s, s.line, "the credits must pay for a power plant, a refinery and a radar")
    for item, kind in ((36, 9), (39, 12), (45, 18)):
        if item not in buildtree.yard_options(stats, oracle[0], oracle[1], owned):
            stats_fail(item, f"must be on the yard's menu in the {playbook.ORACLE} mission")
        owned |= {kind}
    menu = buildtree.yard_options(stats, oracle[0], oracle[1], owned)
    if len(menu) < 9 or 30 not in menu or 38 not in menu:
        stats_fail(38, f"the {playbook.ORACLE} yard needs 9 options with the factory and the starport")
    if 9 not in buildtree.producer_options(stats, 3, oracle[0], oracle[1], owned | {3}):
        stats_fail(9, f"a plain factory in the {playbook.ORACLE} mission builds tanks")

    _check_final(stats, scenarios[(0, 9)], stats_fail)
    _check_fog_site(stats, scenarios[(0, 3)])
    _check_fixture_field(scenarios[(1, 6)])

    # House 0, mission 4: a factory with a radar is upgraded and then builds
    # harvesters.
    owned = {8, 9, 18, 3, 12}
    options = buildtree.producer_options(stats, 3, 0, 4, owned)
    if UPGRADE not in options:
        stats_fail(16, "a house-0 factory in mission 4 offers its upgrade")
    if 16 not in buildtree.producer_options(stats, 4, 0, 4, owned | {4}, True):
        stats_fail(16, "the upgraded factory of mission 4 builds harvesters")
    if 45 not in buildtree.yard_options(stats, 1, 4, {8, 9}):
        stats_fail(45, "house 1 builds a radar in mission 4 with a yard and a power plant")

    # Test runs that hand the player credits in these missions must not win
    # them by the quota on the next tick.
    for key, credits in STAGED_CREDITS.items():
        staged = scenarios[key]
        if 0 < staged.quota <= credits:
            _fail_at(staged, staged.line, f"test runs give the player {credits} credits here, so the quota is 0 "
                                          f"or above {credits}")


def _check_quick_yard(scenario):
    yard = next(e for e in scenario.structures if e.house == scenario.house and e.type == playbook.YARD)
    if yard.health != 256:
        _fail_at(scenario, yard.line, "this yard starts at full health: a damaged yard builds slower")


def _check_first_base(stats, s):
    """Both buildings fit on free rock beside the base, on screen around the
    yard at 72 pixels a cell."""
    yard = next(e for e in s.structures if e.house == s.house and e.type == playbook.YARD)
    cx, cy = yard.x + 1, yard.y + 1
    structures = list(s.structures)
    for kind in (9, 12):
        spots = [(x, y) for y in range(s.size) for x in range(s.size)
                 if -8.8 <= x + 0.5 - cx <= 8.8 and -4.4 <= y + 0.5 - cy <= 4.5
                 and _placeable(stats, s, kind, (x, y), structures)]
        if not spots:
            _fail_at(s, yard.line, f"no free rock for the {ITEM_NAMES[27 + kind]} beside the yard on screen")
        x, y = spots[-1]
        structures.append(scenariobook.Entity(0, s.house, kind, True, x, y))


def _check_final(stats, s, stats_fail):
    n = s.size
    if s.quota != 0:
        _fail_at(s, s.line, "the last mission of house 0 is won by assault alone (quota 0)")
    _check_quick_yard(s)

    def unit_at(cell):
        return next((u for u in s.units if (u.x, u.y) == cell), None)

    tank, dev = unit_at((11, 30)), unit_at((17, 29))
    if not tank or tank.house != 0 or tank.type != 10 or tank.mode != playbook.MODES["Guard"]:
        _fail_at(s, s.line, "a house-0 heavy tank on guard stands at 11,30")
    if not dev or dev.house != 0 or dev.type != 11:
        _fail_at(s, s.line, "a house-0 devastator stands at 17,29")
    taken = {c for e in s.structures for c in scenariobook.footprint(stats, e)}
    taken |= {(u.x, u.y) for u in s.units if u is not dev}
    for x, y in [(17, 29), (18, 29), (17, 30), (18, 30)]:
        if not scenariobook.is_rock(s.terrain[y * n + x]) or (x, y) in taken:
            _fail_at(s, dev.line, "the mobile base deployed at 17,29 needs free rock for a 2x2 yard")
    if 11 in _owned(s):
        _fail_at(s, s.line, "the player owns no starport at the start")
    structures = list(s.structures)
    owned = _owned(s)
    for kind, cell in FINAL_BUILDS:
        if 27 + kind not in buildtree.yard_options(stats, 0, 9, owned):
            stats_fail(27 + kind, "must be on the yard's menu in house 0's last mission, in its turn")
        if not _placeable(stats, s, kind, cell, structures):
            _fail_at(s, s.line, f"the {ITEM_NAMES[27 + kind]} must fit at {cell[0]},{cell[1]} in its turn")
        structures.append(scenariobook.Entity(0, 0, kind, True, cell[0], cell[1]))
        owned.add(kind)
        if kind == 18:
            produced, consumed = buildtree.power_balance(stats, [e.type for e in structures if e.house == 0])
            if produced < consumed:
                stats_fail(45, "with a power plant and a radar the base has power to spare")
        if kind == 12 and 38 not in buildtree.yard_options(stats, 0, 9, owned):
            stats_fail(38, "the starport is offered once a radar and a refinery stand")
        if kind == 3:
            owned.add(4)
            if 40 not in buildtree.yard_options(stats, 0, 9, owned):
                stats_fail(40, "the repair facility is offered once a factory stands")
            if len(buildtree.yard_options(stats, 0, 9, owned)) < 4:
                stats_fail(35, "the yard offers at least 4 items")
        if kind == 7:
            options = buildtree.producer_options(stats, 7, 0, 9, owned)
            if len(options) < 2 or options[1] != UPGRADE:
                stats_fail(34, "the trooper barracks offers troopers and its upgrade")
    factory = buildtree.producer_options(stats, 4, 0, 9, owned, True)
    for item in (7, 9, 10, 11, 15):
        if item not in factory:
            stats_fail(item, "the upgraded factory of house 0's last mission builds it")
    if 15 not in buildtree.producer_options(stats, 3, 0, 9, {8, 9, 12, 3}):
        stats_fail(15, "a plain factory builds jeeps with a yard, power plant and refinery")
    cost = sum(stats[27 + kind].cost for kind, _ in FINAL_BUILDS) + UPGRADE_COST
    if s.credits < cost:
        _fail_at(s, s.line, f"the starting credits must pay for the base, {cost} in all")
    if set(k for k, v in s.stock.items() if v >= 0) != FINAL_STOCK or len(s.stock) != len(FINAL_STOCK):
        _fail_at(s, s.stock_line or s.line, "the starport sells exactly launchers, tanks, heavy tanks, "
                                            "motorcycles, jeeps, harvesters and mobile bases")
    if s.stock.get(15, 0) < 2 or s.stock.get(17, 0) < 1:
        _fail_at(s, s.stock_line, "the starport holds two jeeps and a mobile base")
    enemies = {e.house for e in s.structures if e.house != 0 and e.type in playbook.COUNTED}
    if 4 not in enemies:
        _fail_at(s, s.line, "the Emperor defends the last mission")
    soon = [r for r in s.reinforcements if r[1] == 4 and due_tick(r[3], 442) <= 11920]
    if not soon:
        _fail_at(s, s.line, "an Emperor reinforcement lands within 11920 ticks")
    x0, x1, y0, y1 = FINAL_FRONT
    front = [(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)]
    rough = sum(1 for x, y in front if scenariobook.is_boulder(s.terrain[y * n + x]))
    if rough * 10 > len(front):
        _fail_at(s, s.map_line, "the fronts (x 24..48, y 15..50) stay mostly free of boulders")
    reserve = [(x, y) for x in range(n) for y in range(60, 64)]
    if any(not scenariobook.is_rock(s.terrain[y * n + x]) or (x, y) in taken for x, y in reserve):
        _fail_at(s, s.map_line, "the reserve rows y 60..63 are free rock")
    army = [u for u in s.units if u.house == 0 and 7 <= u.type <= 15]
    if len(army) < 8:
        _fail_at(s, s.line, "the assault needs an army of vehicles")
    enemy_hp = sum(stats[27 + e.type].maxHp for e in s.structures if e.house != 0 and e.type > 1 and e.type != 14)
    firepower = sum(stats[u.type].damage / max(2 * stats[u.type].reload, 1) for u in army)
    if enemy_hp / firepower > 12000:
        _fail_at(s, s.line, "the starting army cannot pull down the enemy bases in time")


def due_tick(periods, time_base):
    return (((6 * periods - 1) * 2409 + 4 * time_base) * 20 + 199) // 200


def _check_fog_site(stats, s):
    """House 0, mission 3: slabs and a power plant go down in the fog at
    51..54, 12..14, beside a player structure, with 53,12 unseen."""
    n = s.size
    taken = {c for e in s.structures for c in scenariobook.footprint(stats, e)} | {(u.x, u.y) for u in s.units}
    for x in range(51, 55):
        for y in range(12, 15):
            if not scenariobook.is_rock(s.terrain[y * n + x]) or (x, y) in taken:
                _fail_at(s, s.map_line, "cells 51..54, 12..14 are free rock for building in the fog")
    if not _placeable(stats, s, 1, (51, 13), s.structures):
        _fail_at(s, s.line, "a player structure stands beside the slab site at 51,13")
    seen = explored_at_load(stats, s)
    if (53, 12) in seen or ((54, 12) in seen and (53, 11) in seen):
        _fail_at(s, s.line, "53,12 must start in the fog, and 54,12 or 53,11 with it")


def _check_fixture_field(s):
    """House 1, mission 6 hosts staged fights at x 15..36, y 29..33."""
    n = s.size
    for x in range(15, 37):
        for y in range(29, 34):
            code = s.terrain[y * n + x]
            if scenariobook.is_boulder(code) or code == scenariobook.BLOOM:
                _fail_at(s, s.map_line, f"cell {x},{y} must stay passable for the staged fights")
    if s.records.get(0, (0, 0, 0))[2] > 0:
        _fail_at(s, s.line, "house 0 stays idle here: the staged fights use its buildings as targets")
