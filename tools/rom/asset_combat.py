"""The nine combat sheets of the battle view (craters, ruins, paving, impacts,
muzzles, missiles, trails, sonic, warheads): each is composed as one SVG of
vector shapes over embedded procedural noise images (asset_noise) and
rasterised at its exact size. Their parameters (size, seed, a few colours)
come from content/assets/combat.txt.

Orientation conventions the battle view relies on: flashes, exhausts and
tracers point along +x from their pivot; missile bodies point up with the
tail near the bottom; the sonic wave travels along +x."""

import math
import random

from . import asset_noise as noise
from .errors import SourceError

SHEETS = ("craters", "ruins", "paving", "impacts", "muzzles", "missiles", "trails", "sonic", "warheads")
TWO_BY_TWO = SHEETS[:7]
# Fixed ruin regions (x, y, w, h) of the ruins sheet by footprint.
RUIN_REGIONS = {"narrow": (120, 116, 366, 396), "wide": (650, 42, 570, 540), "long": (6, 694, 612, 466)}
# The debris chunk the effects cut from a 1254-pixel-wide sheet.
DEBRIS_REGION = (924, 679, 55, 55)
DEBRIS_SHEET_WIDTH = 1254

DEFAULTS = {"size": None, "seed": None, "detail": "2"}
COLOUR_KEYS = {
    "craters": {"sand": "#b88a55", "rock": "#6f6876", "scorch": "#2a1a12"},
    "ruins": {"concrete": "#8c8780", "rubble": "#5f5953", "scorch": "#241913"},
    "paving": {"concrete": "#9a958c", "crack": "#2e2a27"},
    "impacts": {"smoke": "#e9e4dc"},
    "muzzles": {"flash": "#ffd27a"},
    "missiles": {"body": "#e8e8e4", "band": "#c8402c"},
    "trails": {"smoke": "#e6e2dc"},
    "sonic": {"wave": "#9ee8ff"},
    "warheads": {"fire": "#ff9a3a"},
}


class Sheet:
    def __init__(self, name, size, seed, detail, colours, path, line):
        self.name, self.size, self.seed, self.detail = name, size, seed, detail
        self.colours, self.path, self.line = colours, path, line


def read_parameters(path):
    """One line per sheet: name then key=value pairs (size, seed, detail and
    the sheet's colours); # starts a comment. Every sheet exactly once."""
    sheets = {}
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        text = "" if raw.lstrip().startswith("#") else raw.strip()
        if not text:
            continue
        words = text.split()
        name = words[0]
        if name not in SHEETS:
            raise SourceError(path, number, f"unknown sheet {name!r}")
        if name in sheets:
            raise SourceError(path, number, f"sheet {name} given twice")
        values = dict(DEFAULTS)
        colours = dict(COLOUR_KEYS[name])
        for word in words[1:]:
            key, sep, value = word.partition("=")
            if not sep:
                raise SourceError(path, number, f"expected key=value, got {word!r}")
            if key in colours:
                if len(value) != 7 or value[0] != "#" or any(c not in "0123456789abcdefABCDEF" for c in value[1:]):
                    raise SourceError(path, number, f"{key} must be a colour #rrggbb")
                colours[key] = value.lower()
            elif key in values:
                if not value.isdigit():
                    raise SourceError(path, number, f"{key} must be a whole number")
                values[key] = value
            else:
                raise SourceError(path, number, f"unknown key {key!r} for {name}")
        for key in ("size", "seed"):
            if values[key] is None:
                raise SourceError(path, number, f"{name} needs {key}")
        size, detail = int(values["size"]), int(values["detail"])
        check_size(path, number, name, size)
        if not 1 <= detail <= 4:
            raise SourceError(path, number, "detail is 1..4 (the noise images' share of full size)")
        sheets[name] = Sheet(name, size, int(values["seed"]), detail, colours, path, number)
    missing = [s for s in SHEETS if s not in sheets]
    if missing:
        raise SourceError(path, 0, f"no parameters for {', '.join(missing)}")
    return [sheets[s] for s in SHEETS]


def check_size(path, line, name, size):
    if not 12 <= size <= 4096:
        raise SourceError(path, line, f"{name}: size must be 12..4096")
    if name in TWO_BY_TWO + ("sonic",) and size % 2:
        raise SourceError(path, line, f"{name}: a square sheet needs an even width")
    if name == "ruins" and size < 1254:
        raise SourceError(path, line, "ruins: its fixed regions and the debris chunk need at least 1254 pixels")


def cell_rect(width, cell):
    """The source square of a 2 x 2 sheet cell, as the battle view cuts it."""
    side = (width // 12) * 6
    margin = (width // 2 - side) // 2
    return (width // 2 * (cell % 2) + margin, width // 2 * (cell // 2) + margin, side)


# --- SVG writing -------------------------------------------------------------

class Svg:
    def __init__(self, size):
        self.size = size
        self.defs = []
        self.body = []
        self.ids = 0

    def uid(self, prefix):
        self.ids += 1
        return f"{prefix}{self.ids}"

    def add(self, text):
        self.body.append(text)

    def image(self, uri, x, y, w, h, opacity=1.0, transform=""):
        extra = f' transform="{transform}"' if transform else ""
        self.add(f'<image x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" preserveAspectRatio="none" '
                 f'opacity="{opacity:.3f}"{extra} xlink:href="{uri}"/>')

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        gid = self.uid("r")
        focus = f' fx="{fx}" fy="{fy}"' if fx is not None else ""
        self.defs.append(f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{focus}>' + _stops(stops) + "</radialGradient>")
        return f"url(#{gid})"

    def linear(self, stops, x1=0, y1=0, x2=1, y2=0):
        gid = self.uid("l")
        self.defs.append(f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">' + _stops(stops) + "</linearGradient>")
        return f"url(#{gid})"

    def clip(self, x, y, w, h):
        """Starts a group clipped to the box; close it with end()."""
        cid = self.uid("k")
        self.defs.append(f'<clipPath id="{cid}"><rect x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}"/></clipPath>')
        self.add(f'<g clip-path="url(#{cid})">')

    def end(self):
        self.add("</g>")

    def text(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                f'width="{self.size}" height="{self.size}" viewBox="0 0 {self.size} {self.size}">'
                f'<defs>{"".join(self.defs)}</defs>{"".join(self.body)}</svg>')


def _stops(stops):
    out = []
    for offset, colour, opacity in stops:
        out.append(f'<stop offset="{offset}" stop-color="{colour}" stop-opacity="{opacity}"/>')
    return "".join(out)


def poly(points):
    return "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in points) + " Z"


def blob(rng, cx, cy, radius, corners=7, jitter=0.35, squash=1.0, turn=0.0):
    """A rough convex-ish chunk outline around (cx, cy)."""
    points = []
    for k in range(corners):
        a = turn + 2 * math.pi * (k + rng.uniform(-0.25, 0.25)) / corners
        r = radius * (1 + rng.uniform(-jitter, jitter))
        points.append((cx + math.cos(a) * r, cy + math.sin(a) * r * squash))
    return points


def mix(c1, c2, t):
    a, b = noise.hex_colour(c1), noise.hex_colour(c2)
    return "#%02x%02x%02x" % tuple(int(x + (y - x) * t) for x, y in zip(a, b))


def chunk(svg, rng, cx, cy, radius, base, light, dark, opacity=1.0):
    """A rubble chunk: shadow, body, lit top face."""
    outline = blob(rng, cx, cy, radius, corners=rng.randint(5, 8))
    svg.add(f'<path d="{poly([(x + radius * 0.25, y + radius * 0.3) for x, y in outline])}" fill="#140c08" opacity="{0.45 * opacity:.2f}"/>')
    svg.add(f'<path d="{poly(outline)}" fill="{base}" stroke="{dark}" stroke-width="{max(1.0, radius * 0.12):.1f}" '
            f'stroke-linejoin="round" opacity="{opacity:.2f}"/>')
    top = [(cx + (x - cx) * 0.62 - radius * 0.12, cy + (y - cy) * 0.55 - radius * 0.18) for x, y in outline]
    svg.add(f'<path d="{poly(top)}" fill="{light}" opacity="{0.8 * opacity:.2f}"/>')


def _scale_of(sheet, side):
    return max(24, side // sheet.detail)


# --- the sheets ------------------------------------------------------------

def craters(sheet):
    svg = Svg(sheet.size)
    rng = random.Random(sheet.seed)
    c = sheet.colours
    for cell in range(4):
        x0, y0, side = cell_rect(sheet.size, cell)
        on_rock = cell >= 2
        ground = c["rock"] if on_rock else c["sand"]
        cx, cy, r = x0 + side / 2, y0 + side / 2, side * 0.46
        n = _scale_of(sheet, side)
        rim_light = mix(ground, "#ffffff", 0.35)
        stops = [(0.0, noise.hex_colour(c["scorch"])), (0.45, noise.hex_colour(mix(c["scorch"], ground, 0.5))),
                 (0.8, noise.hex_colour(ground)), (1.0, noise.hex_colour(rim_light))]
        ejecta = noise.puff(n, sheet.seed + 11 * cell, stops, density=0.9, radius=0.95, frequency=5)
        svg.image(noise.data_uri(n, ejecta), cx - r, cy - r, 2 * r, 2 * r, 0.85)
        rim = svg.radial([(0, ground, 0), (0.62, ground, 0), (0.74, rim_light, 0.9), (0.86, ground, 0.7), (1, ground, 0)])
        svg.add(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r * 0.82:.1f}" fill="{rim}"/>')
        pit = svg.radial([(0, "#0d0806", 0.95), (0.45, c["scorch"], 0.9), (0.8, mix(c["scorch"], ground, 0.4), 0.7),
                          (1, ground, 0)], fx=0.56, fy=0.6)
        svg.add(f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{r * 0.6:.1f}" ry="{r * 0.56:.1f}" fill="{pit}"/>')
        shade = svg.radial([(0, "#000000", 0), (0.7, "#000000", 0), (0.9, "#000000", 0.35), (1, "#000000", 0)],
                           cx=0.47, cy=0.45)
        svg.add(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r * 0.66:.1f}" fill="{shade}"/>')
        if on_rock:
            for _ in range(7):
                a = rng.uniform(0, 2 * math.pi)
                points = [(cx + math.cos(a) * r * 0.35, cy + math.sin(a) * r * 0.35)]
                length = r * 0.35
                for _ in range(3):
                    a += rng.uniform(-0.5, 0.5)
                    x, y = points[-1]
                    points.append((x + math.cos(a) * length / 3, y + math.sin(a) * length / 3))
                d = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in points)
                svg.add(f'<path d="{d}" fill="none" stroke="#1c1618" stroke-width="{side * 0.008:.1f}" stroke-linecap="round" opacity="0.8"/>')
        for _ in range(14 if on_rock else 9):
            a = rng.uniform(0, 2 * math.pi)
            d = r * rng.uniform(0.55, 0.95)
            size = side * rng.uniform(0.012, 0.03) * (1.4 if on_rock else 1.0)
            chunk(svg, rng, cx + math.cos(a) * d, cy + math.sin(a) * d, size, mix(ground, "#000000", 0.15),
                  mix(ground, "#ffffff", 0.3), mix(ground, "#000000", 0.55))
    return svg.text()


def _ruin(svg, sheet, rng, x, y, w, h, seed, cut=None):
    """One ruined footprint filling the box: broken foundation, scorch, slab
    fragments, bent beams and rubble. `cut` (x, y, w, h) is kept clear."""
    c = sheet.colours
    n = max(48, int(max(w, h) / sheet.detail))
    stops = [(0.0, noise.hex_colour(mix(c["rubble"], "#000000", 0.3))), (0.5, noise.hex_colour(c["rubble"])),
             (1.0, noise.hex_colour(c["concrete"]))]
    floor = noise.puff(n, seed, stops, density=1.0, radius=1.28, frequency=5, octaves=4)
    svg.clip(x, y, w, h)
    svg.image(noise.data_uri(n, floor), x - w * 0.02, y - h * 0.02, w * 1.04, h * 1.04)
    scorch = svg.radial([(0, c["scorch"], 0.85), (0.6, c["scorch"], 0.5), (1, c["scorch"], 0)])
    svg.add(f'<ellipse cx="{x + w * 0.52:.1f}" cy="{y + h * 0.5:.1f}" rx="{w * 0.42:.1f}" ry="{h * 0.4:.1f}" fill="{scorch}"/>')
    # Slab fragments of the foundation, lying askew.
    cols, rows = max(2, round(w / 130)), max(2, round(h / 130))
    for j in range(rows):
        for i in range(cols):
            if rng.random() < 0.3:
                continue
            fx = x + (i + 0.5) * w / cols + rng.uniform(-0.12, 0.12) * w / cols
            fy = y + (j + 0.5) * h / rows + rng.uniform(-0.12, 0.12) * h / rows
            half_w, half_h = w / cols * rng.uniform(0.3, 0.46), h / rows * rng.uniform(0.3, 0.46)
            turn = rng.uniform(-0.35, 0.35)
            corners = []
            for k, (sx, sy) in enumerate(((-1, -1), (1, -1), (1, 1), (-1, 1))):
                px, py = sx * half_w * rng.uniform(0.8, 1.0), sy * half_h * rng.uniform(0.8, 1.0)
                corners.append((fx + px * math.cos(turn) - py * math.sin(turn), fy + px * math.sin(turn) + py * math.cos(turn)))
            if rng.random() < 0.5:
                # A corner broken off.
                k = rng.randint(0, 3)
                (ax, ay), (bx, by) = corners[k], corners[(k + 1) % 4]
                (px0, py0) = corners[k - 1]
                t1, t2 = rng.uniform(0.3, 0.6), rng.uniform(0.3, 0.6)
                corners[k:k + 1] = [(ax + (px0 - ax) * t1, ay + (py0 - ay) * t1), (ax + (bx - ax) * t2, ay + (by - ay) * t2)]
            tone = mix(c["concrete"], "#000000", rng.uniform(0.05, 0.35))
            svg.add(f'<path d="{poly([(px + 5, py + 6) for px, py in corners])}" fill="#120a06" opacity="0.5"/>')
            svg.add(f'<path d="{poly(corners)}" fill="{tone}" stroke="#2a2420" stroke-width="2" stroke-linejoin="round"/>')
            mid = [(fx + (px - fx) * 0.92, fy + (py - fy) * 0.92 - 2) for px, py in corners]
            svg.add(f'<path d="{poly(mid)}" fill="none" stroke="{mix(tone, "#ffffff", 0.3)}" stroke-width="1.5" opacity="0.7"/>')
    # Bent beams.
    for _ in range(max(2, cols + rows - 2)):
        bx, by = x + rng.uniform(0.15, 0.85) * w, y + rng.uniform(0.15, 0.85) * h
        a = rng.uniform(0, math.pi)
        length = min(w, h) * rng.uniform(0.25, 0.45)
        mx, my = bx + math.cos(a) * length * 0.5, by + math.sin(a) * length * 0.5
        a2 = a + rng.uniform(-0.7, 0.7)
        ex, ey = mx + math.cos(a2) * length * 0.5, my + math.sin(a2) * length * 0.5
        d = f"M{bx:.1f} {by:.1f} L{mx:.1f} {my:.1f} L{ex:.1f} {ey:.1f}"
        svg.add(f'<path d="{d}" fill="none" stroke="#140e0c" stroke-width="9" stroke-linecap="round" stroke-linejoin="round" opacity="0.6"/>')
        svg.add(f'<path d="{d}" fill="none" stroke="#5a4a44" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>')
        svg.add(f'<path d="{d}" fill="none" stroke="#a08c80" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>')
    # Rubble.
    for _ in range(int(w * h / 1800)):
        px, py = x + rng.uniform(0.04, 0.96) * w, y + rng.uniform(0.04, 0.96) * h
        size = rng.uniform(4, 13)
        if cut and cut[0] - size - 8 < px < cut[0] + cut[2] + size + 8 and cut[1] - size - 8 < py < cut[1] + cut[3] + size + 8:
            continue
        tone = mix(c["concrete"], c["rubble"], rng.random())
        chunk(svg, rng, px, py, size, tone, mix(tone, "#ffffff", 0.35), "#1e1814")
    # Smouldering embers.
    for _ in range(cols * rows):
        px, py = x + rng.uniform(0.25, 0.75) * w, y + rng.uniform(0.25, 0.75) * h
        ember = svg.radial([(0, "#ffb45a", 0.85), (0.4, "#d0481c", 0.5), (1, "#601808", 0)])
        svg.add(f'<circle cx="{px:.1f}" cy="{py:.1f}" r="{rng.uniform(6, 12):.1f}" fill="{ember}"/>')
    svg.end()


def ruins(sheet):
    svg = Svg(sheet.size)
    rng = random.Random(sheet.seed)
    k = sheet.size / DEBRIS_SHEET_WIDTH
    for index, (x, y, w, h) in enumerate(RUIN_REGIONS.values()):
        _ruin(svg, sheet, rng, x * k, y * k, w * k, h * k, sheet.seed + 31 * index)
    dx, dy, dw, dh = (v * k for v in DEBRIS_REGION)
    x0, y0, side = cell_rect(sheet.size, 3)
    # The generic ruin leaves its top margin to the loose debris chunk.
    top = dy + dh + 10 * k
    _ruin(svg, sheet, rng, x0 + 6, top, side - 12, y0 + side - 6 - top, sheet.seed + 97, cut=(dx, dy, dw, dh))
    c = sheet.colours
    chunk_rng = random.Random(sheet.seed + 5)
    outline = blob(chunk_rng, dx + dw / 2, dy + dh / 2, dw * 0.36, corners=7, jitter=0.2)
    svg.add(f'<path d="{poly(outline)}" fill="{mix(c["concrete"], "#000000", 0.1)}" stroke="#1e1814" stroke-width="{2.5 * k:.1f}" stroke-linejoin="round"/>')
    top_face = [(dx + dw / 2 + (px - dx - dw / 2) * 0.6 - 3 * k, dy + dh / 2 + (py - dy - dh / 2) * 0.55 - 4 * k) for px, py in outline]
    svg.add(f'<path d="{poly(top_face)}" fill="{mix(c["concrete"], "#ffffff", 0.3)}"/>')
    svg.add(f'<path d="M{dx + dw * 0.3:.1f} {dy + dh * 0.62:.1f} L{dx + dw * 0.7:.1f} {dy + dh * 0.5:.1f}" stroke="#3a3430" stroke-width="{1.5 * k:.1f}"/>')
    return svg.text()


def paving(sheet):
    """Four states of a broken slab, from cracked (cell 0) to rubble (cell 3)."""
    svg = Svg(sheet.size)
    rng = random.Random(sheet.seed)
    c = sheet.colours
    for cell in range(4):
        x0, y0, side = cell_rect(sheet.size, cell)
        inset = side * 0.07
        x, y, w = x0 + inset, y0 + inset, side - 2 * inset
        n = _scale_of(sheet, side)
        base = noise.hex_colour(c["concrete"])
        stops = [(0.0, tuple(v * 0.7 for v in base)), (0.6, base), (1.0, tuple(min(255, v * 1.12) for v in base))]
        texture = noise.ground_texture(n, sheet.seed + cell, stops, frequency=7)
        pieces = 1 + cell * 3
        # Split the slab into pieces along random cut lines; later states
        # leave gaps and push the pieces apart.
        polygons = [[(x, y), (x + w, y), (x + w, y + w), (x, y + w)]]
        for _ in range(pieces - 1):
            polygons.sort(key=_area, reverse=True)
            target = polygons.pop(0)
            cx, cy = _centre(target)
            a = rng.uniform(0, math.pi)
            polygons.extend(_split(target, (cx + rng.uniform(-0.1, 0.1) * w, cy + rng.uniform(-0.1, 0.1) * w), a))
        clip = svg.uid("c")
        shapes = []
        spread = cell * 0.035 * w
        for polygon in polygons:
            if cell == 3 and rng.random() < 0.2:
                continue
            px, py = _centre(polygon)
            ox = (px - (x + w / 2)) / w * spread * 2 + rng.uniform(-1, 1) * spread * 0.2
            oy = (py - (y + w / 2)) / w * spread * 2 + rng.uniform(-1, 1) * spread * 0.2
            shrink = 1 - 0.03 * cell
            shapes.append([(px + (qx - px) * shrink + ox, py + (qy - py) * shrink + oy) for qx, qy in polygon])
        path = " ".join(poly(s) for s in shapes)
        svg.defs.append(f'<clipPath id="{clip}"><path d="{path}"/></clipPath>')
        svg.add(f'<path d="{" ".join(poly([(qx + 6, qy + 8) for qx, qy in s]) for s in shapes)}" fill="#140c08" opacity="0.5"/>')
        svg.add(f'<g clip-path="url(#{clip})">')
        svg.image(noise.data_uri(n, texture), x - spread, y - spread, w + 2 * spread, w + 2 * spread)
        svg.add("</g>")
        svg.add(f'<path d="{path}" fill="none" stroke="{c["crack"]}" stroke-width="{side * 0.008:.1f}" stroke-linejoin="round"/>')
        for s in shapes:
            svg.add(f'<path d="{poly(s)}" fill="none" stroke="#ffffff" stroke-width="{side * 0.003:.1f}" opacity="0.25" transform="translate(-1.5 -1.5)"/>')
        scorch = svg.radial([(0, "#1a120c", 0.25 + 0.15 * cell), (1, "#1a120c", 0)])
        svg.add(f'<circle cx="{x + w / 2:.1f}" cy="{y + w / 2:.1f}" r="{w * (0.3 + 0.06 * cell):.1f}" fill="{scorch}"/>')
        for _ in range(cell * 6):
            px, py = x + rng.uniform(0.1, 0.9) * w, y + rng.uniform(0.1, 0.9) * w
            tone = mix(c["concrete"], "#000000", rng.uniform(0, 0.3))
            chunk(svg, rng, px, py, side * rng.uniform(0.012, 0.028), tone, mix(tone, "#ffffff", 0.3), c["crack"])
    return svg.text()


def _area(polygon):
    return abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]))) / 2


def _centre(polygon):
    return sum(p[0] for p in polygon) / len(polygon), sum(p[1] for p in polygon) / len(polygon)


def _split(polygon, point, angle):
    """Cuts a convex polygon by the line through point at angle."""
    nx, ny = -math.sin(angle), math.cos(angle)
    side = [(x - point[0]) * nx + (y - point[1]) * ny for x, y in polygon]
    left, right = [], []
    for i, p in enumerate(polygon):
        q, sp, sq = polygon[(i + 1) % len(polygon)], side[i], side[(i + 1) % len(polygon)]
        (left if sp >= 0 else right).append(p)
        if (sp >= 0) != (sq >= 0):
            t = sp / (sp - sq)
            cut = (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)
            left.append(cut)
            right.append(cut)
    return [part for part in (left, right) if len(part) >= 3]


def impacts(sheet):
    """0 scorch streaking along +x, 1 fireball, 2 ground flash, 3 a light
    dust burst that the effects tint."""
    svg = Svg(sheet.size)
    rng = random.Random(sheet.seed)
    smoke = noise.hex_colour(sheet.colours["smoke"])
    x0, y0, side = cell_rect(sheet.size, 0)
    n = _scale_of(sheet, side)
    stops = [(0.0, (14, 9, 7)), (0.6, (40, 26, 18)), (1.0, (78, 56, 40))]
    soot = noise.puff(n, sheet.seed, stops, density=0.85, radius=0.78, frequency=4, squash=0.62)
    px, py = x0 + 0.405 * side, y0 + 0.56 * side
    svg.image(noise.data_uri(n, soot), px - side * 0.36, py - side * 0.4, side * 0.9, side * 0.8)
    for k in range(6):
        a = rng.uniform(-0.5, 0.5)
        length = side * rng.uniform(0.22, 0.42)
        tip = (px + math.cos(a) * length, py + math.sin(a) * length)
        sidestep = side * 0.05
        d = poly([(px - math.sin(a) * sidestep, py + math.cos(a) * sidestep), tip,
                  (px + math.sin(a) * sidestep, py - math.cos(a) * sidestep)])
        svg.add(f'<path d="{d}" fill="#120a06" opacity="0.22"/>')
    x0, y0, side = cell_rect(sheet.size, 1)
    ball = noise.fireball(n, sheet.seed + 1)
    cx, cy = x0 + 0.45 * side, y0 + 0.54 * side
    svg.image(noise.data_uri(n, ball), cx - side * 0.44, cy - side * 0.44, side * 0.88, side * 0.88)
    core = svg.radial([(0, "#ffffff", 0.9), (0.4, "#fff2b0", 0.5), (1, "#ffb040", 0)])
    svg.add(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{side * 0.2:.1f}" fill="{core}"/>')
    x0, y0, side = cell_rect(sheet.size, 2)
    cx, cy = x0 + 0.46 * side, y0 + 0.58 * side
    glow = svg.radial([(0, "#ffffff", 1), (0.18, "#fff6c8", 0.95), (0.45, "#ffb24a", 0.55), (0.75, "#e0601a", 0.18),
                       (1, "#a03010", 0)])
    svg.add(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{side * 0.42:.1f}" fill="{glow}"/>')
    rays = []
    for k in range(12):
        a = 2 * math.pi * k / 12 + rng.uniform(-0.12, 0.12)
        length = side * rng.uniform(0.28, 0.44)
        width = 0.07
        rays.append(poly([(cx + math.cos(a - width) * side * 0.06, cy + math.sin(a - width) * side * 0.06),
                          (cx + math.cos(a) * length, cy + math.sin(a) * length),
                          (cx + math.cos(a + width) * side * 0.06, cy + math.sin(a + width) * side * 0.06)]))
    ray_fill = svg.radial([(0, "#ffffff", 0.95), (0.5, "#ffd27a", 0.6), (1, "#ff8a30", 0)], cx=0.5, cy=0.5, r=0.5)
    svg.add(f'<g transform="translate({cx:.1f} {cy:.1f})"><path transform="translate({-cx:.1f} {-cy:.1f})" d="{" ".join(rays)}" fill="{ray_fill}"/></g>')
    x0, y0, side = cell_rect(sheet.size, 3)
    stops = [(0.0, tuple(v * 0.62 for v in smoke)), (0.55, tuple(v * 0.86 for v in smoke)), (1.0, smoke)]
    burst = noise.puff(n, sheet.seed + 3, stops, density=0.95, radius=0.84, frequency=4, hole=0.0)
    svg.image(noise.data_uri(n, burst), x0 + side * 0.04, y0 + side * 0.04, side * 0.92, side * 0.92)
    return svg.text()


def _flame(svg, px, py, length, width, core, body, edge, lobes=0, rng=None):
    """A flame cone from (px, py) along +x."""
    tip = px + length
    d = (f"M{px:.1f} {py:.1f} C{px + length * 0.2:.1f} {py - width:.1f} {px + length * 0.6:.1f} {py - width * 0.8:.1f} "
         f"{tip:.1f} {py:.1f} C{px + length * 0.6:.1f} {py + width * 0.8:.1f} {px + length * 0.2:.1f} {py + width:.1f} {px:.1f} {py:.1f} Z")
    fill = svg.linear([(0, core, 1), (0.25, body, 0.95), (0.75, edge, 0.6), (1, edge, 0)])
    svg.add(f'<path d="{d}" fill="{fill}"/>')
    inner = (f"M{px:.1f} {py:.1f} C{px + length * 0.15:.1f} {py - width * 0.45:.1f} {px + length * 0.4:.1f} {py - width * 0.3:.1f} "
             f"{px + length * 0.62:.1f} {py:.1f} C{px + length * 0.4:.1f} {py + width * 0.3:.1f} {px + length * 0.15:.1f} {py + width * 0.45:.1f} {px:.1f} {py:.1f} Z")
    svg.add(f'<path d="{inner}" fill="{svg.linear([(0, "#ffffff", 1), (0.6, core, 0.8), (1, core, 0)])}"/>')
    for k in range(lobes):
        sign = -1 if k % 2 else 1
        a = sign * (0.7 + 0.25 * (k // 2))
        lx, ly = px + length * 0.22, py
        ex, ey = lx + math.cos(a) * length * 0.45, ly + math.sin(a) * length * 0.45
        d = poly([(lx, ly - width * 0.18), (ex, ey), (lx + length * 0.1, ly + width * 0.18)])
        svg.add(f'<path d="{d}" fill="{body}" opacity="0.7"/>')


def muzzles(sheet):
    """0 cannon flash, 1 small arms flash, 2 rocket exhaust, 3 a wide cannon
    blast (its left 36 pixels are never drawn); all along +x."""
    svg = Svg(sheet.size)
    rng = random.Random(sheet.seed)
    flash = sheet.colours["flash"]
    x0, y0, side = cell_rect(sheet.size, 0)
    px, py = x0 + 0.101 * side, y0 + 0.572 * side
    halo = svg.radial([(0, "#fff8e0", 0.8), (0.5, flash, 0.3), (1, flash, 0)])
    svg.add(f'<ellipse cx="{px + side * 0.22:.1f}" cy="{py:.1f}" rx="{side * 0.3:.1f}" ry="{side * 0.2:.1f}" fill="{halo}"/>')
    _flame(svg, px, py, side * 0.82, side * 0.17, "#fffbe8", flash, "#ff7a22", lobes=4)
    x0, y0, side = cell_rect(sheet.size, 1)
    px, py = x0 + 0.14 * side, y0 + 0.57 * side
    halo = svg.radial([(0, "#fffbe8", 0.9), (0.5, flash, 0.35), (1, flash, 0)])
    svg.add(f'<circle cx="{px + side * 0.1:.1f}" cy="{py:.1f}" r="{side * 0.2:.1f}" fill="{halo}"/>')
    _flame(svg, px, py, side * 0.62, side * 0.12, "#fffbe8", flash, "#ff8a30", lobes=2)
    x0, y0, side = cell_rect(sheet.size, 2)
    px, py = x0 + 0.105 * side, y0 + 0.5 * side
    _flame(svg, px, py, side * 0.85, side * 0.14, "#ffffff", "#ffd890", "#ff6a20")
    cone = svg.linear([(0, "#d8f4ff", 0.95), (0.4, "#8ad0ff", 0.5), (1, "#5090ff", 0)])
    svg.add(f'<path d="M{px:.1f} {py - side * 0.05:.1f} L{px + side * 0.32:.1f} {py:.1f} L{px:.1f} {py + side * 0.05:.1f} Z" fill="{cone}"/>')
    x0, y0, side = cell_rect(sheet.size, 3)
    usable = side - 36
    px, py = x0 + 36 + 0.075 * usable, y0 + 0.5 * side
    halo = svg.radial([(0, "#ffffff", 0.85), (0.4, flash, 0.45), (1, "#ff7a22", 0)])
    svg.add(f'<ellipse cx="{px + usable * 0.3:.1f}" cy="{py:.1f}" rx="{usable * 0.36:.1f}" ry="{side * 0.3:.1f}" fill="{halo}"/>')
    _flame(svg, px, py, usable * 0.9, side * 0.2, "#fffbe8", flash, "#ff6a1a", lobes=6)
    for k in range(6):
        a = rng.uniform(-0.9, 0.9)
        sx, sy = px + usable * rng.uniform(0.1, 0.3), py
        ex, ey = sx + math.cos(a) * usable * rng.uniform(0.3, 0.55), sy + math.sin(a) * usable * rng.uniform(0.3, 0.55)
        svg.add(f'<path d="M{sx:.1f} {sy:.1f} L{ex:.1f} {ey:.1f}" stroke="#fff0c0" stroke-width="3" stroke-linecap="round" opacity="0.7"/>')
    return svg.text()


# (nose fraction from the top, tail pivot fraction) of the missile bodies
MISSILE_SHAPES = ((0.16, 0.85, 0.07), (0.10, 0.85, 0.055), (0.15, 0.85, 0.05), (0.022, 0.916, 0.06))


def missiles(sheet):
    """Bodies pointing up: 0 missile (white, tinted for gas), 1 turret rocket,
    2 rocket, 3 the palace missile."""
    svg = Svg(sheet.size)
    body, band = sheet.colours["body"], sheet.colours["band"]
    for cell, (nose, tail, half) in enumerate(MISSILE_SHAPES):
        x0, y0, side = cell_rect(sheet.size, cell)
        cx = x0 + side / 2
        top, bottom, w = y0 + nose * side, y0 + tail * side, half * side
        length = bottom - top
        shade = svg.linear([(0, mix(body, "#000000", 0.5), 1), (0.35, "#ffffff", 1), (0.6, body, 1), (1, mix(body, "#000000", 0.6), 1)])
        cone = top + length * (0.22 if cell != 3 else 0.12)
        fin_top = bottom - length * (0.28 if cell != 3 else 0.16)
        fin_w = w * (2.4 if cell != 1 else 2.0)
        fins = (f"M{cx - w:.1f} {fin_top:.1f} L{cx - fin_w:.1f} {bottom + w * 0.2:.1f} L{cx - w:.1f} {bottom - w * 0.3:.1f} Z "
                f"M{cx + w:.1f} {fin_top:.1f} L{cx + fin_w:.1f} {bottom + w * 0.2:.1f} L{cx + w:.1f} {bottom - w * 0.3:.1f} Z")
        svg.add(f'<path d="{fins}" fill="{mix(band, "#000000", 0.2)}" stroke="#1a1a1e" stroke-width="{side * 0.004:.1f}"/>')
        hull = (f"M{cx:.1f} {top:.1f} C{cx + w * 0.7:.1f} {top + (cone - top) * 0.3:.1f} {cx + w:.1f} {cone - (cone - top) * 0.3:.1f} "
                f"{cx + w:.1f} {cone:.1f} L{cx + w:.1f} {bottom:.1f} L{cx - w:.1f} {bottom:.1f} L{cx - w:.1f} {cone:.1f} "
                f"C{cx - w:.1f} {cone - (cone - top) * 0.3:.1f} {cx - w * 0.7:.1f} {top + (cone - top) * 0.3:.1f} {cx:.1f} {top:.1f} Z")
        svg.add(f'<path d="{hull}" fill="{shade}" stroke="#1a1a1e" stroke-width="{side * 0.005:.1f}" stroke-linejoin="round"/>')
        bands = [cone + length * 0.04, fin_top - length * 0.08] if cell != 2 else [cone + length * 0.1]
        for b in bands:
            svg.add(f'<path d="M{cx - w:.1f} {b:.1f} H{cx + w:.1f} V{b + length * 0.035:.1f} H{cx - w:.1f} Z" fill="{band}" opacity="0.9"/>')
        if cell == 3:
            svg.add(f'<path d="M{cx - w * 0.35:.1f} {cone:.1f} V{fin_top:.1f}" stroke="#ffffff" stroke-width="{w * 0.25:.1f}" opacity="0.4"/>')
        svg.add(f'<path d="M{cx - w * 0.7:.1f} {bottom:.1f} H{cx + w * 0.7:.1f} V{bottom + w * 0.35:.1f} H{cx - w * 0.7:.1f} Z" fill="#2a2a30"/>')
    return svg.text()


def trails(sheet):
    """0 cannon tracer, 1 a thin tracer in the band y 264..376 of the cell,
    2 and 3 smoke puffs of the trails (3 also the muzzle smoke)."""
    svg = Svg(sheet.size)
    smoke = noise.hex_colour(sheet.colours["smoke"])
    x0, y0, side = cell_rect(sheet.size, 0)
    head, mid = x0 + 0.858 * side, y0 + 0.512 * side
    glow = svg.linear([(0, "#ff9a40", 0), (0.6, "#ffb050", 0.45), (0.92, "#ffe8a0", 0.95), (1, "#ffffff", 1)])
    svg.add(f'<path d="M{x0 + 0.04 * side:.1f} {mid:.1f} L{head:.1f} {mid - side * 0.1:.1f} '
            f'A{side * 0.1:.1f} {side * 0.1:.1f} 0 0 1 {head:.1f} {mid + side * 0.1:.1f} Z" fill="{glow}"/>')
    core = svg.linear([(0, "#fff0c0", 0), (0.7, "#fff6d8", 0.8), (1, "#ffffff", 1)])
    svg.add(f'<path d="M{x0 + 0.3 * side:.1f} {mid:.1f} L{head:.1f} {mid - side * 0.035:.1f} '
            f'A{side * 0.035:.1f} {side * 0.035:.1f} 0 0 1 {head:.1f} {mid + side * 0.035:.1f} Z" fill="{core}"/>')
    x0, y0, side = cell_rect(sheet.size, 1)
    band_top = y0 + 264 * side / 624
    band = 112 * side / 624
    head, mid = x0 + 0.848 * side, band_top + band / 2
    glow = svg.linear([(0, "#ffd060", 0), (0.7, "#ffe080", 0.6), (1, "#ffffff", 1)])
    svg.add(f'<path d="M{x0 + 0.05 * side:.1f} {mid:.1f} L{head:.1f} {mid - band * 0.42:.1f} '
            f'A{band * 0.42:.1f} {band * 0.42:.1f} 0 0 1 {head:.1f} {mid + band * 0.42:.1f} Z" fill="{glow}"/>')
    svg.add(f'<path d="M{x0 + 0.35 * side:.1f} {mid:.1f} L{head:.1f} {mid - band * 0.14:.1f} '
            f'A{band * 0.14:.1f} {band * 0.14:.1f} 0 0 1 {head:.1f} {mid + band * 0.14:.1f} Z" fill="#ffffff" opacity="0.9"/>')
    for cell, tone in ((2, 1.0), (3, 0.9)):
        x0, y0, side = cell_rect(sheet.size, cell)
        n = _scale_of(sheet, side)
        base = tuple(v * tone for v in smoke)
        stops = [(0.0, tuple(v * 0.6 for v in base)), (0.6, tuple(v * 0.85 for v in base)), (1.0, base)]
        image = noise.puff(n, sheet.seed + cell, stops, density=0.9, radius=0.8, frequency=3)
        svg.image(noise.data_uri(n, image), x0 + side * 0.04, y0 + side * 0.04, side * 0.92, side * 0.92)
    return svg.text()


def sonic(sheet):
    """Crescent wave fronts travelling along +x."""
    size = sheet.size
    svg = Svg(size)
    wave = sheet.colours["wave"]
    c = size / 2
    glow = svg.radial([(0, wave, 0.0), (0.55, wave, 0.08), (0.8, wave, 0.3), (1, wave, 0)])
    svg.add(f'<circle cx="{c:.1f}" cy="{c:.1f}" r="{size * 0.48:.1f}" fill="{glow}"/>')
    for k, (radius, width, opacity) in enumerate(((0.44, 0.05, 0.95), (0.34, 0.035, 0.75), (0.24, 0.025, 0.55))):
        r = size * radius
        a = 1.05
        sx, sy = c - r * 0.55 + r * math.cos(-a), c + r * math.sin(-a)
        ex, ey = c - r * 0.55 + r * math.cos(a), c + r * math.sin(a)
        d = f"M{sx:.1f} {sy:.1f} A{r:.1f} {r:.1f} 0 0 1 {ex:.1f} {ey:.1f}"
        svg.add(f'<path d="{d}" fill="none" stroke="{wave}" stroke-width="{size * width * 2:.1f}" stroke-linecap="round" opacity="{opacity * 0.35:.2f}"/>')
        svg.add(f'<path d="{d}" fill="none" stroke="{wave}" stroke-width="{size * width:.1f}" stroke-linecap="round" opacity="{opacity:.2f}"/>')
        svg.add(f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="{size * width * 0.3:.1f}" stroke-linecap="round" opacity="{opacity:.2f}"/>')
    return svg.text()


def warheads(sheet):
    """Sixteen frames of the palace missile's blast, row by row: a flash that
    swells into a fireball and rolls away as smoke."""
    size = sheet.size
    svg = Svg(size)
    frame = size / 4
    n = max(24, int(frame / sheet.detail))
    fire = noise.hex_colour(sheet.colours["fire"])
    for k in range(16):
        x0, y0 = (k % 4) * frame, (k // 4) * frame
        t = k / 15
        cx, cy = x0 + frame / 2, y0 + frame / 2
        svg.clip(x0 + 3, y0 + 3, frame - 6, frame - 6)
        smoke_stops = [(0.0, (38, 30, 28)), (0.6, (92, 78, 70)), (1.0, (150, 134, 120))]
        if k >= 3:
            density = 0.95 * (1 - t * 0.75)
            smoke = noise.puff(n, sheet.seed + 7 * k, smoke_stops, density=density, radius=0.9, frequency=4, hole=0.2 * t)
            side = frame * (0.3 + 0.17 * t)
            svg.image(noise.data_uri(n, smoke), cx - side, cy - side, side * 2, side * 2)
        heat = max(0.0, 1 - t * 1.3)
        if heat > 0:
            ball = noise.fireball(n, sheet.seed + 13 * k, heat=0.6 + heat, radius=0.9)
            side = frame * (0.2 + 0.3 * min(1.0, k / 5)) * (1.0 if k < 8 else 1 - (k - 8) / 10)
            svg.image(noise.data_uri(n, ball), cx - side, cy - side, side * 2, side * 2, opacity=min(1.0, 0.3 + heat))
        if k < 4:
            flash = svg.radial([(0, "#ffffff", 1), (0.3, "#fff4c0", 0.8), (0.7, "#%02x%02x%02x" % fire, 0.3), (1, "#ff6020", 0)])
            r = frame * (0.22 + 0.08 * k)
            svg.add(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r:.1f}" fill="{flash}" opacity="{1 - k * 0.22:.2f}"/>')
        svg.end()
    return svg.text()


DRAW = {"craters": craters, "ruins": ruins, "paving": paving, "impacts": impacts, "muzzles": muzzles,
        "missiles": missiles, "trails": trails, "sonic": sonic, "warheads": warheads}
