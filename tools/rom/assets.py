"""Builds the assets folder: the interface font with its licence, the
interface SVGs, the nine combat sheets and the ten product portrait sheets,
from content/assets/:
    font.txt            which system font to ship and the characters it needs
    interface/<key>.svg the SVG art the game loads as "assets/<key>"
    combat.txt          sizes, seeds and colours of the combat sheets
    portraits/          one scene file per portrait, and parts.txt that
                        every scene may use
The sheets are composed as SVG and rasterised with rsvg-convert at their
exact sizes (asset_combat, asset_portraits)."""

import shutil
from functools import partial

from . import asset_combat, asset_font, asset_portraits, asset_raster, asset_svg, helpers
from .errors import SourceError

FOLDER = "assets"
SOURCES = ["assets/**/*"]
VERSION = helpers.helper_digest("helpers.py", "asset_png.py", "asset_font.py", "asset_svg.py", "asset_noise.py",
                                "asset_combat.py", "asset_raster.py", "asset_scene.py", "asset_portraits.py")

# Interface art by key, with the width : height ratio it is drawn at.
INTERFACE = {"icons": 22.0, "console": 1060 / 640, "pause": 640 / 604, "panel": 1280 / 64, "title": 1280 / 720,
             "beacon": 1.0, "carry-load": 1.0, "repair-badge": 1.0, "glow": 1.0, "dust": 1.0, "tread": 1.0,
             "worm-sand": 1.0, "worm-maw": 1.0, "worm-jaw": 1.0, "horizon": 620 / 40}


def _combat_job(out, sheet):
    svg = asset_combat.DRAW[sheet.name](sheet)
    asset_raster.rasterise(svg, sheet.size, sheet.size, out / f"{sheet.name}.png", sheet.path, sheet.line)


def _portrait_job(out, folder, scenes, sheet):
    width, height = asset_portraits.SHEET_SIZES[sheet]
    svg = asset_portraits.compose(sheet, scenes, folder / "parts.txt")
    asset_raster.rasterise(svg, width, height, out / asset_portraits.sheet_file(sheet), folder)


def _run(job):
    kind, argument, out, extra = job
    if kind == "combat":
        _combat_job(out, argument)
    else:
        _portrait_job(out, *extra, argument)


def build(content, out, jobs):
    source = content / "assets"
    if not source.is_dir():
        raise SourceError(source, 0, "missing")
    asset_font.build(source / "font.txt", out)

    interface = source / "interface"
    found = {p.stem: p for p in sorted(interface.glob("*.svg"))}
    for key in sorted(set(found) - set(INTERFACE)):
        raise SourceError(found[key], 0, "not an art key the game draws")
    for key, aspect in INTERFACE.items():
        if key not in found:
            raise SourceError(interface / f"{key}.svg", 0, "missing")
        asset_svg.check(found[key], aspect)
        shutil.copyfile(found[key], out / f"{key}.svg")

    sheets = asset_combat.read_parameters(source / "combat.txt")
    portraits = source / "portraits"
    scenes = asset_portraits.find_scenes(portraits)
    # Parse every scene up front, so a broken one is reported before the
    # slow work starts.
    shared = (portraits / "parts.txt").read_text(encoding="utf-8") if (portraits / "parts.txt").is_file() else None
    for path in scenes.values():
        asset_portraits.asset_scene.parse(path, shared, portraits / "parts.txt")
    work = [("portrait", s, out, (portraits, scenes)) for s in range(1, 11)]
    work += [("combat", s, out, None) for s in sheets]
    helpers.run_parallel(_run, work, jobs)
