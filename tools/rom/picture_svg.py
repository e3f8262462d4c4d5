"""The plain SVG subset every picture in vectors/ keeps to, and the small text
helpers the picture builders share.

The game's renderer and its house colouring read these files as text, so a
picture may use only paths, basic shapes, groups, linear and radial gradients,
opacity and transforms; every colour is written "#rrggbb" in lower case and
every attribute in double quotes (the recolouring finds only fill="#rrggbb").
check() refuses anything else with the file and line of the fault."""

import re
import xml.parsers.expat

from .errors import SourceError

NAMESPACE = "http://www.w3.org/2000/svg"
ELEMENTS = {"svg", "g", "defs", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
            "linearGradient", "radialGradient", "stop"}
# Attributes that would bring in styling, effects or outside files.
FORBIDDEN_ATTRIBUTES = {"style", "class", "filter", "clip-path", "mask", "href", "xlink:href"}
PAINT_ATTRIBUTES = {"fill", "stroke", "stop-color"}
COLOUR = re.compile(r"#[0-9a-f]{6}")
URL = re.compile(r"url\(#([A-Za-z_][\w.-]*)\)")
SINGLE_QUOTED = re.compile(r"=\s*'")


class Element:
    def __init__(self, tag, attributes, line, start):
        self.tag = tag
        self.attributes = attributes
        self.line = line
        self.start = start  # byte offsets of the element's text in the source
        self.end = start
        self.depth = 0


def _number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def number(value):
    """A coordinate written short: at most two decimals, no trailing zeros."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def parse(path, data):
    """The elements of an SVG text in document order, or SourceError."""
    elements = []
    stack = []
    parser = xml.parsers.expat.ParserCreate()

    def start(tag, attributes):
        element = Element(tag, attributes, parser.CurrentLineNumber, parser.CurrentByteIndex)
        element.depth = len(stack)
        elements.append(element)
        stack.append(element)

    def end(tag):
        element = stack.pop()
        index = parser.CurrentByteIndex
        if data.startswith(b"</", index):
            element.end = data.index(b">", index) + 1
        else:
            element.end = data.index(b">", element.start) + 1

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    try:
        parser.Parse(data, True)
    except xml.parsers.expat.ExpatError as error:
        raise SourceError(path, error.lineno, f"not well-formed XML ({xml.parsers.expat.errors.messages[error.code]})") from None
    return elements


def check(path, text, size):
    """Checks a picture against the subset; size is the (width, height) the
    game draws it at. Returns the parsed elements."""
    for match in SINGLE_QUOTED.finditer(text):
        raise SourceError(path, text.count("\n", 0, match.start()) + 1,
                          "write attributes in double quotes (the house colouring reads fill=\"#rrggbb\")")
    data = text.encode("utf-8")
    elements = parse(path, data)
    root = elements[0]
    if root.tag != "svg" or root.attributes.get("xmlns") != NAMESPACE:
        raise SourceError(path, root.line, f"the root is <svg xmlns=\"{NAMESPACE}\">")
    width, height = (_number(root.attributes.get(k)) for k in ("width", "height"))
    box = [_number(v) for v in root.attributes.get("viewBox", "").replace(",", " ").split()]
    want = [0.0, 0.0, float(size[0]), float(size[1])]
    close = len(box) == 4 and None not in (width, height) and all(
        abs(a - b) < 1e-4 for a, b in zip([0.0, 0.0, width, height] + box, want + want))
    if not close:
        raise SourceError(path, root.line, f"the picture is drawn at {length(size[0])}x{length(size[1])}: "
                                           f"write width, height and viewBox=\"0 0 {length(size[0])} {length(size[1])}\"")
    ids = {e.attributes["id"] for e in elements if "id" in e.attributes}
    for element in elements:
        if element.tag not in ELEMENTS:
            raise SourceError(path, element.line, f"<{element.tag}> is outside the plain SVG subset")
        for name, value in element.attributes.items():
            if name in FORBIDDEN_ATTRIBUTES or name.startswith("font") or name.startswith("on"):
                raise SourceError(path, element.line, f"attribute {name!r} is outside the plain SVG subset")
            if name in PAINT_ATTRIBUTES:
                link = URL.fullmatch(value)
                if link:
                    if link.group(1) not in ids:
                        raise SourceError(path, element.line, f"{name} refers to no gradient {link.group(1)!r}")
                elif value != "none" and not COLOUR.fullmatch(value):
                    raise SourceError(path, element.line, f"{name}={value!r}: write colours as #rrggbb, lower case")
    return elements


def clean(text):
    """The picture as shipped: comments, indentation and blank lines gone."""
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    lines = (line.strip() for line in text.splitlines())
    return "\n".join(line for line in lines if line) + "\n"


def smooth(points):
    """A closed path of quadratic curves through the midpoints of a polygon."""
    count = len(points)
    mid = [((points[k][0] + points[(k + 1) % count][0]) / 2, (points[k][1] + points[(k + 1) % count][1]) / 2)
           for k in range(count)]
    parts = [f"M{number(mid[-1][0])} {number(mid[-1][1])}"]
    for k in range(count):
        parts.append(f"Q{number(points[k][0])} {number(points[k][1])} {number(mid[k][0])} {number(mid[k][1])}")
    return "".join(parts) + "Z"


def length(value):
    """A picture size written exactly (six decimals at most)."""
    return f"{value:.6f}".rstrip("0").rstrip(".")


def document(width, height, body):
    w, h = length(width), length(height)
    return (f'<svg xmlns="{NAMESPACE}" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            + body.strip() + "\n</svg>\n")


def colour(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(c))) for c in rgb)


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def fills(text):
    """(line, (r, g, b)) of every fill="#rrggbb" in a text."""
    found = []
    for match in re.finditer(r'fill="(#[0-9a-f]{6})"', text):
        found.append((text.count("\n", 0, match.start()) + 1, rgb(match.group(1))))
    return found


def stops(text):
    """(line, (r, g, b)) of every gradient stop colour in a text."""
    found = []
    for match in re.finditer(r'stop-color="(#[0-9a-f]{6})"', text):
        found.append((text.count("\n", 0, match.start()) + 1, rgb(match.group(1))))
    return found
