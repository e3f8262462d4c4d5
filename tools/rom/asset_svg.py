"""Checks of the interface SVGs the game rasterises from assets/: well-formed
SVG with a size and a matching view box, the plain subset the game's art
keeps to (no filters, no text, no scripts or outside references, no style
attributes the house colouring could not see), and the house colour marker
written only as "#367bd8"."""

import re
import xml.parsers.expat

from .errors import SourceError

SVG_NAMESPACE = "http://www.w3.org/2000/svg"
MARKER = "#367bd8"
FORBIDDEN_ELEMENTS = {"filter", "text", "tspan", "textPath", "image", "foreignObject", "script", "style",
                      "feGaussianBlur", "feTurbulence", "switch", "iframe"}
FORBIDDEN_ATTRIBUTES = {"filter", "style"}
_NUMBER = re.compile(r"^\s*(-?\d+(?:\.\d+)?)(?:px)?\s*$")


def check(path, aspect):
    """Validates the SVG at path; aspect is the width : height ratio the game
    draws it at. Returns (width, height)."""
    data = path.read_bytes()
    parser = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    state = {"root": None}

    def start(name, attributes):
        line = parser.CurrentLineNumber
        namespace, _, local = name.rpartition(" ")
        if state["root"] is None:
            if local != "svg" or namespace != SVG_NAMESPACE:
                raise SourceError(path, line, "the root element must be an svg element in the SVG namespace")
            state["root"] = (attributes, line)
        if local in FORBIDDEN_ELEMENTS:
            raise SourceError(path, line, f"<{local}> is outside the plain SVG subset the art keeps to")
        for key, value in attributes.items():
            attribute = key.rpartition(" ")[2]
            if attribute in FORBIDDEN_ATTRIBUTES:
                raise SourceError(path, line, f"the {attribute} attribute is outside the plain SVG subset")
            if attribute == "href" and not value.startswith("#"):
                raise SourceError(path, line, "references outside the file are not allowed")
            if value.lower() == MARKER and value != MARKER:
                raise SourceError(path, line, f"write the house colour as {MARKER} (lower case) or it is not recoloured")

    parser.StartElementHandler = start
    try:
        parser.Parse(data, True)
    except xml.parsers.expat.ExpatError as error:
        raise SourceError(path, error.lineno, f"not well-formed: {xml.parsers.expat.ErrorString(error.code)}") from None
    if state["root"] is None:
        raise SourceError(path, 1, "no svg element")
    attributes, line = state["root"]
    sizes = []
    for key in ("width", "height"):
        match = _NUMBER.match(attributes.get(key, ""))
        if not match or float(match.group(1)) <= 0:
            raise SourceError(path, line, f"the svg element needs a positive {key} in pixels")
        sizes.append(float(match.group(1)))
    box = attributes.get("viewBox", "").replace(",", " ").split()
    try:
        numbers = [float(v) for v in box]
    except ValueError:
        numbers = []
    if len(numbers) != 4 or numbers[2] <= 0 or numbers[3] <= 0:
        raise SourceError(path, line, "the svg element needs a viewBox of four numbers")
    width, height = sizes
    if abs(numbers[2] / numbers[3] - width / height) > 0.005 * width / height:
        raise SourceError(path, line, "the viewBox and the size differ in shape")
    if abs(width / height - aspect) > 0.005 * aspect:
        raise SourceError(path, line, f"drawn at {aspect:.4g} : 1, but the size is {width:g} x {height:g}")
    return width, height
