"""The ten portrait sheets of the products (previews1..9.png, workshop.png):
each portrait is a scene file content/assets/portraits/<code>-<name>.txt
(see asset_scene), drawn into its cell of the code table, and each sheet is
composed as one SVG and rasterised at its exact size."""

from . import asset_scene
from .errors import SourceError

# Portrait cell code (sheet * 10 + cell) by product 0..45; 0 = none.
PORTRAIT_CODES = [33, 40, 41, 42, 41, 43, 0, 20, 21, 10, 11, 12, 13, 30, 31, 32, 22, 23] + [0] * 9 + \
    [90, 90, 70, 91, 91, 63, 91, 71, 62, 80, 72, 73, 81, 100, 51, 52, 53, 82, 83]
# Vertical crop bias of wide crops, by product (others 0.5).
CROP_BIAS = {1: 0.92, 16: 0.92, **{p: 0.08 for p in (3, 5, 12, 32, 36, 38, 42, 43, 45)},
             **{p: 0.24 for p in (11, 29, 37, 41)}}
SHEET_SIZES = {s: (1642, 958) for s in range(1, 9)}
SHEET_SIZES.update({9: (1161, 1354), 10: (1642, 958)})
BACKGROUND = "#0b0d12"


def sheet_file(sheet):
    return "workshop.png" if sheet == 10 else f"previews{sheet}.png"


def cell_rects(sheet):
    """The cells of a sheet as (x, y, w, h), by cell index."""
    if sheet <= 8:
        return [((k % 2) * 821 + 7, (k // 2) * 479 + 5, 807, 469) for k in range(4)]
    if sheet == 9:
        return [(5, k * 677 + 4, 1151, 668) for k in range(2)]
    return [(0, 0, 1642, 958)]


def codes():
    """Every portrait code in use, with the bias of the first product using it."""
    out = {}
    for product, code in enumerate(PORTRAIT_CODES):
        if code and code not in out:
            out[code] = CROP_BIAS.get(product, 0.5)
    return out


def find_scenes(folder):
    """Scene file per code from the file names <code>-<name>.txt."""
    scenes = {}
    used = codes()
    for path in sorted(folder.glob("*.txt")):
        if path.name == "parts.txt":
            continue
        head = path.name.split("-", 1)[0]
        if not head.isdigit() or int(head) not in used:
            raise SourceError(path, 0, "portrait files are named <code>-<name>.txt with a code of the portrait table")
        if int(head) in scenes:
            raise SourceError(path, 0, f"a second portrait for code {head}")
        scenes[int(head)] = path
    missing = sorted(set(used) - set(scenes))
    if missing:
        raise SourceError(folder, 0, f"no portrait for codes {missing}")
    return scenes


def compose(sheet, scenes, parts_path):
    """The SVG text of a whole sheet."""
    width, height = SHEET_SIZES[sheet]
    shared = parts_path.read_text(encoding="utf-8") if parts_path.is_file() else None
    bias = codes()
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">',
           f'<rect width="{width}" height="{height}" fill="{BACKGROUND}"/>']
    for cell, (x, y, w, h) in enumerate(cell_rects(sheet)):
        code = sheet * 10 + cell if sheet < 10 else 100
        if code in scenes:
            scene = asset_scene.parse(scenes[code], shared, parts_path)
            body = asset_scene.draw(scene, bias[code], prefix=f"c{cell}")
        else:
            body = asset_scene.draw(asset_scene.Scene(), 0.5, prefix=f"c{cell}")
        out.append(f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="0 0 {asset_scene.WIDTH} {asset_scene.HEIGHT}" '
                   f'preserveAspectRatio="xMidYMid slice" overflow="hidden">{body}</svg>')
    out.append("</svg>")
    return "".join(out)
