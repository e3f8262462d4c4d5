"""The screen pictures of vectors/ (emblems, mentors, campaign map, reports,
scenes, explosion, orbit, shuttle, logo): every key the screens draw is built
at the size it is drawn at, in the plain SVG subset the renderer and the house
colouring read, and a broken source stops the build naming its file and line.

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

CONTENT = REPO / "content"
SVG = "{http://www.w3.org/2000/svg}"
OVERLAY = (261.146393, 214.640884)
TAGS = {"svg", "g", "defs", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
        "linearGradient", "radialGradient", "stop"}


def build(content, out):
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        code = import_rom.main(["--content", str(content), "--out", str(out), "--only", "pictures",
                                "--force", "--jobs", "1"])
    return code, err.getvalue()


def campaign_map(path):
    """Sector rectangles and the owner words, read straight from regions.txt."""
    rects, words = {}, []
    for line in path.read_text(encoding="utf-8").splitlines():
        parts = re.sub(r"(^|\s)#.*$", "", line).split()
        if parts and parts[0] == "sector":
            rects[int(parts[1])] = [float(v) for v in parts[2:6]]
        elif parts and parts[0] == "level":
            words.extend(parts[2:5])
    return rects, words


def expected_sizes():
    sizes = {f"house{h}": (300, 286) for h in range(3)}
    sizes.update({name: (1280, 720) for name in ("report", "report1", "report2", "orbit")})
    sizes.update({"scene11": (1110, 438), "scene9": (1110, 438), "shuttle": (400, 182),
                  "brennolt": (794, 138), "map_base": (1053, 448.5)})
    sizes.update({f"fx{n}": (138, 138) for n in range(203, 208)})
    for h in range(3):
        sizes[f"mentor{h}-0"] = (518, 518)
        sizes.update({f"mentor{h}-{f}": OVERLAY for f in range(1, 5)})
    rects, words = campaign_map(CONTENT / "campaign_map" / "regions.txt")
    for i, (x, y, w, h) in rects.items():
        # The final map shows the player's letter on every sector.
        for letter in set("RBG") | {word[i] for word in words}:
            sizes[f"sector{i}{letter}"] = (w * 3.9, h * 3.9)
    return sizes


def red_dominant(colour, margin):
    r, g, b = (int(colour[k:k + 2], 16) for k in (1, 3, 5))
    return r > g + margin and r > b + margin


def read_png(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, kind_of_colour = struct.unpack(">IIBB", body[:10])
            assert (depth, kind_of_colour) == (8, 6)
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def rasterise(path, width, height):
    png = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), str(path)],
                         check=True, capture_output=True).stdout
    return read_png(png)


class BuiltPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="pictures-test-")
        code, err = build(CONTENT, Path(cls.scratch.name))
        if code != 0:
            raise AssertionError(f"the picture build failed: {err}")
        cls.folder = Path(cls.scratch.name) / "vectors"

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def text(self, name):
        return (self.folder / f"{name}.svg").read_text(encoding="utf-8")

    def test_every_key_is_built_at_its_drawn_size(self):
        sizes = expected_sizes()
        built = {p.stem for p in self.folder.glob("*.svg")}
        self.assertEqual(built, set(sizes))
        for name, (w, h) in sizes.items():
            with self.subTest(name=name):
                root = ET.fromstring(self.text(name))
                got = [float(root.get("width")), float(root.get("height"))]
                got += [float(v) for v in root.get("viewBox").split()]
                for value, want in zip(got, [w, h, 0, 0, w, h]):
                    self.assertAlmostEqual(value, want, places=3)

    def test_pictures_keep_to_the_plain_subset(self):
        for path in sorted(self.folder.glob("*.svg")):
            text = path.read_text(encoding="utf-8")
            with self.subTest(name=path.name):
                self.assertLess(len(text), 40000, "keep pictures small")
                self.assertNotRegex(text, r"=\s*'", "attributes in single quotes")
                self.assertNotRegex(text, r"\b(style|class|filter|clip-path|mask|href)\s*=")
                for element in ET.fromstring(text).iter():
                    self.assertTrue(element.tag.startswith(SVG), element.tag)
                    self.assertIn(element.tag[len(SVG):], TAGS)
                    for name in ("fill", "stroke", "stop-color"):
                        value = element.get(name)
                        if value is not None:
                            self.assertRegex(value, r"^(none|url\(#[\w.-]+\)|#[0-9a-f]{6})$")

    def test_house_colouring_finds_the_colours_it_changes(self):
        # The shuttle is swapped for houses 1 and 2 and the orbit tinted for
        # the ending; both rewrite only fill="#rrggbb".
        for name, margin in (("shuttle", 28), ("orbit", 0)):
            text = self.text(name)
            with self.subTest(name=name):
                fills = re.findall(r'fill="(#[0-9a-f]{6})"', text)
                self.assertTrue(any(red_dominant(c, margin) for c in fills))
                stops = re.findall(r'stop-color="(#[0-9a-f]{6})"', text)
                self.assertFalse([c for c in stops if red_dominant(c, margin)])

    @unittest.skipUnless(shutil.which("rsvg-convert"), "rsvg-convert is not installed")
    def test_mentor_overlays_paint_inside_their_box(self):
        for house in range(3):
            frames = []
            for frame in range(1, 5):
                width, height, rows = rasterise(self.folder / f"mentor{house}-{frame}.svg", 87, 72)
                alpha = [row[3::4] for row in rows]
                painted = sum(1 for row in alpha for a in row if a)
                with self.subTest(house=house, frame=frame):
                    self.assertGreater(painted, width * height // 100, "an overlay that paints nothing")
                    border = alpha[0] + alpha[-1] + bytes(row[0] for row in alpha) + bytes(row[-1] for row in alpha)
                    self.assertFalse(any(border), "an overlay cut by the edge of its box")
                frames.append(b"".join(rows))
            with self.subTest(house=house):
                self.assertEqual(len(set(frames)), 4, "two overlay frames look alike")


class BrokenSources(unittest.TestCase):
    """Each case breaks one line of a copy of the sources."""

    CASES = [
        # file, line, new text of that line, words of the message
        ("house0.svg", 13, '<text x="10" y="20">R</text>', "outside the plain SVG subset"),
        ("report.svg", 1, '<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="700" viewBox="0 0 1280 700">',
         "drawn at 1280x720"),
        ("house1.svg", 20, '<circle cx="150" cy="143" r="130" fill="#fff"/>', "#rrggbb"),
        ("house2.svg", 14, '<path d="M150 6L270 74Z" style="fill:#0b2410"/>', "'style'"),
        ("scene9.svg", 30, '<circle cx="660 cy="220" r="60"/>', "not well-formed"),
        ("brennolt.svg", 23, "<path d='M60 82Q96 64 132 56' fill='none'/>", "double quotes"),
        ("scene11.svg", 23, '<rect width="1110" height="438" fill="url(#nosuch)"/>', "no gradient"),
        ("shuttle.svg", 12, '<stop offset="0" stop-color="#d94423"/>', "red gradient stop"),
        ("explosion.txt", 8, "frame 206  fire=38  core=0  glow=1.5  smoke=58 haze=.7 sparks=0 reach=0", "glow"),
        ("campaign_map.txt", 12, "owner  P  9a3fb0  e6a2f2  0", "opacity"),
    ]

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="pictures-broken-")
        self.content = Path(self.scratch.name) / "content"
        for folder in ("pictures", "campaign_map"):
            shutil.copytree(CONTENT / folder, self.content / folder)

    def tearDown(self):
        self.scratch.cleanup()

    def test_a_broken_line_is_refused_with_file_and_line(self):
        for name, line, text, message in self.CASES:
            with self.subTest(file=name, line=line):
                path = self.content / "pictures" / name
                original = path.read_text(encoding="utf-8")
                lines = original.splitlines()
                lines[line - 1] = text
                path.write_text("\n".join(lines) + "\n", encoding="utf-8")
                code, err = build(self.content, Path(self.scratch.name) / "out")
                path.write_text(original, encoding="utf-8")
                self.assertEqual(code, 1)
                self.assertIn(f"{name}:{line}:", err)
                self.assertIn(message, err)

    def test_a_mentor_without_an_overlay_is_refused(self):
        path = self.content / "pictures" / "mentor1.svg"
        path.write_text(path.read_text(encoding="utf-8").replace('id="mouth2"', 'id="mouth"'), encoding="utf-8")
        code, err = build(self.content, Path(self.scratch.name) / "out")
        self.assertEqual(code, 1)
        self.assertIn("mentor1.svg: no overlay group 'mouth2'", err)


if __name__ == "__main__":
    unittest.main()
