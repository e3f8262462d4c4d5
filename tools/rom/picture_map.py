"""The campaign map's art: the map base and one shape per sector and owner.

A sector is drawn over the base at its regions rectangle x 3.9, so its file
is exactly that size; the outline wobbles inside the rectangle the same way
for every owner (seeded by the sector), so a sector changing hands keeps its
shape. The parameters come from content/pictures/campaign_map.txt:

    seed 1207
    owner R d94423 ff9a6e 0.55     letter, fill, edge, fill opacity

Colours are six hexadecimal digits without the '#', which starts a comment.
"""

import math
import random

from . import picture_svg
from .errors import SourceError
from .playbook import source_lines

SCALE = 3.9
LETTERS = "RBGNP"
BASE_SIZE = (1053, 448.5)
# The base covers map units (-4, -4) to (266, 111).
BASE_ORIGIN = (-4.0, -4.0)
INSET = 5.0
CORNER = 16.0
STEP = 24.0
WOBBLE = 6.0

n = picture_svg.number


class Style:
    def __init__(self):
        self.seed = None
        self.owners = {}


def read_style(path):
    style = Style()
    for number, line in source_lines(path):
        parts = line.split()
        if parts[0] == "seed":
            if len(parts) != 2 or not parts[1].isdigit():
                raise SourceError(path, number, "write: seed <whole number>")
            style.seed = int(parts[1])
        elif parts[0] == "owner":
            if len(parts) != 5 or parts[1] not in LETTERS:
                raise SourceError(path, number, f"write: owner <one of {LETTERS}> <fill> <edge> <opacity>")
            fill, edge = "#" + parts[2], "#" + parts[3]
            for value in (fill, edge):
                if not picture_svg.COLOUR.fullmatch(value):
                    raise SourceError(path, number, f"{value[1:]!r}: write colours as six lower-case hexadecimal digits")
            try:
                opacity = float(parts[4])
            except ValueError:
                opacity = -1.0
            if not 0 < opacity <= 1:
                raise SourceError(path, number, "the opacity is a number above 0, at most 1")
            if parts[1] in style.owners:
                raise SourceError(path, number, f"owner {parts[1]} is given twice")
            style.owners[parts[1]] = (fill, edge, opacity)
        else:
            raise SourceError(path, number, f"unknown row {parts[0]!r}")
    if style.seed is None:
        raise SourceError(path, 0, "no seed row")
    missing = [c for c in LETTERS if c not in style.owners]
    if missing:
        raise SourceError(path, 0, f"no owner row for {' '.join(missing)}")
    return style


def _perimeter(w, h):
    """Points round a rounded rectangle inset in w x h, clockwise from the
    top-left corner's end, about STEP apart."""
    x0, y0, x1, y1 = INSET, INSET, w - INSET, h - INSET
    r = min(CORNER, (x1 - x0) / 2, (y1 - y0) / 2)
    points = []

    def edge(ax, ay, bx, by):
        length = math.hypot(bx - ax, by - ay)
        count = max(1, round(length / STEP))
        for k in range(count):
            t = k / count
            points.append((ax + (bx - ax) * t, ay + (by - ay) * t, False))

    def corner(cx, cy, a0):
        for k in range(3):
            a = math.radians(a0 + 30 * k)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a), True))

    edge(x0 + r, y0, x1 - r, y0)
    corner(x1 - r, y0 + r, -90)
    edge(x1, y0 + r, x1, y1 - r)
    corner(x1 - r, y1 - r, 0)
    edge(x1 - r, y1, x0 + r, y1)
    corner(x0 + r, y1 - r, 90)
    edge(x0, y1 - r, x0, y0 + r)
    corner(x0 + r, y0 + r, 180)
    return points


def outline(w, h, rng, shrink=0.0):
    cx, cy = w / 2, h / 2
    wobbled = []
    for x, y, _ in _perimeter(w, h):
        inward = rng.uniform(0, WOBBLE) + shrink
        dx, dy = cx - x, cy - y
        length = math.hypot(dx, dy) or 1
        wobbled.append((x + dx / length * inward, y + dy / length * inward))
    return wobbled


def _marker(letter, cx, cy, s, fill, edge):
    if letter == "N":
        # The open desert: a faint dune stroke rather than a banner.
        return (f'<path d="M{n(cx - s)} {n(cy + s * .2)}q{n(s * .5)} {n(-s * .6)} {n(s)} 0t{n(s)} 0" '
                f'fill="none" stroke="{edge}" stroke-width="{n(s * .16)}" stroke-linecap="round" opacity=".55"/>')
    if letter == "P":
        points = []
        for k in range(10):
            radius = s if k % 2 == 0 else s * .42
            a = math.radians(-90 + 36 * k)
            points.append(f"{n(cx + radius * math.cos(a))} {n(cy + radius * math.sin(a))}")
        return (f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(s * 1.35)}" fill="#1a0f22" opacity=".55"/>'
                f'<path d="M{"L".join(points)}Z" fill="{edge}" stroke="#2a1236" stroke-width="{n(s * .08)}"/>')
    d = s
    return (f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(d * 1.3)}" fill="#120c0a" opacity=".45"/>'
            f'<path d="M{n(cx)} {n(cy - d)}L{n(cx + d * .78)} {n(cy)}L{n(cx)} {n(cy + d)}L{n(cx - d * .78)} {n(cy)}Z" '
            f'fill="{fill}" stroke="{edge}" stroke-width="{n(d * .14)}" stroke-linejoin="round"/>'
            f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(d * .26)}" fill="{edge}"/>')


def sector_svg(index, rect, letter, style):
    w, h = rect[2] * SCALE, rect[3] * SCALE
    fill, edge, opacity = style.owners[letter]
    rng = random.Random(style.seed * 100 + index)
    outer = picture_svg.smooth(outline(w, h, rng))
    inner = picture_svg.smooth(outline(w, h, random.Random(style.seed * 100 + index), shrink=9))
    s = min(w, h) * .1
    body = (f'<defs><radialGradient id="lit" cx="{n(w * .4)}" cy="{n(h * .35)}" r="{n(max(w, h) * .7)}" '
            f'gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="#ffffff" stop-opacity=".22"/>'
            f'<stop offset="1" stop-color="#000000" stop-opacity=".18"/></radialGradient></defs>\n'
            f'<path d="{outer}" fill="{fill}" opacity="{n(opacity)}"/>\n'
            f'<path d="{outer}" fill="url(#lit)"/>\n'
            f'<path d="{inner}" fill="none" stroke="{edge}" stroke-width="1.2" opacity=".35"/>\n'
            f'<path d="{outer}" fill="none" stroke="{edge}" stroke-width="2.6" stroke-linejoin="round"/>\n'
            + _marker(letter, w / 2, h / 2, s, fill, edge))
    return picture_svg.document(w, h, body)


def _blob(rng, cx, cy, rx, ry, count=11):
    points = []
    for k in range(count):
        a = 2 * math.pi * k / count
        r = rng.uniform(.7, 1.15)
        points.append((cx + rx * r * math.cos(a), cy + ry * r * math.sin(a)))
    return picture_svg.smooth(points)


def base_svg(style):
    """The planet's surface under the sectors, drawn in map units."""
    rng = random.Random(style.seed)
    w, h = BASE_SIZE
    parts = ['<defs>'
             f'<linearGradient id="sand" x1="0" y1="0" x2="0" y2="{n(h)}" gradientUnits="userSpaceOnUse">'
             '<stop offset="0" stop-color="#8d6a43"/><stop offset=".55" stop-color="#7a5837"/>'
             '<stop offset="1" stop-color="#5e4129"/></linearGradient>'
             f'<radialGradient id="shade" cx="{n(w * .55)}" cy="{n(h * .45)}" r="{n(w * .62)}" '
             'gradientUnits="userSpaceOnUse"><stop offset=".55" stop-color="#000000" stop-opacity="0"/>'
             '<stop offset="1" stop-color="#000000" stop-opacity=".5"/></radialGradient>'
             '</defs>',
             f'<rect width="{n(w)}" height="{n(h)}" rx="10" fill="#1b130d"/>',
             f'<rect x="6" y="6" width="{n(w - 12)}" height="{n(h - 12)}" rx="6" fill="url(#sand)"/>']
    # Dune ridges: long soft waves across the map.
    dunes = []
    y = 20.0
    while y < h - 14:
        x = 10.0
        while x < w - 40:
            length = rng.uniform(80, 220)
            amp = rng.uniform(3, 7)
            end = min(x + length, w - 12)
            dunes.append(f"M{n(x)} {n(y + rng.uniform(-4, 4))}q{n((end - x) / 4)} {n(-amp * 2)} {n((end - x) / 2)} 0"
                         f"t{n((end - x) / 2)} 0")
            x = end + rng.uniform(20, 70)
        y += rng.uniform(14, 22)
    parts.append(f'<path d="{"".join(dunes)}" fill="none" stroke="#b08556" stroke-width="1.6" '
                 'stroke-linecap="round" opacity=".4"/>')
    # Rock plateaus, dark with a lit rim.
    rocks = []
    rims = []
    for _ in range(16):
        cx, cy = rng.uniform(40, w - 40), rng.uniform(30, h - 30)
        rx, ry = rng.uniform(18, 60), rng.uniform(10, 30)
        rocks.append(_blob(rng, cx, cy, rx, ry))
        rims.append(_blob(random.Random(int(cx * 7 + cy)), cx - 2, cy - 2, rx * .75, ry * .6))
    parts.append(f'<path d="{"".join(rocks)}" fill="#4b3424" opacity=".8"/>')
    parts.append(f'<path d="{"".join(rims)}" fill="none" stroke="#a6825a" stroke-width="1.4" opacity=".45"/>')
    # Survey grid every ten map units, on the map's own origin.
    grid = []
    ox, oy = -BASE_ORIGIN[0] * SCALE, -BASE_ORIGIN[1] * SCALE
    for k in range(0, 27):
        x = ox + k * 10 * SCALE
        grid.append(f"M{n(x)} 8V{n(h - 8)}")
    for k in range(0, 11):
        y = oy + k * 10 * SCALE
        grid.append(f"M8 {n(y)}H{n(w - 8)}")
    parts.append(f'<path d="{"".join(grid)}" fill="none" stroke="#e8c99a" stroke-width=".8" opacity=".12"/>')
    parts.append(f'<rect x="6" y="6" width="{n(w - 12)}" height="{n(h - 12)}" rx="6" fill="url(#shade)"/>')
    # Frame with corner brackets.
    parts.append(f'<rect x="6" y="6" width="{n(w - 12)}" height="{n(h - 12)}" rx="6" fill="none" '
                 'stroke="#c79a5c" stroke-width="2"/>')
    parts.append(f'<rect x="1.5" y="1.5" width="{n(w - 3)}" height="{n(h - 3)}" rx="9" fill="none" '
                 'stroke="#5c4028" stroke-width="3"/>')
    brackets = []
    for bx, by, sx, sy in ((12, 12, 1, 1), (w - 12, 12, -1, 1), (12, h - 12, 1, -1), (w - 12, h - 12, -1, -1)):
        brackets.append(f"M{n(bx)} {n(by + sy * 26)}V{n(by)}H{n(bx + sx * 26)}")
    parts.append(f'<path d="{"".join(brackets)}" fill="none" stroke="#ffd57a" stroke-width="3" '
                 'stroke-linecap="round" opacity=".8"/>')
    # Compass in the lower right corner.
    cx, cy, r = w - 44, h - 44, 20
    parts.append(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{r}" fill="#1b130d" opacity=".55" stroke="#c79a5c" '
                 'stroke-width="1.5"/>'
                 f'<path d="M{n(cx)} {n(cy - r + 3)}L{n(cx + 5)} {n(cy)}L{n(cx)} {n(cy + r - 3)}L{n(cx - 5)} {n(cy)}Z" '
                 'fill="#e8c99a"/>'
                 f'<path d="M{n(cx)} {n(cy - r + 3)}L{n(cx + 5)} {n(cy)}L{n(cx - 5)} {n(cy)}Z" fill="#d94423"/>')
    return picture_svg.document(w, h, "\n".join(parts))


def build(style_path, sectors, levels, out):
    """Writes map_base.svg and sector<i><L>.svg for every letter a sector
    takes in the campaign, and R, B, G everywhere (the final map shows the
    player's letter on every sector). Returns the file names."""
    style = read_style(style_path)
    made = []
    (out / "map_base.svg").write_text(base_svg(style), encoding="ascii")
    made.append("map_base.svg")
    for index in range(len(sectors)):
        letters = set("RBG")
        for words in levels.values():
            letters.update(word[index] for word in words)
        for letter in sorted(letters):
            name = f"sector{index}{letter}.svg"
            (out / name).write_text(sector_svg(index, sectors[index], letter, style), encoding="ascii")
            made.append(name)
    return made
