"""Reader of the battlefield art sources in content/sprites/.

palette.txt names the colours and gradients:
    colour NAME #rrggbb
    gradient NAME vertical|horizontal|diagonal|radial #rrggbb #rrggbb ...
Every other file holds drawings, each started by 'draw NAME' and made of one
item a line:
    rect x y w h PAINT [r=corner]
    circle cx cy r PAINT
    ellipse cx cy rx ry PAINT
    poly PAINT x,y x,y ...          straight-edged outline
    blob PAINT x,y x,y ...          the same outline with its corners rounded
    line x,y x,y width PAINT        a bar between two points
    block x y w h depth TOP SIDE    a box seen from above: roof, then its south face
    track x y w h                   a tread strip; its cleats roll with the run step
    wheel x y w h                   a tyre; its tread rolls with the run step
    use NAME x y [rot=deg] [scale=k] [step=n]
Any item may carry o=opacity, s=outline width (in ink), sc=outline PAINT and,
for rect and ellipse, rot=deg about its own centre. An item may be led by
'sym' (drawn again mirrored about the vertical centre line) and by
'repeat N dx dy' (drawn N times, each shifted by dx, dy). A number written
a|b|c takes a in step 0, b in step 1 and c in step 2: the walk step of
infantry and the run step of vehicles. A PAINT is a palette name, #rrggbb or
'none'."""

import re
from dataclasses import dataclass, field

from .errors import SourceError

HEX = re.compile(r"#[0-9a-f]{6}")
NAME = re.compile(r"[a-z][a-z0-9-]*")
GRADIENT_KINDS = {
    "vertical": 'x1="0" y1="0" x2="0" y2="1"',
    "horizontal": 'x1="0" y1="0" x2="1" y2="0"',
    "diagonal": 'x1="0" y1="0" x2="1" y2="1"',
}
STEPS = 3

# Positional arguments of each primitive: n number, p point, c paint, d name.
SHAPES = {
    "rect": "nnnnc",
    "circle": "nnnc",
    "ellipse": "nnnnc",
    "poly": "c+",
    "blob": "c+",
    "line": "ppnc",
    "block": "nnnnncc",
    "track": "nnnn",
    "wheel": "nnnn",
    "use": "dnn",
}
OPTIONS = {
    "o": "n", "s": "n", "sc": "c", "r": "n", "rot": "n", "scale": "n", "step": "n",
}
OPTIONS_OF = {
    "rect": {"o", "s", "sc", "r", "rot"},
    "ellipse": {"o", "s", "sc", "rot"},
    "use": {"o", "rot", "scale", "step"},
}
COMMON_OPTIONS = {"o", "s", "sc"}


@dataclass
class Gradient:
    kind: str
    stops: list


@dataclass
class Palette:
    colours: dict = field(default_factory=dict)
    gradients: dict = field(default_factory=dict)


@dataclass
class Item:
    path: object
    line: int
    shape: str
    args: list
    options: dict
    mirrored: bool = False
    repeats: list = field(default_factory=list)


@dataclass
class Drawing:
    name: str
    path: object
    line: int
    items: list = field(default_factory=list)


def read_lines(path):
    """(line number, text) of every line that is not blank or a comment. A
    comment is a line that starts with '#', or ' # ' and what follows;
    colours such as #a0b0c0 are not comments."""
    try:
        text = path.read_text(encoding="utf-8")
    except FileNotFoundError:
        raise SourceError(path, 0, "missing") from None
    except UnicodeDecodeError as error:
        raise SourceError(path, 0, f"not UTF-8 ({error.reason})") from None
    lines = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if line.startswith("#"):
            continue
        line = re.sub(r"\s#(\s.*)?$", "", line).strip()
        if line:
            lines.append((number, line))
    return lines


def read_palette(path):
    palette = Palette()
    for number, line in read_lines(path):
        parts = line.split()
        if parts[0] not in ("colour", "gradient") or len(parts) < 3 or not NAME.fullmatch(parts[1]):
            raise SourceError(path, number, "write: colour NAME #rrggbb, or gradient NAME KIND #rrggbb ...")
        name = parts[1]
        if name in palette.colours or name in palette.gradients or name == "none":
            raise SourceError(path, number, f"{name!r} is named twice")
        if parts[0] == "colour":
            if len(parts) != 3 or not HEX.fullmatch(parts[2]):
                raise SourceError(path, number, "a colour is # and six lower-case hex digits")
            palette.colours[name] = parts[2]
        else:
            if parts[2] not in GRADIENT_KINDS and parts[2] != "radial":
                raise SourceError(path, number, f"gradient kinds: {', '.join(GRADIENT_KINDS)}, radial")
            stops = parts[3:]
            if len(stops) < 2 or not all(HEX.fullmatch(s) for s in stops):
                raise SourceError(path, number, "a gradient needs two or more #rrggbb stops")
            palette.gradients[name] = Gradient(parts[2], stops)
    return palette


def _number(path, number, text):
    """A number, or a|b|c for the three steps; returned as a tuple of three."""
    parts = text.split("|")
    if len(parts) not in (1, STEPS):
        raise SourceError(path, number, f"{text!r}: write one value or {STEPS} joined by '|'")
    try:
        values = tuple(float(p) for p in parts)
    except ValueError:
        raise SourceError(path, number, f"{text!r} is not a number") from None
    return values * STEPS if len(values) == 1 else values


def _point(path, number, text):
    parts = text.split(",")
    if len(parts) != 2:
        raise SourceError(path, number, f"{text!r}: a point is x,y")
    return (_number(path, number, parts[0]), _number(path, number, parts[1]))


def _paint(path, number, text, palette):
    if text == "none" or HEX.fullmatch(text) or text in palette.colours or text in palette.gradients:
        return text
    raise SourceError(path, number, f"unknown colour {text!r}")


def _item(path, number, tokens, palette):
    mirrored = False
    repeats = []
    while tokens and tokens[0] in ("sym", "repeat"):
        if tokens[0] == "sym":
            mirrored = True
            tokens = tokens[1:]
        else:
            if len(tokens) < 4 or not tokens[1].isdigit() or int(tokens[1]) < 1:
                raise SourceError(path, number, "write: repeat N dx dy ITEM")
            try:
                repeats.append((int(tokens[1]), float(tokens[2]), float(tokens[3])))
            except ValueError:
                raise SourceError(path, number, "repeat: dx and dy are numbers") from None
            tokens = tokens[4:]
    if not tokens or tokens[0] not in SHAPES:
        word = tokens[0] if tokens else ""
        raise SourceError(path, number, f"unknown item {word!r}; items: {', '.join(SHAPES)}")
    shape, rest = tokens[0], tokens[1:]
    options = {}
    positional = []
    for token in rest:
        key, equals, value = token.partition("=")
        if equals:
            allowed = OPTIONS_OF.get(shape, COMMON_OPTIONS)
            if key not in allowed:
                raise SourceError(path, number, f"{shape} takes no option {key!r}")
            options[key] = (_paint(path, number, value, palette) if OPTIONS[key] == "c"
                            else _number(path, number, value))
        else:
            positional.append(token)
    pattern = SHAPES[shape]
    args = []
    if pattern == "c+":
        if len(positional) < 4:
            raise SourceError(path, number, f"{shape} needs a paint and at least three points")
        args.append(_paint(path, number, positional[0], palette))
        args.extend(_point(path, number, p) for p in positional[1:])
    else:
        if len(positional) != len(pattern):
            raise SourceError(path, number, f"{shape} takes {len(pattern)} values, found {len(positional)}")
        for kind, text in zip(pattern, positional):
            if kind == "n":
                args.append(_number(path, number, text))
            elif kind == "p":
                args.append(_point(path, number, text))
            elif kind == "c":
                args.append(_paint(path, number, text, palette))
            else:
                if not NAME.fullmatch(text):
                    raise SourceError(path, number, f"{text!r} is not a drawing name")
                args.append(text)
    return Item(path, number, shape, args, options, mirrored, repeats)


def read_drawings(path, palette, drawings):
    """Adds the drawings of one file to the dict drawings (name -> Drawing)."""
    current = None
    for number, line in read_lines(path):
        tokens = line.split()
        if tokens[0] == "draw":
            if len(tokens) != 2 or not NAME.fullmatch(tokens[1]):
                raise SourceError(path, number, "write: draw NAME (lower case, digits and '-')")
            name = tokens[1]
            if name in drawings:
                other = drawings[name]
                raise SourceError(path, number, f"{name!r} is drawn already at {other.path.name}:{other.line}")
            current = drawings[name] = Drawing(name, path, number)
            continue
        if current is None:
            raise SourceError(path, number, "an item before the first 'draw NAME'")
        current.items.append(_item(path, number, tokens, palette))
    return drawings


def check_uses(drawings):
    """Every 'use' names a drawing, and no drawing uses itself through others."""
    state = {}

    def visit(name, trail):
        if state.get(name) == "done":
            return
        state[name] = "open"
        for item in drawings[name].items:
            if item.shape != "use":
                continue
            target = item.args[0]
            if target not in drawings:
                raise SourceError(item.path, item.line, f"no drawing named {target!r}")
            if state.get(target) == "open":
                raise SourceError(item.path, item.line, f"{target!r} uses itself through {' > '.join(trail)}")
            visit(target, trail + [target])
        state[name] = "done"

    for name in drawings:
        visit(name, [name])
