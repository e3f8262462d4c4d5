"""The battlefield art builder: every art key the game draws from vectors/
is made exactly once, at the size the game rasterises it, in the plain SVG
the renderer and the house colouring understand; a broken drawing stops the
build with its file and line.

Run from the repository root:
    python3 -m unittest discover -s tests/tools
"""

import contextlib
import io
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))

import import_rom  # noqa: E402
from rom import playbook  # noqa: E402

CONTENT = REPO / "content"
SVG_NS = "{http://www.w3.org/2000/svg}"
# Sprite side by unit type in 1/32 cell, as the game's size table has it.
SIZES = [32, 24, 16, 16, 8, 8, 8, 24, 24, 24, 24, 24, 24, 16, 16, 16, 32, 24, 24, 16, 16, 16, 8, 10, 78, 32, 32]
CRAG_SCALES = [1.625, 1.125, 1.0, 1.25]
MARKERS = ("#00ffff", "#0049db", "#000024")
ELEMENTS = {"svg", "defs", "g", "path", "rect", "circle", "ellipse", "linearGradient", "radialGradient", "stop"}
# Art of things no house owns: shots, the sandworm, slabs and the plain wall.
UNOWNED = {f"unit{t}-0" for t in range(18, 26)} | {"building0", "building1", "building14"}


def expected_keys():
    """The art keys of the battlefield, written out from the game's key table."""
    keys = []
    for t in (0, 1, 7, 8, 11, 12, 16, 17, 9, 10):
        keys += [f"unit{t}-{f}" for f in range(3)]
    for t in range(2, 7):
        keys += [f"unit{t}-{f}" for f in range(15)]
    for t in (13, 14, 15):
        keys += [f"unit{t}-{f}" for f in range(5)]
    keys += [f"unit{t}-0" for t in range(18, 27)]
    for t in (7, 8, 11, 12, 16, 17):
        keys += [f"unit{t}-{f}-run{n}" for f in range(3) for n in (1, 2)]
    for t in (13, 14, 15):
        keys += [f"unit{t}-{f}-run{n}" for f in range(5) for n in (1, 2)]
    for t in (9, 10):
        keys += [f"unit{t}-hull{f}" for f in range(3)] + [f"unit{t}-turret"]
    keys += [f"building{t}" for t in range(19)]
    keys += [f"turret{n}" for n in range(16)] + [f"wall{m}" for m in range(16)]
    keys += [f"crag{n}" for n in range(4)] + [f"port-lights{n}" for n in range(3)]
    return keys


def expected_size(name, footprints):
    """(width, height) in pixels at which the game draws a key."""
    unit = re.fullmatch(r"unit(\d+)-(\d+)(?:-run\d)?", name)
    if unit:
        kind, frame = int(unit.group(1)), int(unit.group(2))
        direction = frame // 3 if 2 <= kind <= 6 else frame
        side = SIZES[kind] * 5 * (1.5 if kind <= 17 and direction % 2 else 1)
        return side, side
    if re.fullmatch(r"unit(9|10)-(hull\d|turret)", name):
        return 180, 180
    if name.startswith("building"):
        w, h = footprints[int(name[8:])]
        return w * 160, h * 160
    if name.startswith("crag"):
        side = CRAG_SCALES[int(name[4:])] * 160
        return side, side
    if name.startswith("port-lights"):
        w, h = footprints[11]
        return w * 160, h * 160
    return 160, 160


def run_builder(content, out):
    """Runs the sprite builder as the build does; returns (exit code, stderr)."""
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        code = import_rom.main(["--content", str(content), "--out", str(out), "--only", "sprites",
                                "--force", "--jobs", "1"])
    return code, err.getvalue()


def read_png_alpha(path):
    """Width, height and the alpha bytes of an 8-bit RGBA PNG, as rsvg-convert writes it."""
    data = path.read_bytes()
    pos, chunks, width, height = 8, [], 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), "expected RGBA8"
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(chunks))
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line[3::4]))
        previous = line
    return width, height, rows


class BuiltArt(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = Path(tempfile.mkdtemp(prefix="sprites-test-"))
        code, err = run_builder(CONTENT, cls.out)
        if code != 0:
            raise AssertionError(f"the sprite builder failed: {err}")
        cls.made = (cls.out / ".sprites.files").read_text().split("\n")
        cls.folder = cls.out / "vectors"
        stats = playbook.read_stats(CONTENT / "play" / "stats.txt")
        cls.footprints = [(stats[27 + t].width, stats[27 + t].height) for t in range(19)]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def texts(self):
        for file_name in self.made:
            yield file_name[:-4], (self.folder / file_name).read_text(encoding="ascii")

    def test_every_key_is_made_once(self):
        wanted = expected_keys()
        self.assertEqual(len(wanted), 129 + 66 + 8 + 19 + 16 + 16 + 4 + 3)
        self.assertEqual(sorted(f"{k}.svg" for k in wanted), sorted(self.made))

    def test_files_have_the_drawn_size(self):
        for name, text in self.texts():
            with self.subTest(name):
                root = ET.fromstring(text)
                self.assertEqual(root.tag, SVG_NS + "svg")
                width, height = float(root.get("width")), float(root.get("height"))
                self.assertEqual((width, height), expected_size(name, self.footprints))
                view = [float(v) for v in root.get("viewBox").split()]
                self.assertEqual(len(view), 4)
                self.assertAlmostEqual(view[2] / view[3], width / height, places=6)

    def test_house_art_carries_the_markers(self):
        for name, text in self.texts():
            if name.startswith(("unit", "building", "turret")) and name not in UNOWNED:
                with self.subTest(name):
                    self.assertTrue(any(m in text for m in MARKERS), "no house colour")

    def test_only_the_plain_svg_subset(self):
        for name, text in self.texts():
            with self.subTest(name):
                root = ET.fromstring(text)
                ids = {e.get("id") for e in root.iter() if e.get("id")}
                for element in root.iter():
                    self.assertIn(element.tag.replace(SVG_NS, ""), ELEMENTS)
                self.assertNotIn("style", text)
                self.assertNotIn("href", text)
                self.assertNotIn("'", text)
                self.assertIsNone(re.search(r"#[0-9a-fA-F]{3}\b(?![0-9a-fA-F])", text), "3-digit colour")
                for value in re.findall(r'fill="([^"]*)"', text):
                    self.assertRegex(value, r"^(#[0-9a-f]{6}|url\(#[\w-]+\)|none)$")
                for ref in re.findall(r"url\(#([\w-]+)\)", text):
                    self.assertIn(ref, ids)

    def test_unit_fills_recolour_only_as_house_colours(self):
        # The game repaints every blue-dominant unit fill; the light marker
        # would come out white, so it must not stand in a fill.
        for name, text in self.texts():
            if name.startswith("unit"):
                with self.subTest(name):
                    for colour in re.findall(r'fill="(#[0-9a-f]{6})"', text):
                        r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
                        if b - r >= 32 and g <= b + 12:
                            self.assertIn(colour, MARKERS[1:])

    def test_animation_steps_differ(self):
        groups = [[f"unit{t}-{f}", f"unit{t}-{f}-run1", f"unit{t}-{f}-run2"]
                  for t in (7, 8, 11, 12, 13, 14, 15, 16, 17) for f in range(3)]
        groups += [[f"unit{t}-{3 * d + w}" for w in range(3)] for t in range(2, 7) for d in range(5)]
        groups += [[f"unit{t}-hull{f}" for f in range(3)] for t in (9, 10)]
        groups += [[f"turret{8 * k + d}" for d in range(8)] for k in range(2)]
        groups += [[f"port-lights{k}" for k in range(3)]]
        for group in groups:
            with self.subTest(group[0]):
                texts = [(self.folder / f"{n}.svg").read_text() for n in group]
                self.assertEqual(len(set(texts)), len(texts))

    @unittest.skipUnless(shutil.which("rsvg-convert"), "needs rsvg-convert")
    def test_walls_join_their_neighbours_and_crags_stand_alone(self):
        # (name, points that must be opaque, points that must be clear), in a
        # 160 px raster.
        cases = []
        edges = {1: (80, 2), 2: (157, 80), 4: (80, 157), 8: (2, 80)}
        for mask in range(16):
            cases.append((f"wall{mask}", [p for bit, p in edges.items() if mask & bit],
                          [p for bit, p in edges.items() if not mask & bit]))
        for n in range(4):
            cases.append((f"crag{n}", [(80, 80)], [(1, 1), (158, 1), (1, 158), (158, 158)]))
        with tempfile.TemporaryDirectory() as scratch:
            for name, solid, clear in cases:
                with self.subTest(name):
                    png = Path(scratch) / f"{name}.png"
                    subprocess.run(["rsvg-convert", "-w", "160", "-h", "160", str(self.folder / f"{name}.svg"),
                                    "-o", str(png)], check=True)
                    _, _, alpha = read_png_alpha(png)
                    for x, y in solid:
                        self.assertEqual(alpha[y][x], 255, f"({x}, {y}) should be solid")
                    for x, y in clear:
                        self.assertEqual(alpha[y][x], 0, f"({x}, {y}) should be clear")


class BrokenSources(unittest.TestCase):
    """Each fault is written into a copy of the sources; the build must stop
    and name the file and line."""

    CASES = [
        # (file, line appended, part of the message)
        ("units.txt", "rectangle 0 0 4 4 steel", "unknown item 'rectangle'"),
        ("units.txt", "rect 0 0 4 steel", "rect takes 5 values"),
        ("units.txt", "rect 0 0 4 4 chrome", "unknown colour 'chrome'"),
        ("units.txt", "rect 0 0|1 4 4 steel", "one value or 3"),
        ("units.txt", "use no-such-part 0 0", "no drawing named 'no-such-part'"),
        ("units.txt", "circle 0 0 4 steel rot=3", "circle takes no option 'rot'"),
        ("units.txt", "rect 0 0 4 4 #2040c0", "blue-dominant"),
        ("units.txt", "draw unit7", "drawn already"),
        ("palette.txt", "colour cream #fed", "six lower-case hex digits"),
    ]

    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="sprites-broken-"))
        self.content = self.root / "content"
        shutil.copytree(CONTENT / "sprites", self.content / "sprites")
        (self.content / "play").mkdir()
        shutil.copy(CONTENT / "play" / "stats.txt", self.content / "play" / "stats.txt")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_faults_name_file_and_line(self):
        for file_name, text, message in self.CASES:
            with self.subTest(text):
                path = self.content / "sprites" / file_name
                original = path.read_text()
                path.write_text(original.rstrip("\n") + "\n" + text + "\n")
                line = len(original.rstrip("\n").split("\n")) + 1
                code, err = run_builder(self.content, self.root / "out")
                path.write_text(original)
                self.assertEqual(code, 1)
                self.assertIn(f"{file_name}:{line}: ", err)
                self.assertIn(message, err)
                self.assertFalse((self.root / "out" / ".sprites.stamp").exists())

    def test_missing_drawing_is_named(self):
        path = self.content / "sprites" / "terrain.txt"
        path.write_text(path.read_text().replace("draw crag2 ", "draw crag-spare "))
        code, err = run_builder(self.content, self.root / "out")
        self.assertEqual(code, 1)
        self.assertIn("no drawing for crag2", err)


if __name__ == "__main__":
    unittest.main()
