"""The assets builder: every file the game loads from assets/ is made, at the
sizes and grids the renderer cuts them by, the interface SVGs keep to the
plain subset, and a broken source stops the build naming its file and line.

Run from the repository root:
    python3 -m unittest discover -s tests/tools
"""

import contextlib
import io
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))

import import_rom  # noqa: E402
from rom import asset_combat, asset_font, asset_png, asset_portraits  # noqa: E402

CONTENT = REPO / "content"
INTERFACE = ["icons", "console", "pause", "panel", "title", "beacon", "carry-load", "repair-badge", "glow", "dust",
             "tread", "worm-sand", "worm-maw", "worm-jaw", "horizon"]
# Drawn size (width, height) of each interface picture, up to scale.
DRAWN = {"icons": (22, 1), "console": (1060, 640), "pause": (640, 604), "panel": (1280, 64), "title": (1280, 720),
         "horizon": (620, 40)}
SQUARE_SHEETS = ["craters", "ruins", "paving", "impacts", "muzzles", "missiles", "trails", "sonic"]
PORTRAIT_SHEETS = {**{f"previews{s}.png": (1642, 958) for s in range(1, 9)}, "previews9.png": (1161, 1354),
                   "workshop.png": (1642, 958)}


def build(content, out):
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        code = import_rom.main(["--content", str(content), "--out", str(out), "--only", "assets", "--force"])
    return code, err.getvalue()


class BuiltAssets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="assets-test-"))
        code, err = build(CONTENT, cls.scratch)
        if code != 0:
            raise AssertionError(err)
        cls.assets = cls.scratch / "assets"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def png(self, name):
        data = (self.assets / name).read_bytes()
        size = asset_png.png_size(data)
        self.assertIsNotNone(size, name)
        return size

    def test_every_file_is_made_and_nothing_else(self):
        expected = {"font.ttf", "font-licence.txt"} | {f"{k}.svg" for k in INTERFACE}
        expected |= {f"{s}.png" for s in SQUARE_SHEETS + ["warheads"]} | set(PORTRAIT_SHEETS)
        made = {p.name for p in self.assets.iterdir()}
        self.assertEqual(made, expected)
        for name in made:
            self.assertGreater((self.assets / name).stat().st_size, 0, name)

    def test_font_maps_the_game_characters(self):
        mapped = asset_font.character_map((self.assets / "font.ttf").read_bytes())
        for character in "ЁёЙйЪъЮюЯяAZaz09«»×•—%":
            self.assertIn(ord(character), mapped, character)
        self.assertIn("Bitstream", (self.assets / "font-licence.txt").read_text(encoding="utf-8"))

    def test_combat_sheets_follow_the_loader_rules(self):
        for name in SQUARE_SHEETS:
            with self.subTest(sheet=name):
                width, height = self.png(f"{name}.png")
                self.assertEqual(width, height)
                self.assertEqual(width % 2, 0)
                self.assertTrue(12 <= width <= 4096)
        width, height = self.png("warheads.png")
        self.assertTrue(12 <= width <= 4096 and 12 <= height <= 4096)
        self.assertEqual((width % 4, height % 4), (0, 0))

    def test_ruins_sheet_holds_its_fixed_regions(self):
        width, height = self.png("ruins.png")
        self.assertGreaterEqual(width, 1254)
        for x, y, w, h in asset_combat.RUIN_REGIONS.values():
            self.assertLessEqual(x + w, width)
            self.assertLessEqual(y + h, height)
        x, y, side = asset_combat.cell_rect(width, 3)
        self.assertLessEqual(x + side, width)

    def test_ruins_debris_chunk_stands_clear(self):
        # The debris sprite is cut as a square: its corners must be empty and
        # its middle solid, or it would show as a tile of rubble floor.
        # rsvg-convert cuts the region out (it loads images only beside or
        # below the SVG that names them).
        path = self.scratch / "debris.png"
        x, y, w, h = asset_combat.DEBRIS_REGION
        cut = self.scratch / "debris.svg"
        cut.write_text(f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                       f'width="{w}" height="{h}" viewBox="{x} {y} {w} {h}"><image width="1254" height="1254" '
                       f'xlink:href="assets/ruins.png"/></svg>')
        subprocess.run(["rsvg-convert", "-o", str(path), str(cut)], check=True, capture_output=True)
        width, height, pixels = asset_png.decode_rgba(path.read_bytes())
        alpha = lambda px, py: pixels[(py * width + px) * 4 + 3]  # noqa: E731
        for px, py in ((1, 1), (width - 2, 1), (1, height - 2), (width - 2, height - 2)):
            self.assertLess(alpha(px, py), 16, (px, py))
        self.assertEqual(alpha(width // 2, height // 2), 255)

    def test_portrait_sheets_have_their_exact_sizes(self):
        for name, size in PORTRAIT_SHEETS.items():
            with self.subTest(sheet=name):
                self.assertEqual(self.png(name), size)

    def test_every_portrait_code_lies_in_a_cell_of_its_sheet(self):
        used = {c for c in asset_portraits.PORTRAIT_CODES if c}
        self.assertEqual(len(used), 32)
        for code in used:
            sheet, cell = divmod(code, 10)
            rects = asset_portraits.cell_rects(sheet)
            self.assertLess(cell, len(rects), code)
            x, y, w, h = rects[cell]
            width, height = PORTRAIT_SHEETS[asset_portraits.sheet_file(sheet)]
            self.assertLessEqual(x + w, width)
            self.assertLessEqual(y + h, height)

    def test_interface_svgs_parse_with_their_drawn_shape(self):
        for key in INTERFACE:
            with self.subTest(key=key):
                root = ElementTree.parse(self.assets / f"{key}.svg").getroot()
                self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
                width, height = float(root.get("width")), float(root.get("height"))
                box = [float(v) for v in root.get("viewBox").split()]
                dw, dh = DRAWN.get(key, (1, 1))
                self.assertAlmostEqual(width / height, dw / dh, places=3)
                self.assertAlmostEqual(box[2] / box[3], dw / dh, places=3)
                for element in root.iter():
                    local = element.tag.rpartition("}")[2]
                    self.assertNotIn(local, {"filter", "text", "tspan", "image", "style", "script"})
                    self.assertIsNone(element.get("style"))

    def test_title_is_transparent_around_the_logo(self):
        path = self.scratch / "title-small.png"
        subprocess.run(["rsvg-convert", "-w", "144", "-h", "81", "-o", str(path), str(self.assets / "title.svg")],
                       check=True, capture_output=True)
        width, height, pixels = asset_png.decode_rgba(path.read_bytes())
        corners = [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]
        for x, y in corners:
            self.assertEqual(pixels[(y * width + x) * 4 + 3], 0, (x, y))
        self.assertTrue(any(pixels[i] == 255 for i in range(3, len(pixels), 4)), "the logo draws something opaque")

    def test_house_coloured_art_uses_the_marker(self):
        for key in ("beacon", "carry-load"):
            self.assertIn("#367bd8", (self.assets / f"{key}.svg").read_text(encoding="utf-8"), key)


class BrokenSources(unittest.TestCase):
    """A broken source stops the build with its file and line."""

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="assets-broken-"))
        self.content = self.scratch / "content"
        shutil.copytree(CONTENT / "assets", self.content / "assets")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def edit(self, relative, old, new):
        path = self.content / "assets" / relative
        text = path.read_text(encoding="utf-8")
        self.assertIn(old, text)
        path.write_text(text.replace(old, new, 1), encoding="utf-8")

    def line_of(self, relative, needle):
        lines = (self.content / "assets" / relative).read_text(encoding="utf-8").splitlines()
        return next(n for n, line in enumerate(lines, 1) if needle in line)

    def test_refused_with_file_and_line(self):
        cases = [
            ("interface/glow.svg", "<circle", "<text", "<text", "plain SVG subset"),
            ("interface/carry-load.svg", 'fill="#367bd8"', 'fill="#367BD8"', "#367BD8", "lower case"),
            ("interface/panel.svg", 'height="64" viewBox="0 0 1280 64"', 'height="60" viewBox="0 0 1280 60"',
             'height="60"', "drawn at"),
            ("interface/dust.svg", "</defs>", "</def>", "</def>", "not well-formed"),
            ("combat.txt", "sonic     size=512", "sonic     size=511", "size=511", "even width"),
            ("combat.txt", "ruins     size=1254", "ruins     size=1000", "size=1000", "1254"),
            ("combat.txt", "sand=#b88a55", "sand=brown", "sand=brown", "colour"),
            ("font.txt", "characters = ", "characters = \u4e00", "\u4e00", "lacks"),
            ("portraits/10-tank.txt", "use track at 0 0.72 0", "use tracks at 0 0.72 0", "use tracks",
             "unknown part"),
            ("portraits/20-launcher.txt", "box 0 0 0.65 3.1 1.3 0.35 steel", "box 0 0 0.65 3.1 -1.3 0.35 steel",
             "-1.3", "positive"),
        ]
        for relative, old, new, needle, message in cases:
            with self.subTest(source=relative, fault=message):
                shutil.rmtree(self.content / "assets")
                shutil.copytree(CONTENT / "assets", self.content / "assets")
                self.edit(relative, old, new)
                line = self.line_of(relative, needle)
                code, err = build(self.content, self.scratch / "out")
                self.assertEqual(code, 1)
                self.assertIn(f"{relative.rpartition('/')[2]}:{line}:", err)
                self.assertIn(message, err)

    def test_missing_interface_picture_is_refused(self):
        (self.content / "assets" / "interface" / "worm-jaw.svg").unlink()
        code, err = build(self.content, self.scratch / "out")
        self.assertEqual(code, 1)
        self.assertIn("worm-jaw.svg", err)

    def test_missing_portrait_is_refused(self):
        (self.content / "assets" / "portraits" / "83-radar.txt").unlink()
        code, err = build(self.content, self.scratch / "out")
        self.assertEqual(code, 1)
        self.assertIn("83", err)


if __name__ == "__main__":
    unittest.main()
