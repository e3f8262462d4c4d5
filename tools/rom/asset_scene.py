"""Portrait scenes: a small text language of solid primitives (boxes,
extruded profiles, cylinders, balls, infantry figures) placed in 3-D, drawn
by an orthographic camera with flat shading and ground shadows into an SVG
picture of 807 x 469 units (one portrait cell).

A scene file holds one statement per line; # starts a comment line:
    backdrop dunes|rock|pad|air|empty   the setting behind the subject
    view yaw <deg> pitch <deg>          camera direction (default 32, 24)
    colour <name> #rrggbb               a named colour (parts.txt names many)
    part <name> ... end                 a reusable group of statements
    use <part> [at x y z] [yaw deg] [scale s]
    group [at x y z] [yaw deg] [scale s] ... end
    box x y z  sx sy sz  colour [yaw deg]
    prism width w  at x y z  colour  x,z x,z ...   (a convex side profile
                                                   extruded across y)
    cyl x1 y1 z1  x2 y2 z2  r [r2] colour [sides n]
    ball x y z r colour
    figure x y z colour [yaw deg] [pose stand|kneel|run] [scale s]
x points forward (the subject's front), y to its left, z up; units are
free, since the camera fits the subject to the cell.
"""

import math

from .errors import SourceError

WIDTH, HEIGHT = 807, 469
BACKDROPS = ("dunes", "rock", "pad", "air", "empty")
LIGHT = (0.45, 0.55, 0.70)


def _norm(v):
    length = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / length for c in v)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


class Transform:
    def __init__(self, at=(0.0, 0.0, 0.0), yaw=0.0, scale=1.0):
        self.at, self.yaw, self.scale = at, math.radians(yaw), scale

    def apply(self, p):
        c, s = math.cos(self.yaw), math.sin(self.yaw)
        x, y, z = (v * self.scale for v in p)
        return (self.at[0] + x * c - y * s, self.at[1] + x * s + y * c, self.at[2] + z)

    def then(self, outer):
        """This transform followed by outer, as one transform."""
        at = outer.apply(self.at)
        result = Transform(at, 0.0, self.scale * outer.scale)
        result.yaw = self.yaw + outer.yaw
        return result


class Solid:
    """A convex solid: vertices and faces (vertex index lists, counter-
    clockwise seen from outside), one colour; or a ball."""

    def __init__(self, colour, vertices=None, faces=None, ball=None):
        self.colour, self.vertices, self.faces, self.ball = colour, vertices or [], faces or [], ball


def box_solid(centre, size, colour, transform, yaw=0.0):
    hx, hy, hz = (s / 2 for s in size)
    local = Transform(centre, yaw)
    points = [(sx * hx, sy * hy, sz * hz) for sz in (-1, 1) for sy in (-1, 1) for sx in (-1, 1)]
    vertices = [transform.apply(local.apply(p)) for p in points]
    faces = [[0, 2, 3, 1], [4, 5, 7, 6], [0, 1, 5, 4], [2, 6, 7, 3], [0, 4, 6, 2], [1, 3, 7, 5]]
    return Solid(colour, vertices, faces)


def prism_solid(profile, width, at, colour, transform, yaw=0.0):
    local = Transform(at, yaw)
    # Counter-clockwise in the x-z plane seen from +y.
    area = sum(x0 * z1 - x1 * z0 for (x0, z0), (x1, z1) in zip(profile, profile[1:] + profile[:1]))
    if area > 0:
        profile = profile[::-1]
    n = len(profile)
    vertices = [transform.apply(local.apply((x, side * width / 2, z))) for side in (1, -1) for x, z in profile]
    faces = [list(range(n)), list(range(2 * n - 1, n - 1, -1))]
    for i in range(n):
        j = (i + 1) % n
        faces.append([j, i, n + i, n + j])
    return Solid(colour, vertices, faces)


def cylinder_solid(p1, p2, r1, r2, colour, transform, sides=14):
    axis = _norm(_sub(p2, p1))
    helper = (0.0, 0.0, 1.0) if abs(axis[2]) < 0.9 else (1.0, 0.0, 0.0)
    u = _norm(_cross(axis, helper))
    v = _cross(axis, u)
    vertices = []
    for centre, r in ((p1, r1), (p2, r2)):
        for k in range(sides):
            a = 2 * math.pi * k / sides
            vertices.append(transform.apply(tuple(centre[i] + (u[i] * math.cos(a) + v[i] * math.sin(a)) * max(r, 1e-4)
                                                  for i in range(3))))
    faces = [list(range(sides - 1, -1, -1)), list(range(sides, 2 * sides))]
    for k in range(sides):
        j = (k + 1) % sides
        faces.append([k, j, sides + j, sides + k])
    return Solid(colour, vertices, faces)


def ball_solid(centre, r, colour, transform):
    return Solid(colour, ball=(transform.apply(centre), r * transform.scale))


def figure_solids(at, colour, transform, yaw=0.0, pose="stand", scale=1.0, colours=None):
    """An infantry figure about 1.8 units tall, facing +x, rifle in hand."""
    colours = colours or {}
    skin, dark, gun = colours.get("skin", "#c89a78"), colours.get("boots", "#3a342e"), colours.get("gun", "#2c2e33")
    local = Transform(at, yaw, scale).then(transform)
    out = []
    kneel = pose == "kneel"
    run = pose == "run"
    hip = 0.62 if kneel else 0.95
    if kneel:
        out.append(box_solid((0.22, 0.14, 0.3), (0.5, 0.2, 0.22), colour, local))
        out.append(box_solid((0.42, 0.14, 0.15), (0.16, 0.2, 0.3), dark, local))
        out.append(box_solid((-0.12, -0.14, 0.1), (0.6, 0.2, 0.2), colour, local))
    else:
        stride = 0.22 if run else 0.06
        for side, step in ((1, stride), (-1, -stride)):
            out.append(box_solid((step, side * 0.14, 0.5), (0.2, 0.2, 0.9), colour, local))
            out.append(box_solid((step + 0.05, side * 0.14, 0.06), (0.3, 0.21, 0.14), dark, local))
    out.append(box_solid((0.0, 0.0, hip + 0.38), (0.34, 0.52, 0.72), colour, local))
    out.append(box_solid((-0.2, 0.0, hip + 0.42), (0.14, 0.4, 0.46), dark, local))
    out.append(ball_solid((0.02, 0.0, hip + 0.92), 0.17, skin, local))
    out.append(cylinder_solid((-0.02, 0.0, hip + 0.98), (0.02, 0.0, hip + 1.12), 0.2, 0.15, colour, local, 10))
    out.append(box_solid((0.22, 0.22, hip + 0.5), (0.46, 0.13, 0.13), colour, local))
    out.append(box_solid((0.22, -0.22, hip + 0.5), (0.46, 0.13, 0.13), colour, local))
    out.append(cylinder_solid((-0.05, 0.05, hip + 0.5), (0.85, 0.05, hip + 0.58), 0.045, 0.045, gun, local, 8))
    out.append(box_solid((0.22, 0.05, hip + 0.42), (0.3, 0.08, 0.16), gun, local))
    return out


# --- parsing ---------------------------------------------------------------

class Scene:
    def __init__(self):
        self.backdrop = "dunes"
        self.yaw, self.pitch = 32.0, 24.0
        self.solids = []


def _floats(path, line, words, count, what):
    if len(words) < count:
        raise SourceError(path, line, f"{what} needs {count} numbers")
    try:
        return [float(w) for w in words[:count]]
    except ValueError:
        raise SourceError(path, line, f"{what}: expected numbers, got {' '.join(words[:count])}") from None


def _options(path, line, words, allowed):
    """Trailing 'key value...' options, allowed maps each key to its count
    of values; returns a dict of value lists."""
    out = {}
    i = 0
    while i < len(words):
        key = words[i]
        if key not in allowed:
            raise SourceError(path, line, f"unknown option {key!r}")
        values = words[i + 1:i + 1 + allowed[key]]
        if len(values) < allowed[key]:
            raise SourceError(path, line, f"{key} needs {allowed[key]} value(s)")
        out[key] = values
        i += 1 + allowed[key]
    return out


def _number(path, line, text):
    try:
        return float(text)
    except ValueError:
        raise SourceError(path, line, f"expected a number, got {text!r}") from None


def parse(path, shared_text=None, shared_path=None):
    """Reads a scene file (after the shared parts file, when given)."""
    scene = Scene()
    colours = {}
    parts = {}
    sources = []
    if shared_text is not None:
        sources.append((shared_path, shared_text.splitlines(), True))
    sources.append((path, path.read_text(encoding="utf-8").splitlines(), False))
    for source, lines, shared in sources:
        statements = [(n, line.split()) for n, line in enumerate(lines, 1)
                      if line.strip() and not line.lstrip().startswith("#")]
        _run(source, statements, scene, colours, parts, Transform(), shared)
    return scene


def _colour(path, line, colours, name):
    if name.startswith("#"):
        if len(name) == 7 and all(c in "0123456789abcdefABCDEF" for c in name[1:]):
            return name.lower()
        raise SourceError(path, line, f"bad colour {name!r}")
    if name not in colours:
        raise SourceError(path, line, f"unknown colour {name!r}")
    return colours[name]


def _block(path, statements, start):
    """Index just past the 'end' closing the block opened at start."""
    depth = 0
    for i in range(start, len(statements)):
        word = statements[i][1][0]
        if word in ("part", "group"):
            depth += 1
        elif word == "end":
            depth -= 1
            if depth == 0:
                return i
    raise SourceError(path, statements[start][0], f"{statements[start][1][0]} without end")


def _placement(path, line, options):
    at = tuple(_number(path, line, v) for v in options.get("at", ["0", "0", "0"]))
    yaw = _number(path, line, options["yaw"][0]) if "yaw" in options else 0.0
    scale = _number(path, line, options["scale"][0]) if "scale" in options else 1.0
    return Transform(at, yaw, scale)


def _run(path, statements, scene, colours, parts, transform, shared):
    i = 0
    while i < len(statements):
        line, words = statements[i]
        word, rest = words[0], words[1:]
        if word == "part":
            if len(rest) != 1:
                raise SourceError(path, line, "part needs a name")
            end = _block(path, statements, i)
            parts[rest[0]] = (path, statements[i + 1:end])
            i = end + 1
            continue
        if word == "group":
            end = _block(path, statements, i)
            inner = _placement(path, line, _options(path, line, rest, {"at": 3, "yaw": 1, "scale": 1}))
            _run(path, statements[i + 1:end], scene, colours, parts, inner.then(transform), shared)
            i = end + 1
            continue
        if word == "end":
            raise SourceError(path, line, "end without part or group")
        if word == "colour":
            if len(rest) != 2:
                raise SourceError(path, line, "colour needs a name and #rrggbb")
            colours[rest[0]] = _colour(path, line, colours, rest[1])
        elif word == "backdrop":
            if len(rest) != 1 or rest[0] not in BACKDROPS:
                raise SourceError(path, line, f"backdrop is one of {', '.join(BACKDROPS)}")
            scene.backdrop = rest[0]
        elif word == "view":
            options = _options(path, line, rest, {"yaw": 1, "pitch": 1})
            scene.yaw = _number(path, line, options.get("yaw", [scene.yaw])[0])
            scene.pitch = _number(path, line, options.get("pitch", [scene.pitch])[0])
            if not 5 <= scene.pitch <= 80:
                raise SourceError(path, line, "pitch is 5..80 degrees")
        elif word == "use":
            if not rest or rest[0] not in parts:
                raise SourceError(path, line, f"unknown part {rest[0] if rest else ''!r}")
            inner = _placement(path, line, _options(path, line, rest[1:], {"at": 3, "yaw": 1, "scale": 1}))
            part_path, body = parts[rest[0]]
            _run(part_path, body, scene, colours, parts, inner.then(transform), shared)
        elif word == "box":
            numbers = _floats(path, line, rest, 6, "box")
            if min(numbers[3:6]) <= 0:
                raise SourceError(path, line, "box sizes must be positive")
            if len(rest) < 7:
                raise SourceError(path, line, "box needs a colour")
            options = _options(path, line, rest[7:], {"yaw": 1})
            yaw = math.radians(_number(path, line, options["yaw"][0])) if "yaw" in options else 0.0
            scene.solids.append(box_solid(numbers[:3], numbers[3:6], _colour(path, line, colours, rest[6]), transform,
                                          math.degrees(yaw)))
        elif word == "prism":
            if len(rest) < 7 or rest[0] != "width" or rest[2] != "at":
                raise SourceError(path, line, "prism width <w> at <x y z> <colour> x,z x,z ...")
            width = _number(path, line, rest[1])
            at = _floats(path, line, rest[3:6], 3, "prism at")
            colour = _colour(path, line, colours, rest[6])
            profile, yaw = [], 0.0
            tail = rest[7:]
            if len(tail) >= 2 and tail[-2] == "yaw":
                yaw = _number(path, line, tail[-1])
                tail = tail[:-2]
            for pair in tail:
                x, sep, z = pair.partition(",")
                if not sep:
                    raise SourceError(path, line, f"profile points are x,z pairs, got {pair!r}")
                profile.append((_number(path, line, x), _number(path, line, z)))
            if len(profile) < 3:
                raise SourceError(path, line, "a profile needs at least three points")
            scene.solids.append(prism_solid(profile, width, at, colour, transform, yaw))
        elif word == "cyl":
            numbers = _floats(path, line, rest, 7, "cyl")
            tail = rest[7:]
            r2 = numbers[6]
            if tail and tail[0][0] in "0123456789.-":
                r2 = _number(path, line, tail[0])
                tail = tail[1:]
            if not tail:
                raise SourceError(path, line, "cyl needs a colour")
            colour = _colour(path, line, colours, tail[0])
            options = _options(path, line, tail[1:], {"sides": 1})
            sides = int(_number(path, line, options["sides"][0])) if "sides" in options else 14
            if numbers[:3] == numbers[3:6]:
                raise SourceError(path, line, "cyl needs two different end points")
            scene.solids.append(cylinder_solid(tuple(numbers[:3]), tuple(numbers[3:6]), numbers[6], r2, colour,
                                               transform, max(3, sides)))
        elif word == "ball":
            numbers = _floats(path, line, rest, 4, "ball")
            if len(rest) < 5:
                raise SourceError(path, line, "ball needs a colour")
            scene.solids.append(ball_solid(tuple(numbers[:3]), numbers[3], _colour(path, line, colours, rest[4]), transform))
        elif word == "figure":
            numbers = _floats(path, line, rest, 3, "figure")
            if len(rest) < 4:
                raise SourceError(path, line, "figure needs a colour")
            options = _options(path, line, rest[4:], {"yaw": 1, "pose": 1, "scale": 1})
            pose = options.get("pose", ["stand"])[0]
            if pose not in ("stand", "kneel", "run"):
                raise SourceError(path, line, "pose is stand, kneel or run")
            scene.solids.extend(figure_solids(
                tuple(numbers), _colour(path, line, colours, rest[3]), transform,
                _number(path, line, options["yaw"][0]) if "yaw" in options else 0.0, pose,
                _number(path, line, options["scale"][0]) if "scale" in options else 1.0,
                {k: colours[k] for k in ("skin", "boots", "gun") if k in colours}))
        else:
            raise SourceError(path, line, f"unknown statement {word!r}")
        i += 1


# --- drawing ---------------------------------------------------------------

def _shade(colour, factor):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    # Shadows lean towards a cool violet, lights towards warm sun.
    if factor < 1:
        r, g, b = r * factor * 0.96, g * factor * 0.97, b * factor * 1.05 + 6 * (1 - factor)
    else:
        k = factor - 1
        r, g, b = r + (255 - r) * k * 0.9, g + (240 - g) * k * 0.8, b + (200 - b) * k * 0.6
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(v))) for v in (r, g, b))


def _hull(points):
    points = sorted(set(points))
    if len(points) <= 2:
        return points
    def half(seq):
        out = []
        for p in seq:
            while len(out) >= 2 and (out[-1][0] - out[-2][0]) * (p[1] - out[-2][1]) - (out[-1][1] - out[-2][1]) * (p[0] - out[-2][0]) <= 0:
                out.pop()
            out.append(p)
        return out
    lower, upper = half(points), half(points[::-1])
    return lower[:-1] + upper[:-1]


def _path(points):
    return "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in points) + " Z"


def draw(scene, bias=0.5, prefix="p"):
    """SVG elements (no svg wrapper) of the scene in a 807 x 469 box. The
    subject is fitted so its middle sits where a wide crop with this bias
    centres."""
    yaw, pitch = math.radians(scene.yaw), math.radians(scene.pitch)
    forward = (-math.cos(pitch) * math.cos(yaw), -math.cos(pitch) * math.sin(yaw), -math.sin(pitch))
    right = _norm(_cross(forward, (0.0, 0.0, 1.0)))
    up = _cross(right, forward)
    light = _norm(LIGHT)

    def project(p):
        return (_dot(p, right), -_dot(p, up))

    def ground(p):
        k = p[2] / light[2]
        return (p[0] - light[0] * k, p[1] - light[1] * k, 0.0)

    # Fit the subject (and its shadow) into the cell.
    screen = []
    for solid in scene.solids:
        if solid.ball:
            (c, r) = solid.ball
            x, y = project(c)
            screen += [(x - r, y - r), (x + r, y + r)]
        else:
            screen += [project(v) for v in solid.vertices]
    elements = [_backdrop(scene.backdrop, bias, prefix)]
    if not scene.solids:
        return "".join(elements)
    xs, ys = [p[0] for p in screen], [p[1] for p in screen]
    span_x, span_y = max(xs) - min(xs) or 1, max(ys) - min(ys) or 1
    scale = min(WIDTH * 0.74 / span_x, HEIGHT * 0.62 / span_y)
    centre_y = 190 + 89 * bias
    ox = WIDTH / 2 - (min(xs) + max(xs)) / 2 * scale
    oy = centre_y - (min(ys) + max(ys)) / 2 * scale

    def to_screen(p):
        x, y = project(p)
        return (ox + x * scale, oy + y * scale)

    # Shadows on the ground first.
    shadows = []
    for solid in scene.solids:
        if solid.ball:
            (c, r) = solid.ball
            ring = [(c[0] + r * math.cos(a), c[1] + r * math.sin(a), c[2]) for a in [k * math.pi / 8 for k in range(16)]]
            points = [to_screen(ground(p)) for p in ring]
        else:
            points = [to_screen(ground(v)) for v in solid.vertices]
        shadows.append(_path(_hull(points)))
    elements.append(f'<path d="{" ".join(shadows)}" fill="#2a1a22" opacity="0.34"/>')
    # Visible faces of all solids from far to near (each solid is convex, so
    # only faces towards the camera are drawn).
    drawn = []
    for solid in scene.solids:
        if solid.ball:
            drawn.append((_dot(solid.ball[0], forward), solid, None, 0))
            continue
        for face in solid.faces:
            a, b, c = (solid.vertices[k] for k in face[:3])
            normal = _norm(_cross(_sub(b, a), _sub(c, a)))
            if _dot(normal, forward) >= -1e-6:
                continue
            centre = tuple(sum(solid.vertices[k][i] for k in face) / len(face) for i in range(3))
            brightness = 0.52 + 0.62 * max(0.0, _dot(normal, light)) + 0.12 * max(0.0, normal[2])
            drawn.append((_dot(centre, forward), solid, face, brightness))
    drawn.sort(key=lambda item: -item[0])
    for _, solid, face, brightness in drawn:
        if face is None:
            (c, r) = solid.ball
            x, y = to_screen(c)
            gid = f"{prefix}b{len(elements)}"
            lx, ly = 0.5 - _dot(light, right) * 0.25, 0.5 + _dot(light, up) * -0.25
            elements.append(f'<radialGradient id="{gid}" cx="{lx:.2f}" cy="{ly:.2f}" r="0.7">'
                            f'<stop offset="0" stop-color="{_shade(solid.colour, 1.25)}"/>'
                            f'<stop offset="0.55" stop-color="{solid.colour}"/>'
                            f'<stop offset="1" stop-color="{_shade(solid.colour, 0.5)}"/></radialGradient>')
            elements.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r * scale:.1f}" fill="url(#{gid})" '
                            f'stroke="{_shade(solid.colour, 0.35)}" stroke-width="1.2"/>')
            continue
        points = [to_screen(solid.vertices[k]) for k in face]
        elements.append(f'<path d="{_path(points)}" fill="{_shade(solid.colour, brightness)}" '
                        f'stroke="{_shade(solid.colour, 0.38)}" stroke-width="1.1" stroke-linejoin="round"/>')
    return "".join(elements)


def _backdrop(kind, bias, prefix):
    horizon = 150 + 89 * bias * 0.5
    sky = (f'<linearGradient id="{prefix}sky" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#6f87a8"/><stop offset="0.55" stop-color="#d9b48a"/>'
           '<stop offset="1" stop-color="#f1d2a4"/></linearGradient>')
    if kind == "empty":
        return (f'<defs>{sky}</defs><rect width="{WIDTH}" height="{HEIGHT}" fill="url(#{prefix}sky)"/>'
                f'<path d="M0 {horizon + 60:.0f} Q200 {horizon + 30:.0f} 420 {horizon + 58:.0f} T{WIDTH} {horizon + 44:.0f} V{HEIGHT} H0 Z" fill="#c89a62"/>')
    if kind == "air":
        horizon += 150
    sand = (f'<linearGradient id="{prefix}sand" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#d7aa6e"/><stop offset="1" stop-color="#a8743f"/></linearGradient>')
    rock = (f'<linearGradient id="{prefix}rock" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#8d7f76"/><stop offset="1" stop-color="#5e5450"/></linearGradient>')
    parts = [f'<defs>{sky}{sand}{rock}</defs>', f'<rect width="{WIDTH}" height="{HEIGHT}" fill="url(#{prefix}sky)"/>',
             f'<circle cx="640" cy="{horizon - 70:.0f}" r="26" fill="#fff3d6" opacity="0.8"/>',
             f'<path d="M0 {horizon:.0f} L60 {horizon - 28:.0f} L130 {horizon - 30:.0f} L170 {horizon - 8:.0f} '
             f'L520 {horizon - 6:.0f} L560 {horizon - 40:.0f} L650 {horizon - 44:.0f} L690 {horizon - 10:.0f} L{WIDTH} {horizon - 4:.0f} '
             f'V{horizon + 10:.0f} H0 Z" fill="#9c7d70" opacity="0.75"/>']
    ground = f"url(#{prefix}rock)" if kind in ("rock", "pad") else f"url(#{prefix}sand)"
    parts.append(f'<path d="M0 {horizon:.0f} Q220 {horizon - 16:.0f} 430 {horizon + 4:.0f} T{WIDTH} {horizon - 6:.0f} V{HEIGHT} H0 Z" fill="{ground}"/>')
    if kind in ("dunes", "air"):
        for k, (y, tone) in enumerate(((horizon + 40, "#e2b77c"), (horizon + 120, "#c8935a"), (horizon + 220, "#b98450"))):
            parts.append(f'<path d="M0 {y:.0f} Q180 {y - 30:.0f} 380 {y - 4:.0f} T{WIDTH} {y - 18:.0f} V{y + 30:.0f} '
                         f'Q560 {y + 8:.0f} 380 {y + 22:.0f} T0 {y + 16:.0f} Z" fill="{tone}" opacity="0.55"/>')
    if kind == "pad":
        top = horizon + 70
        parts.append(f'<path d="M120 {top:.0f} H690 L800 {HEIGHT} H10 Z" fill="#8f8a84"/>')
        for k in range(1, 6):
            x0 = 120 + 570 * k / 6
            x1 = 10 + 790 * k / 6
            parts.append(f'<path d="M{x0:.0f} {top:.0f} L{x1:.0f} {HEIGHT}" stroke="#6e6a66" stroke-width="1.5"/>')
        for k in range(1, 4):
            t = k / 4
            y = top + (HEIGHT - top) * t
            parts.append(f'<path d="M{120 - 110 * t:.0f} {y:.0f} H{690 + 110 * t:.0f}" stroke="#6e6a66" stroke-width="1.5"/>')
    return "".join(parts)
