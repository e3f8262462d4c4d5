"""Builds the battlefield art of vectors/: every unit, aircraft, building,
turret, wall, crag and starport-light SVG, from the drawings in
content/sprites/ (see sprite_book.py for their form).

A drawing shows its subject once, facing north; this builder derives the
rest: the turned frames of each unit (north, north-east, east and, for
infantry and bikes, on to south), the walk and run steps, the tank frames made
of hull and turret, the eight heads of each turret type and the sixteen wall
joints. Sizes follow the game: a unit is its sprite size x 5 px square (1.5
times that for a diagonal frame, so the turned unit keeps its scale), a
building its footprint x 160 px, read from content/play/stats.txt."""

from dataclasses import dataclass, field

from . import playbook
from .errors import SourceError
from .playbook import module_digest
from .sprite_book import check_uses, read_drawings, read_palette
from .sprite_draw import Canvas, svg

FOLDER = "vectors"
SOURCES = ["sprites/**/*", "play/stats.txt"]
VERSION = module_digest("playbook.py", "sprite_book.py", "sprite_draw.py")

# Sprite side by unit type, in 1/32 of a cell.
SIZES = [32, 24, 16, 16, 8, 8, 8, 24, 24, 24, 24, 24, 24, 16, 16, 16, 32, 24, 24, 16, 16, 16, 8, 10, 78, 32, 32]
CELL = 160
THREE_WAY = [0, 1, 7, 8, 11, 12, 16, 17]
TANKS = [9, 10]
INFANTRY = [2, 3, 4, 5, 6]
FIVE_WAY = [13, 14, 15]
STILL = list(range(18, 27))
RUNNING = [7, 8, 11, 12, 13, 14, 15, 16, 17]
# The game draws a diagonal frame 1.5 times larger for these types.
ENLARGED = 17
TANK_PIXELS = 180
STRUCTURES = 19
STARPORT = 11
WALL_PARTS = [(1, "wall-n"), (8, "wall-w"), (2, "wall-e"), (0, "wall-post"), (4, "wall-s")]
CRAG_SCALES = [1.625, 1.125, 1.0, 1.25]
TURRETS = [("turret-gun-base", "turret-gun-head"), ("turret-rocket-base", "turret-rocket-head")]


@dataclass
class Frame:
    """One output file: its name, pixel size, view box and layers, each
    (drawing, rotation in degrees, step)."""
    name: str
    width: float
    height: float
    view: tuple
    layers: list = field(default_factory=list)
    unit_art: bool = False


def _unit_frame(name, kind, layers, diagonal):
    side = SIZES[kind] * 5 * (1.5 if diagonal and kind <= ENLARGED else 1)
    return Frame(name, side, side, (-side / 2, -side / 2, side, side), layers, True)


def frames(footprints):
    """Every file this builder writes; footprints[t] is structure t's (w, h)."""
    out = []
    for kind in range(27):
        body = f"unit{kind}"
        if kind in THREE_WAY:
            runs = (0, 1, 2) if kind in RUNNING else (0,)
            for f in range(3):
                for run in runs:
                    suffix = f"-run{run}" if run else ""
                    out.append(_unit_frame(f"unit{kind}-{f}{suffix}", kind, [(body, 45 * f, run)], f % 2 == 1))
        elif kind in TANKS:
            hull, turret = f"unit{kind}-hull", f"unit{kind}-turret"
            for f in range(3):
                out.append(_unit_frame(f"unit{kind}-{f}", kind, [(hull, 45 * f, 0), (turret, 45 * f, 0)], f % 2 == 1))
            half = SIZES[kind] * 5 / 2
            view = (-half, -half, 2 * half, 2 * half)
            for f in range(3):
                out.append(Frame(f"unit{kind}-hull{f}", TANK_PIXELS, TANK_PIXELS, view, [(hull, 0, f)], True))
            out.append(Frame(f"unit{kind}-turret", TANK_PIXELS, TANK_PIXELS, view, [(turret, 0, 0)], True))
        elif kind in INFANTRY:
            for direction in range(5):
                for walk in range(3):
                    out.append(_unit_frame(f"unit{kind}-{3 * direction + walk}", kind,
                                           [(body, 45 * direction, walk)], direction % 2 == 1))
        elif kind in FIVE_WAY:
            for f in range(5):
                for run in (0, 1, 2):
                    suffix = f"-run{run}" if run else ""
                    out.append(_unit_frame(f"unit{kind}-{f}{suffix}", kind, [(body, 45 * f, run)], f % 2 == 1))
        else:
            out.append(_unit_frame(f"unit{kind}-0", kind, [(body, 0, 0)], False))
    for kind in range(STRUCTURES):
        w, h = footprints[kind][0] * CELL, footprints[kind][1] * CELL
        out.append(Frame(f"building{kind}", w, h, (0, 0, w, h), [(f"building{kind}", 0, 0)]))
    half = CELL / 2
    for index, (base, head) in enumerate(TURRETS):
        for d in range(8):
            out.append(Frame(f"turret{8 * index + d}", CELL, CELL, (-half, -half, CELL, CELL),
                             [(base, 0, 0), (head, 45 * d, 0)]))
    for mask in range(16):
        layers = [(part, 0, 0) for bit, part in WALL_PARTS if bit == 0 or mask & bit]
        out.append(Frame(f"wall{mask}", CELL, CELL, (0, 0, CELL, CELL), layers))
    for index, scale in enumerate(CRAG_SCALES):
        side = scale * CELL
        out.append(Frame(f"crag{index}", side, side, (-side / 2, -side / 2, side, side), [(f"crag{index}", 0, 0)]))
    w, h = footprints[STARPORT][0] * CELL, footprints[STARPORT][1] * CELL
    for k in range(3):
        out.append(Frame(f"port-lights{k}", w, h, (0, 0, w, h), [(f"port-lights{k}", 0, 0)]))
    return out


def mirror_axes(footprints):
    """Drawings placed by their top-left corner mirror about their middle;
    the others are drawn about their centre."""
    axes = {f"building{t}": footprints[t][0] * CELL / 2 for t in range(STRUCTURES)}
    axes.update({part: CELL / 2 for _, part in WALL_PARTS})
    axes.update({f"port-lights{k}": footprints[STARPORT][0] * CELL / 2 for k in range(3)})
    return axes


def read_sources(content):
    folder = content / "sprites"
    palette = read_palette(folder / "palette.txt")
    drawings = {}
    for path in sorted(folder.glob("*.txt")):
        if path.name != "palette.txt":
            read_drawings(path, palette, drawings)
    check_uses(drawings)
    return palette, drawings


def render(frame, palette, drawings, axes):
    canvas = Canvas(palette, drawings, axes, frame.unit_art)
    body = []
    for drawing, angle, step in frame.layers:
        elements = "".join(canvas.render(drawing, step))
        body.append(f'<g transform="rotate({angle})">{elements}</g>' if angle else elements)
    return svg(frame.width, frame.height, frame.view, canvas.defs(), "".join(body))


def build(content, out, jobs):
    stats = playbook.read_stats(content / "play" / "stats.txt")
    footprints = [(stats[27 + t].width, stats[27 + t].height) for t in range(STRUCTURES)]
    palette, drawings = read_sources(content)
    wanted = frames(footprints)
    needed = sorted({layer[0] for frame in wanted for layer in frame.layers})
    missing = [name for name in needed if name not in drawings]
    if missing:
        raise SourceError(content / "sprites", 0, f"no drawing for {', '.join(missing)}")
    axes = mirror_axes(footprints)
    for frame in wanted:
        (out / f"{frame.name}.svg").write_text(render(frame, palette, drawings, axes), encoding="ascii")
