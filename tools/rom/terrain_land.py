"""The four land drawings blended into every terrain tile: 0 sand, 1 rock,
2 spice, 3 the shading of dunes and stones. Each is drawn on 1168 x 1168
and repeats every 1024 units, so the game's cross-fade of the extra 144
units joins identical pixels and the texture tiles without a seam. Plain
SVG: filled paths and one background rectangle."""

import math
import random

DRAWN = 1168
PERIOD = 1024


def _fmt(v):
    text = f"{v:.1f}"
    return text[:-2] if text.endswith(".0") else text


class Drawing:
    def __init__(self, background):
        self.parts = [f'<rect width="{DRAWN}" height="{DRAWN}" fill="{background}"/>']

    def path(self, points, fill, opacity, sharp=False, reach=0.0):
        """A polygon or smooth blob through points (x, y), repeated wherever a
        copy shifted by the period reaches into the drawing."""
        xs = [x for x, _ in points]
        ys = [y for _, y in points]
        for ox in (-PERIOD, 0, PERIOD):
            for oy in (-PERIOD, 0, PERIOD):
                if max(xs) + ox < -reach or min(xs) + ox > DRAWN + reach:
                    continue
                if max(ys) + oy < -reach or min(ys) + oy > DRAWN + reach:
                    continue
                moved = [(x + ox, y + oy) for x, y in points]
                d = self._polygon_path(moved) if sharp else self._smooth_path(moved)
                self.parts.append(f'<path d="{d}" fill="{fill}" fill-opacity="{opacity:.2f}"/>')

    @staticmethod
    def _polygon_path(points):
        return "M" + "L".join(f"{_fmt(x)} {_fmt(y)}" for x, y in points) + "Z"

    @staticmethod
    def _smooth_path(points):
        """A closed curve through the midpoints, the points as its controls."""
        n = len(points)
        mids = [((points[i][0] + points[(i + 1) % n][0]) / 2, (points[i][1] + points[(i + 1) % n][1]) / 2)
                for i in range(n)]
        d = [f"M{_fmt(mids[-1][0])} {_fmt(mids[-1][1])}"]
        for i in range(n):
            px, py = points[i]
            mx, my = mids[i]
            d.append(f"Q{_fmt(px)} {_fmt(py)} {_fmt(mx)} {_fmt(my)}")
        d.append("Z")
        return "".join(d)

    def text(self):
        body = "\n".join(self.parts)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{DRAWN}" height="{DRAWN}" '
                f'viewBox="0 0 {DRAWN} {DRAWN}">\n{body}\n</svg>\n')


def _blob(rng, x, y, radius, corners, roughness, stretch=1.0, angle=0.0):
    points = []
    for i in range(corners):
        a = 2 * math.pi * i / corners
        r = radius * (1 + roughness * (rng.random() - 0.5) * 2)
        px, py = math.cos(a) * r * stretch, math.sin(a) * r
        points.append((x + px * math.cos(angle) - py * math.sin(angle), y + px * math.sin(angle) + py * math.cos(angle)))
    return points


def _ribbon(rng, x, y, length, width, angle, bend):
    """A long thin curved stroke as a closed outline: a wind ripple or crack."""
    steps = 6
    top, bottom = [], []
    for i in range(steps + 1):
        t = i / steps - 0.5
        along = t * length
        across = bend * length * (t * t - 0.25) + width * 0.0
        half = width * (1 - (2 * t) ** 2) ** 0.5 / 2 + 0.4
        cx = x + along * math.cos(angle) - across * math.sin(angle)
        cy = y + along * math.sin(angle) + across * math.cos(angle)
        nx, ny = -math.sin(angle), math.cos(angle)
        top.append((cx + nx * half, cy + ny * half))
        bottom.append((cx - nx * half, cy - ny * half))
    return top + bottom[::-1]


def draw(settings):
    """settings: background, layers of (kind, colours, count, size range,
    opacity, seed); returns the SVG text."""
    drawing = Drawing(settings["background"])
    rng = random.Random(settings["seed"])
    for layer in settings["layers"]:
        kind, colours, count, (low, high), opacity = layer
        for n in range(count):
            x = rng.random() * PERIOD
            y = rng.random() * PERIOD
            size = low + (high - low) * rng.random() ** 1.5
            colour = colours[n % len(colours)]
            if kind == "patches":
                points = _blob(rng, x, y, size, 9, 0.35, stretch=0.7 + 0.6 * rng.random(), angle=rng.random() * math.pi)
            elif kind == "facets":
                points = _blob(rng, x, y, size, 5 + n % 3, 0.45, angle=rng.random() * math.pi)
            elif kind == "grains":
                points = _blob(rng, x, y, size, 6, 0.3)
            elif kind == "ripples":
                angle = settings["wind"] + (rng.random() - 0.5) * 0.5
                points = _ribbon(rng, x, y, size, max(2.0, size * 0.06), angle, 0.12 * (rng.random() - 0.3))
            elif kind == "cracks":
                points = _ribbon(rng, x, y, size, max(2.0, size * 0.05), rng.random() * math.pi, 0.3 * (rng.random() - 0.5))
            else:
                raise ValueError(kind)
            drawing.path(points, colour, opacity, sharp=kind in ("facets", "cracks"), reach=high)
    return drawing.text()
