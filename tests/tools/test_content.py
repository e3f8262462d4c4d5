"""The campaign content builder: the built play and vectors files hold what
the game reads and what its test runs rely on, and a broken source stops the
build with a message naming the file and line.

Run from the repository root:
    python3 -m unittest discover -s tests/tools
"""

import contextlib
import io
import re
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))

import import_rom  # noqa: E402
from rom import playbook  # noqa: E402

CONTENT = REPO / "content"
HOUSE_LETTERS = "MCI"
COUNTED = {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 17, 18}
# Terrain codes the maps may use; the art must give each a sample.
MAP_CODES = {127, 143, 161, 162, 208} | set(range(145, 151)) | set(range(176, 208))


def build(content, out):
    """Runs the builder as the build does; returns (exit code, stderr)."""
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        code = import_rom.main(["--content", str(content), "--out", str(out), "--only", "play",
                                "--only", "regions", "--force", "--jobs", "1"])
    return code, err.getvalue()


# --- readers that follow the game's own loaders ------------------------------

class Tokens:
    """White-space separated reading with line reads in between, as the
    scenario loader does it."""

    def __init__(self, text):
        self.text = text
        self.pos = 0

    def number(self):
        match = re.compile(r"\s*(-?\d+)").match(self.text, self.pos)
        if not match:
            return None
        self.pos = match.end()
        return int(match.group(1))

    def need(self, low, high):
        value = self.number()
        if value is None or not low <= value <= high:
            raise AssertionError(f"number {value} outside {low}..{high} at {self.pos}")
        return value

    def line(self):
        end = self.text.find("\n", self.pos)
        if end < 0:
            raise AssertionError("missing line")
        line = self.text[self.pos:end]
        self.pos = end + 1
        return line.rstrip("\r")


def read_scenario(path, house, mission):
    t = Tokens(path.read_text(encoding="utf-8"))
    assert t.line() == "ZERL1"
    s = {"house": t.need(0, 2), "mission": t.need(0, 9), "size": t.need(0, 64), "credits": t.need(0, 65535),
         "quota": t.need(0, 65535)}
    assert (s["house"], s["mission"]) == (house, mission)
    assert s["size"] in (32, 64)
    t.line()
    s["texts"] = [t.line() for _ in range(4)]
    n = s["size"]
    terrain_line = t.line()
    assert len(terrain_line) == 2 * n * n
    s["terrain"], s["spice"] = [], []
    for i in range(n * n):
        value = int(terrain_line[2 * i:2 * i + 2], 16)
        code, spice = value, 0
        if value == 0xB0:
            code = 0x7F
        elif value == 0xC0:
            code, spice = 0xBF, 9
        elif 0xB1 <= value <= 0xBF or 0x40 <= value <= 0x43:
            spice = 9
        elif 0xC1 <= value <= 0xCF or 0x44 <= value <= 0x47:
            spice = 16
        s["terrain"].append(code)
        s["spice"].append(spice)
    s["units"] = [tuple(t.need(*r) for r in ((0, 5), (0, 26), (0, 65535), (0, n - 1), (0, n - 1), (0, 65535),
                                             (0, 65535))) for _ in range(t.need(0, 4096))]
    s["structures"] = [tuple(t.need(*r) for r in ((0, 5), (0, 18), (0, 65535), (0, n - 1), (0, n - 1)))
                       for _ in range(t.need(0, 4096))]
    s["events"] = [tuple(t.need(*r) for r in ((0, 65535), (0, 5), (0, 26), (0, 65535), (0, 65535), (0, 65535)))
                   for _ in range(t.need(0, 256))]
    s["records"] = [(t.need(0, 65535), t.need(0, 256)) for _ in range(4)]
    teams = []
    for _ in range(t.need(0, 255)):
        team = [t.need(0, 65535), t.need(0, 5), t.need(0, 65535), t.need(0, 65535), t.need(1, 100)]
        team.append(t.need(team[4], 100))
        teams.append(team)
    s["teams"] = teams
    s["stock"] = [t.need(-1, 10) for _ in range(27)]
    s["blooms"] = [t.need(0, 4095) for _ in range(t.need(0, n * n))]
    for v in s["blooms"]:
        assert v % 64 < n and v // 64 < n
    return s


def read_stats(path):
    numbers = path.read_text(encoding="utf-8")
    records = []
    pos = 0
    for _ in range(46):
        values = []
        for _ in range(15):
            match = re.compile(r"\s*(-?\d+)").match(numbers, pos)
            assert match, f"record {len(records)} is short"
            values.append(int(match.group(1)))
            pos = match.end()
        match = re.compile(r"\s*([^\n]*)\n").match(numbers, pos)
        pos = match.end()
        records.append(dict(zip(playbook.STAT_COLUMNS, values), name=match.group(1)))
    return records


# --- the built content ---------------------------------------------------------

class BuiltContent(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = Path(cls.tmp.name)
        code, err = build(CONTENT, cls.out)
        if code != 0:
            raise AssertionError(f"the content does not build: {err}")
        cls.play = cls.out / "play"
        cls.stats = read_stats(cls.play / "stats.txt")
        cls.codes = (cls.play / "codes.txt").read_bytes().split(b"\n")
        cls.scenarios = {(h, m): read_scenario(cls.play / f"SCEN{HOUSE_LETTERS[h]}00{m}.dat", h, m)
                         for h in range(3) for m in range(1, 10)}

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_stats_hold_the_ranges_the_loader_checks(self):
        self.assertEqual(len(self.stats), 46)
        for item, s in enumerate(self.stats):
            with self.subTest(item=item):
                self.assertTrue(1 <= s["maxHp"] <= 65535)
                self.assertTrue(1 <= s["width"] <= 3 and 1 <= s["height"] <= 3)
                self.assertTrue(s["name"] and s["name"] == s["name"].upper())

    def test_stats_keep_the_weapons_and_footprints_the_fixtures_expect(self):
        shots = {2: 23, 4: 23, 13: 23, 14: 23, 15: 23, 1: 22, 9: 23, 10: 23, 11: 23, 12: 24, 7: 19, 8: 21}
        for item, kind in shots.items():
            self.assertEqual(self.stats[item]["shotKind"], kind, item)
        footprints = {35: (2, 2), 36: (2, 2), 39: (3, 2), 38: (3, 3), 27: (1, 1), 28: (2, 2), 41: (1, 1)}
        for item, size in footprints.items():
            self.assertEqual((self.stats[item]["width"], self.stats[item]["height"]), size, item)
        self.assertGreaterEqual(min(self.stats[40]["width"], self.stats[40]["height"]), 2)
        self.assertGreater(self.stats[9]["maxHp"], 198)
        self.assertLessEqual(self.stats[27]["sight"], 1)
        for item in (36, 39, 45):
            self.assertLessEqual(self.stats[item]["buildTime"] * 12.5, 600, item)

    def test_codes_are_ten_capitals_each_with_the_fixed_ones_in_place(self):
        lines = self.codes[:29]
        self.assertTrue(all(re.fullmatch(rb"[A-Z]{10}", c) for c in lines))
        self.assertEqual(len(set(lines)), 29)
        fixed = {21: b"QUIBBLETON", 24: b"ROLLTHEEND", 25: b"MIRTHQUAKE", 26: b"GRANTWHEEL", 27: b"TRIALGUEST",
                 28: b"BUILDLABEL"}
        for index, code in fixed.items():
            self.assertEqual(lines[index], code)
        self.assertIn(b"GOODORACLE", lines[:24])
        self.assertNotIn(b"COINFOUNTS", lines)

    def test_intro_and_credits(self):
        intro = (self.play / "intro.txt").read_text(encoding="utf-8").split("\n")
        self.assertEqual(len([line for line in intro[:3] if line]), 3)
        credits = [line for line in (self.play / "credits.txt").read_text(encoding="utf-8").split("\n") if line]
        self.assertTrue(credits)
        self.assertTrue(any(line.startswith("*") for line in credits))

    def test_every_mission_loads_with_a_player_yard_and_an_open_result(self):
        for (h, m), s in self.scenarios.items():
            with self.subTest(house=h, mission=m):
                self.assertTrue(any(st[0] == h and st[1] == 8 and st[2] > 0 for st in s["structures"]))
                if m == 1:
                    self.assertGreater(s["quota"], 0)
                else:
                    self.assertTrue(any(st[0] != h and st[1] in COUNTED for st in s["structures"]))
                if s["quota"]:
                    self.assertLess(s["credits"], s["quota"])
                self.assertTrue(all(text and "\n" not in text for text in s["texts"]))

    def test_entities_keep_the_rules_of_saves_and_sandworms(self):
        for (h, m), s in self.scenarios.items():
            with self.subTest(house=h, mission=m):
                for house, kind, health, x, y, facing, mode in s["units"]:
                    self.assertLessEqual(health, 256)
                    self.assertLessEqual(facing, 255)
                    self.assertIn(mode, (0, 3, 4, 8, 11))
                    self.assertTrue(kind <= 17 or kind == 25)
                self.assertLessEqual(sum(1 for u in s["units"] if u[1] == 25), 2)
                self.assertNotIn(6, [st[1] for st in s["structures"]])
                self.assertTrue(all(st[2] <= 256 for st in s["structures"]))

    def test_computer_producers_have_credits_and_a_unit_limit(self):
        record_of = {0: 0, 1: 1, 2: 2, 4: 3}
        for (h, m), s in self.scenarios.items():
            for house, kind, *_ in s["structures"]:
                if house != h and kind in (3, 4, 5, 7, 10):
                    with self.subTest(house=h, mission=m, producer=house):
                        self.assertIn(house, record_of)
                        credits, limit = s["records"][record_of[house]]
                        self.assertGreater(credits, 0)
                        self.assertGreater(limit, 0)

    def test_spice_codes_carry_the_masks_of_their_neighbours(self):
        for (h, m), s in self.scenarios.items():
            n = s["size"]
            terrain, spice = s["terrain"], s["spice"]

            def at(x, y):
                return y * n + x if 0 <= x < n and 0 <= y < n else None

            for y in range(n):
                for x in range(n):
                    code = terrain[y * n + x]
                    if not spice[y * n + x]:
                        continue
                    thick = 192 <= code <= 207
                    mask = 0
                    for bit, (dx, dy) in ((8, (-1, 0)), (4, (0, 1)), (2, (1, 0)), (1, (0, -1))):
                        i = at(x + dx, y + dy)
                        if i is not None and (192 <= terrain[i] <= 207 if thick else spice[i]):
                            mask |= bit
                    with self.subTest(house=h, mission=m, cell=(x, y)):
                        self.assertEqual(code & 15, mask)
                        self.assertNotEqual(mask, 0)

    def test_maps_use_the_listed_terrain_codes(self):
        for (h, m), s in self.scenarios.items():
            used = set(s["terrain"]) | ({208} if s["blooms"] else set())
            with self.subTest(house=h, mission=m):
                self.assertLessEqual(used, MAP_CODES)

    def test_map_sizes(self):
        for key in [(0, 3), (0, 6), (0, 9), (1, 6)]:
            self.assertEqual(self.scenarios[key]["size"], 64, key)
        oracle = self.codes.index(b"GOODORACLE")
        self.assertEqual(self.scenarios[(oracle % 3, oracle // 3 + 2)]["size"], 64)
        for h in range(3):
            self.assertEqual(self.scenarios[(h, 1)]["size"], 32)

    def test_house_0_last_mission(self):
        s = self.scenarios[(0, 9)]
        units = {(u[3], u[4]): u for u in s["units"]}
        self.assertEqual(units[(11, 30)][:2], (0, 10))
        self.assertEqual(units[(17, 29)][:2], (0, 11))
        self.assertEqual(s["quota"], 0)
        sold = {t for t, v in enumerate(s["stock"]) if v >= 0}
        self.assertEqual(sold, {7, 9, 10, 13, 15, 16, 17})
        self.assertGreaterEqual(s["stock"][15], 2)
        self.assertGreaterEqual(s["stock"][17], 1)
        self.assertTrue(any(st[0] == 4 and st[1] in COUNTED for st in s["structures"]))
        self.assertFalse(any(st[0] == 0 and st[1] == 11 for st in s["structures"]))

    def test_the_refineries_of_the_fixed_deliveries(self):
        for (h, m), cell in {(0, 2): (40, 45), (0, 3): (17, 59), (0, 6): (24, 3)}.items():
            s = self.scenarios[(h, m)]
            k = (64 - s["size"]) // 2
            with self.subTest(house=h, mission=m):
                self.assertIn((cell[0] - k, cell[1] - k),
                              [(st[3], st[4]) for st in s["structures"] if st[1] == 12 and st[0] != h])

    def test_credits_that_test_runs_hand_out_do_not_meet_the_quota(self):
        # The credits code in house 2's last mission, staged purchases in
        # house 0's fourth and last.
        for key, credits in {(2, 9): 25000, (0, 4): 5000, (0, 9): 5000}.items():
            quota = self.scenarios[key]["quota"]
            self.assertTrue(quota == 0 or quota > credits, key)

    def test_the_oracle_mission_starts_without_the_buildings_its_test_run_buys(self):
        oracle = self.codes.index(b"GOODORACLE")
        h, m = oracle % 3, oracle // 3 + 2
        owned = {st[1] for st in self.scenarios[(h, m)]["structures"] if st[0] == h}
        self.assertFalse(owned & {9, 12, 18}, owned)

    def test_regions_give_every_mission_a_sector_and_the_last_the_capital(self):
        tokens = (self.out / "vectors" / "regions.dat").read_text().split()
        self.assertEqual(len(tokens), 67)
        [float(v) for v in tokens[:40]]
        words = tokens[40:]
        self.assertTrue(all(re.fullmatch(r"[RBGNP]{10}", w) for w in words))
        for h, letter in enumerate("RBG"):
            for m in range(1, 9):
                before, after = words[(m - 1) * 3 + h], words[m * 3 + h]
                self.assertTrue(any(b != letter and a == letter for b, a in zip(before, after)), (h, m))
            self.assertIn("P", words[24 + h])


# --- the delivery tables kept in the game's code -----------------------------------

FLIGHT_TABLES = REPO / "src" / "sim" / "flight_tables.h"


def read_flight_tables(path):
    """The rows, paths and key indexes the game's header holds."""
    text = path.read_text(encoding="utf-8")
    block = re.search(r"scriptedDeliveries = \{\{(.*?)\}\};", text, re.S).group(1)
    rows = []
    for line in block.splitlines():
        body = re.sub(r"//.*$", "", line)
        numbers = [int(v) for v in re.findall(r"-?\d+", body)]
        if numbers:
            rows.append(tuple(numbers))
    paths = {}
    for which, index, body in re.findall(r"FlightKeyframe (approach|departure)(\d+)\[\] = \{(.*?)\};", text, re.S):
        paths[(which, int(index))] = [tuple(int(v) for v in k) for k in
                                      re.findall(r"\{(-?\d+), (-?\d+), (-?\d+), (-?\d+), (-?\d+)\}", body)]
    scripts = {}
    for which in ("approach", "departure"):
        table = re.search(which + r"Scripts = \{\{(.*?)\}\};", text, re.S).group(1)
        scripts[which] = [(int(link), name, int(index), int(key)) for link, name, index, key in
                          re.findall(r"FlightScript\{(-?\d+), flightpaths::(\w+?)(\d+), (\d+)\}", table)]
    return rows, paths, scripts


class BuiltInTables(unittest.TestCase):
    """The game keeps the delivery rows and flight paths in its own code; the
    copy there must be the one content/play/built_in_tables.md holds, which
    the builder checks against the maps."""

    def test_the_game_holds_the_rows_and_paths_of_the_content(self):
        from rom import deliveries
        wanted = deliveries.read(CONTENT / "play" / "built_in_tables.md")
        rows, paths, scripts = read_flight_tables(FLIGHT_TABLES)
        self.assertEqual(rows, [r.values for r in wanted])
        for which in ("approach", "departure"):
            self.assertEqual(len(scripts[which]), len(wanted), which)
            for index, (row, (link, name, path_index, key)) in enumerate(zip(wanted, scripts[which])):
                with self.subTest(row=index, path=which):
                    wanted_link = row.departure_link if which == "departure" else -1
                    self.assertEqual((link, name, path_index), (wanted_link, which, index))
                    self.assertEqual(key, getattr(row, which + "_key"))
                    self.assertEqual(paths[(which, index)], getattr(row, which))


# --- the mentor's pages ----------------------------------------------------------

class MentorPages(unittest.TestCase):
    def test_pages_break_after_runs_of_marks(self):
        cases = [
            ("Один. Два.", ["Один.", " Два."]),
            ("Что?! Ну...", ["Что?!", " Ну..."]),  # a run of marks stays on its page
            ("Стой. Я!", ["Стой. Я!"]),            # three code points join the page before
            ("Стой. Ты!", ["Стой.", " Ты!"]),      # four make a page of their own
            ("Идём. Вперёд", ["Идём.", " Вперёд"]),
            ("", [""]),
        ]
        for text, pages in cases:
            self.assertEqual(playbook.pages_of(text), pages, text)

    def test_texts_that_cannot_be_shown_are_refused(self):
        cases = [
            (" ".join(["слово"] * 50) + ".", "lines"),
            ("Цена 2.5 кредита.", "digits"),
            ("Plain English.", "Russian"),
            ("", "empty"),
            ("Короткая фраза. Ещё одна.", None),
        ]
        for text, fragment in cases:
            problem = playbook.text_problem(text)
            if fragment is None:
                self.assertIsNone(problem, text)
            else:
                self.assertIn(fragment, problem, text)


# --- broken sources --------------------------------------------------------------

def _line_number(path, pattern):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if re.search(pattern, line):
            return number
    raise AssertionError(f"{pattern!r} not in {path}")


def _map_row(path, y):
    lines = path.read_text(encoding="utf-8").splitlines()
    start = lines.index("map") + 1
    return start + y + 1, lines[start + y]


HEADER = r"^scenario "

# (file under content/, the line to change, old text in it ('re:' for a pattern),
# new text, the line
# the message must name (None: the changed line; a pattern: that line; 0: the
# file alone), fragment of the message)
BROKEN = [
    ("play/stats.txt", r"^9\s+Tank\s", " 360 ", " 198 ", None, "below half health"),
    ("play/stats.txt", r"^36\s+PowerPlant", " 800 ", "   0 ", None, "maxHp 0 is outside"),
    ("play/stats.txt", r"^10\s+HeavyTank", "HeavyTank", "Heavytank", None, "not Heavytank"),
    ("play/stats.txt", r"^39\s+Refinery", "   1   3 2", "   1   2 2", None, "footprint is 3x2"),
    ("play/stats.txt", r"^9\s+Tank\s", "Shell", "Rocket", None, "fires shot kind 23"),
    ("play/stats.txt", r"^36\s+PowerPlant", " 300   36 ", " 300   44 ", None, "600 ticks"),
    ("play/stats.txt", r"^7\s+Launcher", "M,C,E", "M,C,X", None, "use letters"),
    ("play/stats.txt", r"^45\s+Radar", "PowerPlant", "Refinery", r"^45\s+Radar", "last mission"),
    ("play/codes.txt", r"^0\s+SANDFALCON", "SANDFALCON", "SANDFALCONS", None, "exactly ten capital letters"),
    ("play/codes.txt", r"^1\s+BLUEHARBOR", "BLUEHARBOR", "SANDFALCON", None, "used twice"),
    ("play/codes.txt", r"^25\s+MIRTHQUAKE", "MIRTHQUAKE", "MIRTHQUAKX", None, "must be MIRTHQUAKE"),
    ("play/codes.txt", r"^13\s+GOODORACLE", "GOODORACLE", "GOODORACLX", 0, "GOODORACLE must be one"),
    ("play/intro.txt", r"^Calverin:", "Calverin:", "Kalverin:", None, "expected 'Calverin"),
    ("play/credits.txt", r"ГРАФИКА", "* ГРАФИКА", "ГРАФИКА", None, "starts with"),
    ("play/morvathen/mission3.txt", r"^unit house=Morvathen type=Jeep", "at 4", "at 7", None, "outside the map"),
    ("play/morvathen/mission3.txt", r"^unit house=Morvathen type=Jeep", "mode Guard", "mode Guard health 300",
     None, "health runs"),
    ("play/morvathen/mission3.txt", r"^unit house=Morvathen type=Jeep", "re:facing \\d+", "facing 256", None, "facing runs"),
    ("play/morvathen/mission3.txt", r"^unit house=Morvathen type=Jeep", "mode Guard", "mode Attack", None,
     "unknown mode"),
    ("play/morvathen/mission3.txt", r"^unit house=Morvathen type=Jeep", "type=Jeep", "type=Missile", None,
     "never an entity"),
    ("play/morvathen/mission3.txt", r"^structure house=Morvathen type=Barracks", "Barracks", "Scaffold", None,
     "construction art"),
    ("play/morvathen/mission3.txt", r"^structure house=Morvathen type=Barracks", "at 44,9", "at 41,7", None,
     "overlaps"),
    ("play/morvathen/mission3.txt", r"^structure house=Morvathen type=Barracks", "at 44,9", "at 0,0", None,
     "must stand on rock"),
    ("play/morvathen/mission3.txt", r"^structure house=Morvathen type=ConstructionYard", "Morvathen", "Ilvex",
     HEADER, "needs a construction yard"),
    ("play/morvathen/mission3.txt", HEADER, "quota=5000", "quota=1900", None, "quota would be met"),
    ("play/morvathen/mission3.txt", r"^briefing:", "briefing:", "briefing: " + " ".join(["песок"] * 40) + ".",
     None, "lines of at most 66"),
    ("play/morvathen/mission3.txt", r"^record house=Ilvex", "credits=2600", "credits=0", None, "needs credits"),
    ("play/morvathen/mission3.txt", r"^record house=Ilvex", "limit=11", "limit=10", None, "leaves its factories idle"),
    ("play/morvathen/mission3.txt", r"^team house=Ilvex kind=gather class=infantry", "min=2 max=4", "min=5 max=3",
     None, "min <= max"),
    ("play/morvathen/mission3.txt", r"^map$", "map", "mapp", None, "unknown statement"),
    ("play/morvathen/mission9.txt", r"^unit house=Morvathen type=HeavyTank at 11,30", "HeavyTank", "Tank", HEADER,
     "heavy tank on guard stands at 11,30"),
    ("play/morvathen/mission9.txt", r"^starport ", "Jeep=2", "Jeep=1", None, "two jeeps"),
    ("play/morvathen/mission4.txt", HEADER, "quota=7000", "quota=5000", None, "quota is 0 or above 5000"),
    ("play/calverin/mission6.txt", r"^structure house=Calverin type=ConstructionYard",
     "at 3,24", "at 3,24\nstructure house=Calverin type=PowerPlant at 5,24", r"^structure house=Calverin type=PowerPlant",
     "starts without a player PowerPlant"),
    ("play/built_in_tables.md", r"^\{0, 4, ", "{0, 4, ", "{1, 4, ", None, "names no computer refinery"),
    ("play/built_in_tables.md", r"^row 0 approach", "{0, ", "{1, ", None, "starts at frame 0"),
    ("campaign_map/regions.txt", r"^level  3 ", "BBPNRBGGRR", "BBPNRBGGRX", None, "an owner word"),
    ("campaign_map/regions.txt", r"^level  2 ", "BBPNRBGGGR", "BBPNNBGGGR", None, "conquers no sector"),
    ("campaign_map/regions.txt", r"^sector 4 ", "52   50", "60   50", None, "inside the map base"),
]


class BrokenSources(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.content = Path(self.tmp.name) / "content"
        for folder in ("play", "campaign_map"):
            shutil.copytree(CONTENT / folder, self.content / folder)
        self.out = Path(self.tmp.name) / "out"

    def tearDown(self):
        self.tmp.cleanup()

    def expect_failure(self, relative, line, fragment):
        code, err = build(self.content, self.out)
        self.assertEqual(code, 1, err)
        path = self.content / relative
        self.assertIn(f"{path}:{line}: " if line else f"{path}: ", err)
        self.assertIn(fragment, err)
        made = self.out / ("vectors/regions.dat" if relative.startswith("campaign_map") else "play/stats.txt")
        self.assertFalse(made.exists(), "a broken source leaves none of its builder's files")

    def change_line(self, relative, pattern, old, new):
        path = self.content / relative
        lines = path.read_text(encoding="utf-8").splitlines()
        number = _line_number(path, pattern)
        if old.startswith("re:"):
            self.assertRegex(lines[number - 1], old[3:])
            lines[number - 1] = re.sub(old[3:], new, lines[number - 1], count=1)
        else:
            self.assertIn(old, lines[number - 1], f"{relative}:{number}")
            lines[number - 1] = lines[number - 1].replace(old, new, 1)
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")
        return number

    def test_faults_name_the_file_and_line(self):
        for relative, pattern, old, new, at, fragment in BROKEN:
            if not fragment:
                continue
            with self.subTest(file=relative, new=new[:40]):
                self.tearDown()
                self.setUp()
                number = self.change_line(relative, pattern, old, new)
                if isinstance(at, str):
                    number = _line_number(self.content / relative, at)
                elif at == 0:
                    number = 0
                self.expect_failure(relative, number, fragment)

    def change_map(self, relative, y, x, char):
        path = self.content / relative
        lines = path.read_text(encoding="utf-8").splitlines()
        number, row = _map_row(path, y)
        lines[number - 1] = row[:x] + char + row[x + 1:]
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")
        return number

    def test_map_faults_name_the_row(self):
        relative = "play/calverin/mission1.txt"
        rows = [_map_row(CONTENT / relative, y)[1] for y in range(32)]
        # A cell with open sand all round it.
        x, y = next((x, y) for y in range(1, 31) for x in range(1, 31)
                    if all(rows[y + dy][x + dx] == "." for dx in (-1, 0, 1) for dy in (-1, 0, 1)))
        cases = [
            (":", "thin spice cell needs spice beside it"),
            ("*", "thick spice cell needs thick spice beside it"),
            ("x", "not in the legend"),
        ]
        for char, fragment in cases:
            with self.subTest(char=char):
                self.tearDown()
                self.setUp()
                number = self.change_map(relative, y, x, char)
                self.expect_failure(relative, number, fragment)

    def test_a_short_map_row_is_named(self):
        relative = "play/ilvex/mission4.txt"
        number, row = _map_row(self.content / relative, 10)
        path = self.content / relative
        lines = path.read_text(encoding="utf-8").splitlines()
        lines[number - 1] = row[:-1]
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")
        self.expect_failure(relative, number, "has 63 cells")

    def test_a_third_sandworm_is_refused(self):
        relative = "play/morvathen/mission7.txt"
        path = self.content / relative
        text = path.read_text(encoding="utf-8")
        self.assertEqual(text.count("type=Sandworm"), 2)
        rows = [_map_row(path, r)[1] for r in range(64)]
        x, y = next((c, r) for r in range(64) for c in range(64) if rows[r][c] == "." and f"at {c},{r} " not in text)
        path.write_text(text + f"unit house=Sodrin type=Sandworm at {x},{y} facing 0 mode Ambush\n", encoding="utf-8")
        self.expect_failure(relative, len(text.splitlines()) + 1, "at most 2 sandworms")

    def test_a_missing_scenario_is_named(self):
        (self.content / "play" / "ilvex" / "mission5.txt").unlink()
        self.expect_failure("play/ilvex/mission5.txt", 0, "missing")


if __name__ == "__main__":
    unittest.main()
