"""What a player structure offers to build, by the game's production rules,
so that the content can be checked against the build orders the campaign and
its tests rely on. stats is the list of 46 records from playbook.read_stats."""

from .playbook import UPGRADE

# Structure types in the order the construction yard lists them.
YARD_MENU = [1, 9, 12, 18, 17, 3, 7, 10, 14, 15, 16, 13, 5, 11, 2]
HEAVY_UNIT = {0: 11, 1: 12, 2: 8}


def owned_set(types):
    owned = set(types)
    if 4 in owned:
        owned.add(3)
    return owned


def _allowed(stats, item, house, owned):
    s = stats[item]
    return bool(s.houseMask >> house & 1) and all(owned_bit in owned for owned_bit in _bits(s.prerequisiteMask))


def _bits(mask):
    return [b for b in range(32) if mask >> b & 1]


def upgrade_offer(kind, house, mission, upgraded=False):
    """The item a structure's upgrade unlocks, -1 when none is offered."""
    if upgraded:
        return -1
    if kind == 5:
        return 1 if mission >= 7 and house != 0 else -1
    if kind == 7:
        return 3 if mission >= (4 if house == 0 else 6) else -1
    if kind == 8:
        return 43 if mission == 6 else -1
    if kind == 10:
        return 2 if mission >= 2 else -1
    if kind in (3, 4):
        if mission == 4:
            return 16 if kind == 3 else 17
        if mission == 5:
            return 7 if house != 2 else -1
        if mission == 6:
            return 10
    return -1


def yard_options(stats, house, mission, owned_types, upgraded=False):
    owned = owned_set(owned_types)
    options = []
    for kind in YARD_MENU:
        item = 27 + kind
        s = stats[item]
        if kind == 1:
            options.append(item)
            continue
        if kind in (2, 11) and kind in owned:
            continue
        first = s.firstMission
        needs = set(_bits(s.prerequisiteMask))
        if kind == 3 and house != 0:
            first = 2
        if kind == 5 and mission >= 5 and 3 in owned:
            needs.discard(4)
        if kind == 7:
            if house == 2:
                continue
            if house == 0:
                first = 2
                needs.discard(10)
        ok = mission >= first and s.houseMask >> house & 1 and needs <= owned
        if kind == 16:
            if mission < 6:
                continue
            if mission == 6 and not upgraded:
                if ok:
                    options.append(UPGRADE)
                continue
        if ok:
            options.append(item)
    return options


def producer_options(stats, kind, house, mission, owned_types, upgraded=False):
    """Options of a barracks, trooper barracks, factory or high-tech factory."""
    owned = owned_set(owned_types)
    offer = upgrade_offer(kind, house, mission, upgraded)
    items = []
    if kind == 10:
        items = [4, 2 if upgraded else None]
        if not upgraded and offer >= 0:
            items[1] = UPGRADE
    elif kind == 7:
        items = [5, 3 if upgraded else None]
        if not upgraded and offer >= 0:
            items[1] = UPGRADE
    elif kind in (3, 4):
        plain = kind == 3
        if house == 1:
            items.append(13)
        elif house == 2:
            items.append(14)
        if mission >= 3:
            items.append(15)
        if mission >= 5 or (mission == 4 and not plain):
            items.append(16)
            if mission >= 5 or not plain:
                items.append(17)
            items.append(9)
            if (mission >= 6 or (mission == 5 and not plain)) and house != 2:
                items.append(7)
            if mission >= 7 or (mission == 6 and not plain):
                items.append(10)
            if mission >= 7:
                items.append(HEAVY_UNIT[house])
        if 18 in owned and offer >= 0:
            items.append(UPGRADE)
    elif kind == 5:
        items = [0]
        if upgraded and mission >= 7:
            items.append(1)
        elif offer >= 0:
            items.append(UPGRADE)
    return [i for i in items if i is not None and (i == UPGRADE or _allowed(stats, i, house, owned))]


def power_balance(stats, structures):
    """(produced, consumed) of a set of structure types at full health."""
    produced = consumed = 0
    for kind in structures:
        power = stats[27 + kind].power
        if power >= 0:
            consumed += power
        else:
            produced += -power
    return produced, consumed
