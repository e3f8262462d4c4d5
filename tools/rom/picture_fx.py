"""The training lesson's explosion, five frames of 138 x 138 (fx203..fx207),
from the frame table in content/pictures/explosion.txt:

    frame 204 fire=44 core=24 glow=.95 smoke=26 haze=.35 sparks=12 reach=58

fire is the fireball's radius, core the white-hot centre's, glow the fire's
opacity; smoke is the radius of the ring of smoke puffs and haze their
opacity; sparks flying debris streaks that reach this far from the centre.
Lengths are pixels of the 138-pixel frame."""

import math
import random

from . import picture_svg
from .errors import SourceError
from .playbook import source_lines

FRAMES = range(203, 208)
SIZE = 138
CENTRE = SIZE / 2
FIELDS = {"fire": (0, 63), "core": (0, 69), "glow": (0, 1), "smoke": (0, 69), "haze": (0, 1),
          "sparks": (0, 40), "reach": (0, 69)}
PUFFS = 9

n = picture_svg.number


def read(path):
    frames = {}
    for number, line in source_lines(path):
        parts = line.split()
        if parts[0] != "frame" or len(parts) < 2 or not parts[1].isdigit():
            raise SourceError(path, number, "write: frame <number> name=value ...")
        frame = int(parts[1])
        if frame not in FRAMES:
            raise SourceError(path, number, f"frames are {FRAMES.start}..{FRAMES.stop - 1}")
        if frame in frames:
            raise SourceError(path, number, f"frame {frame} is given twice")
        values = {}
        for item in parts[2:]:
            name, _, text = item.partition("=")
            if name not in FIELDS:
                raise SourceError(path, number, f"unknown value {name!r}; the values are {' '.join(FIELDS)}")
            try:
                value = float(text)
            except ValueError:
                raise SourceError(path, number, f"{name} is a number") from None
            low, high = FIELDS[name]
            if not low <= value <= high:
                raise SourceError(path, number, f"{name} is {low}..{high}")
            values[name] = value
        missing = [name for name in FIELDS if name not in values]
        if missing:
            raise SourceError(path, number, f"missing {' '.join(missing)}")
        frames[frame] = values
    absent = [f for f in FRAMES if f not in frames]
    if absent:
        raise SourceError(path, 0, f"no row for frames {absent}")
    return frames


def frame_svg(frame, v):
    rng = random.Random(frame)
    c = n(CENTRE)
    parts = ['<defs>'
             f'<radialGradient id="fire" cx="{c}" cy="{c}" r="{n(max(v["fire"] * 1.1, 1))}" gradientUnits="userSpaceOnUse">'
             '<stop offset="0" stop-color="#fff8d8"/><stop offset=".35" stop-color="#ffd056"/>'
             '<stop offset=".7" stop-color="#f0701e"/><stop offset="1" stop-color="#a82a12" stop-opacity="0"/>'
             '</radialGradient>'
             '<radialGradient id="puff" cx=".42" cy=".38" r=".6">'
             '<stop offset="0" stop-color="#8a7d70"/><stop offset=".7" stop-color="#4a4038"/>'
             '<stop offset="1" stop-color="#2e2722" stop-opacity="0"/></radialGradient>'
             '</defs>']
    if v["smoke"] > 0 and v["haze"] > 0:
        puffs = []
        for k in range(PUFFS):
            a = 2 * math.pi * (k + rng.uniform(-.25, .25)) / PUFFS
            d = v["smoke"] * rng.uniform(.45, .8)
            r = v["smoke"] * rng.uniform(.38, .55)
            r = min(r, CENTRE - 1 - d)
            if r > 1:
                puffs.append(f'<circle cx="{n(CENTRE + d * math.cos(a))}" cy="{n(CENTRE + d * math.sin(a))}" '
                             f'r="{n(r)}" fill="url(#puff)"/>')
        core_r = min(v["smoke"] * .55, CENTRE - 1)
        puffs.append(f'<circle cx="{c}" cy="{c}" r="{n(core_r)}" fill="url(#puff)"/>')
        parts.append(f'<g opacity="{n(v["haze"])}">' + "".join(puffs) + "</g>")
    if v["fire"] > 0 and v["glow"] > 0:
        # The fireball is a lumpy star of flame tongues, not a clean disc.
        points = []
        count = 16
        for k in range(count):
            a = 2 * math.pi * k / count
            r = v["fire"] * (1.08 if k % 2 == 0 else rng.uniform(.66, .82))
            points.append((CENTRE + r * math.cos(a), CENTRE + r * math.sin(a)))
        parts.append(f'<path d="{picture_svg.smooth(points)}" fill="url(#fire)" opacity="{n(v["glow"])}"/>')
    if v["core"] > 0:
        parts.append(f'<circle cx="{c}" cy="{c}" r="{n(v["core"])}" fill="#fffbea" opacity=".9"/>')
    if v["sparks"] > 0 and v["reach"] > 0:
        streaks = []
        for k in range(int(v["sparks"])):
            a = 2 * math.pi * (k + rng.uniform(0, .8)) / v["sparks"]
            outer = v["reach"] * rng.uniform(.8, 1.0)
            inner = outer * rng.uniform(.55, .75)
            streaks.append(f"M{n(CENTRE + inner * math.cos(a))} {n(CENTRE + inner * math.sin(a))}"
                           f"L{n(CENTRE + outer * math.cos(a))} {n(CENTRE + outer * math.sin(a))}")
        parts.append(f'<path d="{"".join(streaks)}" fill="none" stroke="#ffe08a" stroke-width="2.4" '
                     'stroke-linecap="round"/>')
    return picture_svg.document(SIZE, SIZE, "\n".join(parts))


def build(path, out):
    frames = read(path)
    made = []
    for frame in FRAMES:
        name = f"fx{frame}.svg"
        (out / name).write_text(frame_svg(frame, frames[frame]), encoding="ascii")
        made.append(name)
    return made
