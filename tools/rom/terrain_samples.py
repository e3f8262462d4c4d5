"""Terrain samples: for every terrain code a 16 x 16 grid of four channel
bytes, made from a few parameters per family.

Channel 0 raises rock, channel 1 spice, channel 2 darkens the sand and
channel 3 shades: 126 is neutral, higher is shadow, lower is light. A tile
is drawn from the samples of its cell and its eight neighbours, so every
sample must join itself on all four sides (the fields below repeat every
16 sample cells) and the samples of one family must join one another: what
varies from code to code is kept away from the sample's edges."""

import math

SIDE = 16
NEUTRAL = 126
# Edge bits of a spice code: the neighbour on that side holds spice.
NORTH, EAST, SOUTH, WEST = 1, 2, 4, 8


def _hash(seed, i, j):
    h = (seed * 0x27D4EB2D) ^ (i * 0x165667B1) ^ (j * 0x9E3779B1)
    h &= 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 0x2C1B3C6D) & 0xFFFFFFFF
    h ^= h >> 12
    h = (h * 0x297A2D39) & 0xFFFFFFFF
    h ^= h >> 15
    return h / 4294967296.0


def _smooth(t):
    return t * t * (3 - 2 * t)


def smoothstep(low, high, v):
    if high <= low:
        return 1.0 if v >= high else 0.0
    return _smooth(min(1.0, max(0.0, (v - low) / (high - low))))


def noise(seed, lattice, x, y):
    """Value noise in 0..1 that repeats every SIDE cells: lattice points per side."""
    gx = x * lattice / SIDE
    gy = y * lattice / SIDE
    i0 = math.floor(gx)
    j0 = math.floor(gy)
    fx = _smooth(gx - i0)
    fy = _smooth(gy - j0)

    def corner(i, j):
        return _hash(seed, i % lattice, j % lattice)

    top = corner(i0, j0) * (1 - fx) + corner(i0 + 1, j0) * fx
    bottom = corner(i0, j0 + 1) * (1 - fx) + corner(i0 + 1, j0 + 1) * fx
    return top * (1 - fy) + bottom * fy


def fbm(seed, x, y):
    """Three octaves, 0..1, repeating every SIDE cells."""
    return (0.5 * noise(seed, 2, x, y) + 0.3 * noise(seed + 1, 4, x, y) + 0.2 * noise(seed + 2, 8, x, y))


def edge_distance(x, y):
    return min(x, SIDE - x, y, SIDE - y)


def interior(x, y, margin):
    """0 near the sample's edges, 1 inside: where a code may differ from its family."""
    return smoothstep(margin, margin + 3, edge_distance(x, y))


def torus_delta(a, b):
    d = (a - b) % SIDE
    return d - SIDE if d > SIDE / 2 else d


class Sample:
    def __init__(self):
        self.channels = [[[0.0] * SIDE for _ in range(SIDE)] for _ in range(4)]

    def set(self, k, fn):
        for r in range(SIDE):
            for c in range(SIDE):
                self.channels[k][r][c] = fn(c + 0.5, r + 0.5)

    def to_bytes(self):
        out = bytearray(1024)
        for r in range(SIDE):
            for c in range(SIDE):
                for k in range(4):
                    out[(r * SIDE + c) * 4 + k] = max(0, min(255, int(round(self.channels[k][r][c]))))
        return bytes(out)


class Ground:
    """The open sand every family fades to: channel 2 and 3 fields."""

    def __init__(self, seed, shade_base, shade_range, tone):
        self.seed = seed
        self.shade_base = shade_base
        self.shade_range = shade_range
        self.tone = tone

    def shade(self, x, y):
        return self.shade_base + self.shade_range * fbm(self.seed, x, y)

    def light(self, x, y):
        return NEUTRAL + self.tone * (2 * fbm(self.seed + 7, x, y) - 1)


def sand(ground, code, variation, margin):
    s = Sample()
    w = lambda x, y: interior(x, y, margin) * variation
    s.set(2, lambda x, y: ground.shade(x, y) + w(x, y) * (fbm(code * 31 + 5, x, y) - 0.5) * 2)
    s.set(3, lambda x, y: ground.light(x, y) + w(x, y) * 0.5 * (fbm(code * 31 + 9, x, y) - 0.5) * 2)
    return s


def dunes(ground, code, p):
    """Parallel drift ridges with a gentle lit windward side and a dark slip
    face; each code bends its stretch of ridge its own way."""
    s = Sample()
    a, b = p["ridges"]
    windward = p["windward"]

    def phase(x, y):
        t = (a * x + b * y) / SIDE
        t += p["wander"] * (noise(p["seed"], 2, x, y) - 0.5)
        t += p["bend"] * interior(x, y, p["margin"]) * (noise(p["seed"] + code * 13, 2, x, y) - 0.5)
        return t % 1.0

    def height(t):
        if t < windward:
            return math.sin(math.pi / 2 * t / windward) ** 2
        return math.cos(math.pi / 2 * (t - windward) / (1 - windward)) ** 2

    def slope(t):
        if t < windward:
            return math.sin(math.pi * t / windward) * math.pi / (2 * windward)
        return -math.sin(math.pi * (t - windward) / (1 - windward)) * math.pi / (2 * (1 - windward))

    steepest = math.pi / (2 * (1 - windward))
    s.set(2, lambda x, y: ground.shade(x, y) + p["height"] * height(phase(x, y)))

    def light(x, y):
        g = slope(phase(x, y)) / steepest
        return ground.light(x, y) + (p["shadow"] * -g if g < 0 else -p["lit"] * g * steepest * (1 - windward) * 2)

    s.set(3, light)
    return s


def rock(ground, code, p):
    """A plateau: channel 0 high everywhere with a rolling relief, dark cracks
    and lit ledges; each code has its own cracks inside the sample."""
    s = Sample()
    seed = p["seed"]
    w = lambda x, y: interior(x, y, p["margin"])

    def relief(x, y):
        shared = fbm(seed, x, y)
        own = fbm(seed + code * 17, x, y)
        return shared + p["variation"] * w(x, y) * (own - shared)

    s.set(0, lambda x, y: p["level"] + p["relief"] * (relief(x, y) - 0.5) * 2)
    s.set(2, ground.shade)

    def crack(x, y, n):
        v = 0.7 * noise(n, 2, x, y) + 0.3 * noise(n + 1, 4, x, y)
        return max(0.0, 1 - abs(v - 0.5) * p["crack_width"])

    def light(x, y):
        shared = crack(x, y, seed + 3)
        own = crack(x, y, seed + code * 29 + 3)
        dark = shared + w(x, y) * (own - shared)
        ledge = noise(seed + 11, 4, x, y) - noise(seed + 11, 4, x - 1, y - 1)
        return NEUTRAL + p["cracks"] * dark - p["ledges"] * max(0.0, ledge) * 4

    s.set(3, light)
    return s


class BoulderField:
    """Stones with flat tops and steep sides. Stones on a torus are shared by
    the family, so that a stone on a sample's edge goes on in the next one."""

    def __init__(self, seed, count, sizes, wrap, margin=0.0):
        self.wrap = wrap
        self.stones = []
        for n in range(count):
            room = SIDE - 2 * margin
            x = margin + _hash(seed, n, 1) * room
            y = margin + _hash(seed, n, 2) * room
            radius = sizes[0] + (sizes[1] - sizes[0]) * _hash(seed, n, 3)
            self.stones.append((x, y, radius, 0.8 + 0.4 * _hash(seed, n, 4)))

    def height(self, x, y):
        top = 0.0
        for sx, sy, radius, squash in self.stones:
            ex = torus_delta(x, sx) if self.wrap else x - sx
            ey = torus_delta(y, sy) if self.wrap else y - sy
            d = math.hypot(ex * squash, ey / squash) / radius
            top = max(top, 1 - smoothstep(0.55, 1.0, d))
        return top


def boulders(ground, code, p, big=0.0):
    """Stones on sand, lit on their upper left, dark on their lower right and
    casting a shadow there. big adds one outcrop in the middle (the crags)."""
    s = Sample()
    shared = BoulderField(p["seed"], p["stones"], p["sizes"], True)
    own = BoulderField(p["seed"] + code * 7 + 1, p["own_stones"], p["sizes"], False, p["margin"] + p["sizes"][1])
    if big > 0:
        own.stones.append((SIDE / 2, SIDE / 2, big, 1.1))

    def height(x, y):
        return max(shared.height(x, y), own.height(x, y) * interior(x, y, 0.5))

    rubble = lambda x, y: p["rubble"] * fbm(p["seed"] + 5, x, y)
    s.set(0, lambda x, y: rubble(x, y) + p["level"] * height(x, y))
    s.set(2, lambda x, y: ground.shade(x, y) + p["sink"] * height(x, y))

    def light(x, y):
        h = height(x, y)
        slope = height(x + 0.7, y + 0.7) - height(x - 0.7, y - 0.7)  # rising towards the lower right: lit
        cast = max(0.0, height(x - 1.6, y - 1.2) - h)
        return ground.light(x, y) - p["lit"] * max(0.0, slope) + p["shadow"] * max(0.0, -slope) + \
            p["shadow"] * 0.7 * cast

    s.set(3, light)
    return s


def paved(ground, code, p):
    s = Sample()
    slab = SIDE / p["slabs"]
    s.set(0, lambda x, y: p["level"] + p["wear"] * (fbm(p["seed"], x, y) - 0.5) * 2)
    s.set(2, ground.shade)

    def seam(x, y):
        dx = min(x % slab, slab - x % slab)
        dy = min(y % slab, slab - y % slab)
        return NEUTRAL + p["seams"] * max(0.0, 1 - min(dx, dy) / 0.9) - p["lit"] * (
            1 if 0.9 < x % slab < 1.9 or 0.9 < y % slab < 1.9 else 0)

    s.set(3, seam)
    return s


def spice_envelope(mask, x, y, p, seed):
    """1 where the field goes on, falling away towards sides without spice."""
    e = 1.0
    rag = p["rag"] * (noise(seed + 41, 4, x, y) - 0.5) * 2
    for bit, d in ((NORTH, y), (EAST, SIDE - x), (SOUTH, SIDE - y), (WEST, x)):
        if not mask & bit:
            e *= smoothstep(p["edge"][0], p["edge"][1], d + rag)
    return e


def spice(ground, mask, p, thin=None):
    """Thin spice: p alone. Thick spice: the thin field's level at its sides
    without thick neighbours, rising to the thick level inside."""
    s = Sample()
    seed = p["seed"]
    grain = lambda x, y: 1 + p["grain"] * (fbm(seed, x, y) - 0.5) * 2
    if thin is None:
        s.set(1, lambda x, y: p["level"] * spice_envelope(mask, x, y, p, seed) * grain(x, y))
    else:
        s.set(1, lambda x, y: (thin["level"] + (p["level"] - thin["level"]) * spice_envelope(mask, x, y, p, seed))
              * grain(x, y))
    s.set(2, ground.shade)
    s.set(3, lambda x, y: ground.light(x, y) + p["dapple"] * (noise(seed + 3, 8, x, y) - 0.5) * 2)
    return s
