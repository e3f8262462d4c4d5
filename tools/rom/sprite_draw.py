"""Turns the drawings of sprite_book into SVG text: one step of a drawing
becomes a list of plain SVG elements (paths, basic shapes, groups with
transforms), and a frame wraps them in an svg element with its gradients.

House colours are the three markers. Unit art is recoloured per house by a
rule that rewrites every blue-dominant fill, so in unit art a blue-dominant
colour other than a marker is refused, and the light marker, which that rule
would turn white, is routed through a one-stop gradient whose stop the
marker rule replaces."""

from .errors import SourceError
from .sprite_book import GRADIENT_KINDS

MARKERS = ("#00ffff", "#0049db", "#000024")
LIGHT_MARKER = MARKERS[0]
LIGHT_GRADIENT = "house-light-flat"
INK = "ink"
TREAD = ("tread", "tread-cleat")
TYRE = ("tyre", "tyre-tread")


def fmt(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def blue_dominant(hex_colour):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return b - r >= 32 and g <= b + 12


class Canvas:
    """What rendering one frame needs: the palette, all drawings, the mirror
    axis of each drawing, whether this is unit art, and the gradients used."""

    def __init__(self, palette, drawings, axes, unit_art):
        self.palette = palette
        self.drawings = drawings
        self.axes = axes
        self.unit_art = unit_art
        self.used = []

    # --- paints -----------------------------------------------------------

    def _colour(self, item, hex_colour):
        if self.unit_art and blue_dominant(hex_colour) and hex_colour not in MARKERS:
            raise SourceError(item.path, item.line, f"{hex_colour} is blue-dominant: unit art would repaint "
                                                    f"it in the house colour (use a marker)")
        return hex_colour

    def _gradient(self, item, name):
        if name not in self.used:
            if self.unit_art:
                for stop in self.palette.gradients[name].stops:
                    self._colour(item, stop)
            self.used.append(name)
        return f"url(#{name})"

    def paint(self, item, paint):
        if paint == "none":
            return "none"
        if paint in self.palette.gradients:
            return self._gradient(item, paint)
        colour = self.palette.colours.get(paint, paint)
        if self.unit_art and colour == LIGHT_MARKER:
            if LIGHT_GRADIENT not in self.used:
                self.used.append(LIGHT_GRADIENT)
            return f"url(#{LIGHT_GRADIENT})"
        return self._colour(item, colour)

    def defs(self):
        out = []
        for name in self.used:
            if name == LIGHT_GRADIENT:
                out.append(f'<linearGradient id="{name}"><stop stop-color="{LIGHT_MARKER}"/></linearGradient>')
                continue
            gradient = self.palette.gradients[name]
            last = len(gradient.stops) - 1
            stops = "".join(f'<stop offset="{fmt(i / last)}" stop-color="{c}"/>' for i, c in enumerate(gradient.stops))
            if gradient.kind == "radial":
                out.append(f'<radialGradient id="{name}" cx=".38" cy=".34" r=".72">{stops}</radialGradient>')
            else:
                out.append(f'<linearGradient id="{name}" {GRADIENT_KINDS[gradient.kind]}>{stops}</linearGradient>')
        return "".join(out)

    # --- items --------------------------------------------------------------

    def _style(self, item, step, fill):
        attrs = f' fill="{self.paint(item, fill)}"'
        options = item.options
        if "s" in options:
            stroke = self.paint(item, options.get("sc", INK))
            attrs += f' stroke="{stroke}" stroke-width="{fmt(options["s"][step])}" stroke-linejoin="round"'
        if "o" in options:
            attrs += f' opacity="{fmt(options["o"][step])}"'
        return attrs

    def _require(self, item, names):
        for name in names:
            if name not in self.palette.colours and name not in self.palette.gradients:
                raise SourceError(item.path, item.line, f"{item.shape} needs the palette colour {name!r}")

    def _shape(self, item, step):
        a = item.args
        # Numbers come as (step 0, step 1, step 2); paints and points as they are.
        n = [v[step] if isinstance(v, tuple) and isinstance(v[0], float) else v for v in a]
        opts = item.options
        shape = item.shape
        if shape == "rect":
            x, y, w, h, paint = n
            corner = f' rx="{fmt(opts["r"][step])}"' if "r" in opts else ""
            turn = (f' transform="rotate({fmt(opts["rot"][step])} {fmt(x + w / 2)} {fmt(y + h / 2)})"'
                    if "rot" in opts else "")
            return [f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"{corner}{turn}'
                    f'{self._style(item, step, paint)}/>']
        if shape == "circle":
            x, y, r, paint = n
            return [f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r)}"{self._style(item, step, paint)}/>']
        if shape == "ellipse":
            x, y, rx, ry, paint = n
            turn = f' transform="rotate({fmt(opts["rot"][step])} {fmt(x)} {fmt(y)})"' if "rot" in opts else ""
            return [f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(rx)}" ry="{fmt(ry)}"{turn}'
                    f'{self._style(item, step, paint)}/>']
        if shape in ("poly", "blob"):
            paint = a[0]
            points = [(p[0][step], p[1][step]) for p in a[1:]]
            return [f'<path d="{_outline(points, shape == "blob")}"{self._style(item, step, paint)}/>']
        if shape == "line":
            (x1, y1), (x2, y2) = ((p[0][step], p[1][step]) for p in a[:2])
            width, paint = a[2][step], a[3]
            length = ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5 or 1.0
            dx, dy = -(y2 - y1) / length * width / 2, (x2 - x1) / length * width / 2
            points = [(x1 + dx, y1 + dy), (x2 + dx, y2 + dy), (x2 - dx, y2 - dy), (x1 - dx, y1 - dy)]
            return [f'<path d="{_outline(points, False)}"{self._style(item, step, paint)}/>']
        if shape == "block":
            x, y, w, h, depth, top, side = n
            style_side = self._style(item, step, side)
            style_top = self._style(item, step, top)
            return [f'<rect x="{fmt(x)}" y="{fmt(y + h - depth)}" width="{fmt(w)}" height="{fmt(depth)}"{style_side}/>',
                    f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h - depth)}"{style_top}/>']
        if shape in ("track", "wheel"):
            return self._tread(item, step, *n)
        raise AssertionError(shape)

    def _tread(self, item, step, x, y, w, h):
        """A tread strip (track) or a tyre (wheel): a dark band with cross bars
        that move a third of their spacing each run step, so the three run
        frames loop."""
        track = item.shape == "track"
        base, bar = TREAD if track else TYRE
        self._require(item, (base, bar))
        spacing = min(max((w * 0.62) if track else (h * 0.24), 2.5), 9.0)
        bar_height = spacing * (0.46 if track else 0.4)
        inset = max(w * 0.1, 0.6)
        corner = min(w, h) * (0.22 if track else 0.5)
        out = [f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(corner)}"'
               f'{self._style(item, step, base)}/>']
        shift = (step % 3) * spacing / 3
        top = y + corner * (0.35 if track else 0.8)
        bottom = y + h - corner * (0.35 if track else 0.8)
        row = top - spacing + shift
        bars = []
        while row < bottom:
            if row >= top and row + bar_height <= bottom:
                bars.append(f"M{fmt(x + inset)} {fmt(row)}h{fmt(w - 2 * inset)}v{fmt(bar_height)}"
                            f"h{fmt(-(w - 2 * inset))}Z")
            row += spacing
        if bars:
            out.append(f'<path d="{"".join(bars)}" fill="{self.paint(item, bar)}"/>')
        return out

    def render(self, name, step, trail=()):
        """The SVG elements of one step of a drawing."""
        drawing = self.drawings[name]
        out = []
        for item in drawing.items:
            if item.shape == "use":
                target, x, y = item.args[0], item.args[1][step], item.args[2][step]
                opts = item.options
                moved = int(opts["step"][step]) if "step" in opts else 0
                inner = self.render(target, (step + moved) % 3, trail + (name,))
                transform = f"translate({fmt(x)} {fmt(y)})"
                if "rot" in opts and opts["rot"][step]:
                    transform += f" rotate({fmt(opts['rot'][step])})"
                if "scale" in opts and opts["scale"][step] != 1:
                    transform += f" scale({fmt(opts['scale'][step])})"
                fade = f' opacity="{fmt(opts["o"][step])}"' if "o" in opts else ""
                elements = [f'<g transform="{transform}"{fade}>{"".join(inner)}</g>']
            else:
                elements = self._shape(item, step)
            for count, dx, dy in reversed(item.repeats):
                body = "".join(elements)
                elements = [body] + [f'<g transform="translate({fmt(i * dx)} {fmt(i * dy)})">{body}</g>'
                                     for i in range(1, count)]
            if item.mirrored:
                body = "".join(elements)
                axis = self.axes.get(name, 0.0)
                elements = [body, f'<g transform="matrix(-1 0 0 1 {fmt(2 * axis)} 0)">{body}</g>']
            out.extend(elements)
        return out


def _outline(points, rounded):
    if not rounded:
        head, *rest = points
        return f"M{fmt(head[0])} {fmt(head[1])}" + "".join(f"L{fmt(px)} {fmt(py)}" for px, py in rest) + "Z"
    # Quadratic curves through the midpoints of the edges, with the given
    # points as control points: a smooth outline that stays inside the polygon.
    count = len(points)
    mid = [((points[i][0] + points[(i + 1) % count][0]) / 2, (points[i][1] + points[(i + 1) % count][1]) / 2)
           for i in range(count)]
    d = f"M{fmt(mid[-1][0])} {fmt(mid[-1][1])}"
    for i in range(count):
        d += f"Q{fmt(points[i][0])} {fmt(points[i][1])} {fmt(mid[i][0])} {fmt(mid[i][1])}"
    return d + "Z"


def svg(width, height, view, defs, body):
    """A complete file: width and height in pixels, view the viewBox tuple."""
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(width)}" height="{fmt(height)}" '
            f'viewBox="{" ".join(fmt(v) for v in view)}">')
    return head + (f"<defs>{defs}</defs>" if defs else "") + body + "</svg>\n"
