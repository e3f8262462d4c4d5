"""Procedural raster pieces for the combat sheets: seeded value noise and
small RGBA images (smoke, fire, scorch, rubble texture) that the sheets embed
and rsvg-convert scales up. Pure Python, so the images stay small (a few
hundred pixels a side); the vector shapes on top of them carry the detail."""

import base64
import math

from . import asset_png


def _hash(ix, iy, seed):
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0


def _smooth(t):
    return t * t * (3.0 - 2.0 * t)


def value_noise(n, frequency, octaves, seed, falloff=0.55):
    """n*n floats in about 0..1: octaves of smoothly interpolated lattice
    values, the first with `frequency` lattice cells across the image."""
    total = [0.0] * (n * n)
    amplitude, norm = 1.0, 0.0
    for octave in range(octaves):
        f = frequency << octave
        lattice = [[_hash(x, y, seed + 977 * octave) for x in range(f + 2)] for y in range(f + 2)]
        xs = []
        for px in range(n):
            u = (px + 0.5) * f / n
            i = int(u)
            xs.append((i, _smooth(u - i)))
        for py in range(n):
            v = (py + 0.5) * f / n
            j = int(v)
            t = _smooth(v - j)
            top, bottom = lattice[j], lattice[j + 1]
            row = [a + (b - a) * t for a, b in zip(top, bottom)]
            base = py * n
            for px, (i, s) in enumerate(xs):
                a = row[i]
                total[base + px] += (a + (row[i + 1] - a) * s) * amplitude
        norm += amplitude
        amplitude *= falloff
    return [value / norm for value in total]


def clamp(v, low=0.0, high=1.0):
    return low if v < low else high if v > high else v


def ramp(stops, t):
    """Colour (r, g, b) at t on a list of (position, (r, g, b)) stops."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            k = (t - p0) / (p1 - p0) if p1 > p0 else 0.0
            return tuple(a + (b - a) * k for a, b in zip(c0, c1))
    return stops[-1][1]


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def render(n, shade):
    """An n*n RGBA image: shade(x, y) -> (r, g, b, a) with x, y in -1..1 across
    the image (pixel centres) and channels 0..255 (clamped)."""
    pixels = bytearray(n * n * 4)
    at = 0
    coords = [(2.0 * (i + 0.5) / n) - 1.0 for i in range(n)]
    for y in coords:
        for x in coords:
            r, g, b, a = shade(x, y)
            pixels[at] = 0 if r < 0 else 255 if r > 255 else int(r)
            pixels[at + 1] = 0 if g < 0 else 255 if g > 255 else int(g)
            pixels[at + 2] = 0 if b < 0 else 255 if b > 255 else int(b)
            pixels[at + 3] = 0 if a < 0 else 255 if a > 255 else int(a)
            at += 4
    return pixels


def data_uri(n, pixels):
    return "data:image/png;base64," + base64.b64encode(asset_png.encode_rgba(n, n, pixels)).decode("ascii")


def sampler(field, n):
    """Nearest lookup into an n*n field by x, y in -1..1."""
    def at(x, y):
        ix = int((x + 1.0) * 0.5 * n)
        iy = int((y + 1.0) * 0.5 * n)
        ix = 0 if ix < 0 else n - 1 if ix >= n else ix
        iy = 0 if iy < 0 else n - 1 if iy >= n else iy
        return field[iy * n + ix]
    return at


def puff(n, seed, stops, density=1.0, radius=0.86, frequency=4, octaves=4, squash=1.0, hole=0.0):
    """A ragged round cloud: noise-edged disc coloured along `stops` by its
    noise value (darker in the folds), alpha fading to nothing at the rim.
    `hole` > 0 thins the centre (a ring of smoke)."""
    field = value_noise(n, frequency, octaves, seed)
    detail = value_noise(n, frequency * 4, 2, seed + 5)
    noise = sampler(field, n)
    fine = sampler(detail, n)

    def shade(x, y):
        v = noise(x, y)
        d = math.hypot(x, y / squash) / radius
        edge = clamp((1.0 - d) * 2.6 + (v - 0.5) * 2.2)
        if hole:
            edge *= clamp((d - hole) * 4.0 + 0.3 + (v - 0.5))
        t = clamp(v * 1.25 - 0.12 + (fine(x, y) - 0.5) * 0.3)
        r, g, b = ramp(stops, t)
        a = 255 * density * edge * clamp(0.55 + v)
        return r, g, b, a
    return render(n, shade)


def fireball(n, seed, heat=1.0, radius=0.82, frequency=3):
    """A burning ball: white-hot core, orange body, dark smoky fringe."""
    field = value_noise(n, frequency, 4, seed)
    noise = sampler(field, n)
    stops = [(0.0, (70, 28, 14)), (0.3, (190, 62, 18)), (0.55, (246, 138, 36)),
             (0.78, (255, 214, 110)), (1.0, (255, 252, 226))]

    def shade(x, y):
        v = noise(x, y)
        d = math.hypot(x, y) / radius
        body = clamp((1.0 - d) * 2.2 + (v - 0.5) * 1.8)
        t = clamp((1.0 - d) * 1.1 * heat + (v - 0.5) * 0.9)
        r, g, b = ramp(stops, t)
        return r, g, b, 255 * body
    return render(n, shade)


def ground_texture(n, seed, stops, frequency=6, octaves=4):
    """An opaque mottled surface along `stops` (rubble floors, concrete)."""
    field = value_noise(n, frequency, octaves, seed)
    noise = sampler(field, n)

    def shade(x, y):
        r, g, b = ramp(stops, clamp(noise(x, y) * 1.3 - 0.15))
        return r, g, b, 255
    return render(n, shade)
