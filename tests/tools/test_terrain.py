"""The terrain builder: vectors/terrain.dat holds one sample for every code
the game draws, in the format the game reads, with land drawings beside it,
and a broken parameter file is refused with its file and line.

Run from the repository root:
    python3 -m unittest discover -s tests/tools
"""

import contextlib
import io
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))

import import_rom  # noqa: E402

CONTENT = REPO / "content"
# Maps, the retiling of harvested and spreading spice, the training dunes.
REQUIRED = {126, 127, 143, 161, 162, 208} | set(range(145, 151)) | set(range(176, 208))


def build(content, out):
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        code = import_rom.main(["--content", str(content), "--out", str(out), "--only", "terrain", "--force",
                                "--jobs", "1"])
    return code, err.getvalue()


class BuiltTerrain(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="quessar-terrain-"))
        code, err = build(CONTENT, cls.scratch)
        if code != 0:
            raise AssertionError(err)
        cls.vectors = cls.scratch / "vectors"
        data = (cls.vectors / "terrain.dat").read_bytes()
        cls.magic = data[:5]
        cls.body = data[5:]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def records(self):
        return [(self.body[i], self.body[i + 1:i + 1025]) for i in range(0, len(self.body), 1025)]

    def test_format(self):
        self.assertEqual(self.magic, b"LAND1")
        self.assertEqual(len(self.body) % 1025, 0)
        codes = [code for code, _ in self.records()]
        self.assertEqual(len(codes), len(set(codes)), "a code is repeated")

    def test_required_codes_present(self):
        codes = {code for code, _ in self.records()}
        self.assertFalse(REQUIRED - codes, f"missing {sorted(REQUIRED - codes)}")

    def test_channels_mean_what_the_tiles_expect(self):
        samples = dict(self.records())

        def mean(code, k):
            return sum(samples[code][i * 4 + k] for i in range(256)) / 256

        # Rock raises channel 0, spice channel 1, thick more than thin; sand neither.
        self.assertGreater(mean(143, 0), 136)
        self.assertLess(mean(127, 0), 27)
        self.assertLess(mean(127, 1), 12)
        self.assertGreater(mean(191, 1), 40)
        self.assertGreater(mean(207, 1), mean(191, 1) + 40)
        # A lone patch of spice stays off the cell's edges; a field reaches them.
        lone, field = samples[176], samples[191]
        self.assertLess(max(lone[(r * 16 + c) * 4 + 1] for r in range(16) for c in (0, 15)), 12)
        self.assertGreater(min(field[(r * 16 + c) * 4 + 1] for r in range(16) for c in (0, 15)), 40)

    def test_land_drawings(self):
        for t in range(4):
            text = (self.vectors / f"land{t}.svg").read_text(encoding="utf-8")
            self.assertTrue(text.startswith("<svg "), t)
            self.assertIn('viewBox="0 0 1168 1168"', text)
            for banned in ("<filter", "<text", "<image", "<script"):
                self.assertNotIn(banned, text)


class BrokenSources(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="quessar-terrain-"))
        self.content = self.scratch / "content"
        shutil.copytree(CONTENT / "terrain", self.content / "terrain")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def edit(self, name, old, new):
        path = self.content / "terrain" / name
        text = path.read_text(encoding="utf-8")
        self.assertIn(old, text)
        path.write_text(text.replace(old, new, 1), encoding="utf-8")

    def line_of(self, name, start):
        lines = (self.content / "terrain" / name).read_text(encoding="utf-8").splitlines()
        return next(i for i, line in enumerate(lines, 1) if line.startswith(start))

    def test_faults_are_refused_with_file_and_line(self):
        cases = [
            ("rock.txt", "level 171", "level 300", "level", "outside"),
            ("rock.txt", "level 171", "level high", "level", "not a number"),
            ("dunes.txt", "seed 2", "seed 2\nhue 3", "hue", "unknown setting"),
            ("boulders.txt", "codes 96-99", "codes 96-99 143", "codes", "already has a sample"),
            ("thick_spice.txt", "level 206", "level 50", "level", "higher level"),
            ("land1.txt", "layer1 facets", "layer1 blobs", "layer1", "layer1"),
            ("land2.txt", "background c15b23", "background c15b2", "background", "hex digits"),
        ]
        for name, old, new, setting, message in cases:
            with self.subTest(name=name, change=new):
                shutil.rmtree(self.content / "terrain")
                shutil.copytree(CONTENT / "terrain", self.content / "terrain")
                self.edit(name, old, new)
                code, err = build(self.content, self.scratch / "out")
                self.assertEqual(code, 1)
                self.assertIn(f"{name}:{self.line_of(name, setting)}:", err)
                self.assertIn(message, err)

    def test_missing_code_is_refused(self):
        self.edit("crags.txt", "codes 100 161 173", "codes 100 173")
        code, err = build(self.content, self.scratch / "out")
        self.assertEqual(code, 1)
        self.assertIn("161", err)

    def test_missing_setting_names_the_file(self):
        self.edit("paved.txt", "wear 8", "")
        code, err = build(self.content, self.scratch / "out")
        self.assertEqual(code, 1)
        self.assertIn("paved.txt: missing setting 'wear'", err)


if __name__ == "__main__":
    unittest.main()
