"""Builds the terrain of the battlefield into the vectors folder:
terrain.dat, the samples of every terrain code, and land0.svg .. land3.svg,
the land drawings blended into the tiles. Both come from the parameter files
of content/terrain/: one file per terrain family (sand, dunes, rock,
boulders, crags, paved, thin and thick spice) and one per land drawing."""

from .errors import SourceError
from .playbook import module_digest
from .terrain_land import draw as draw_land
from .terrain_params import Settings, parse_colour
from .terrain_samples import Ground, boulders, dunes, paved, rock, sand, spice

FOLDER = "vectors"
SOURCES = ["terrain/**/*"]
VERSION = module_digest("terrain_params.py", "terrain_samples.py", "terrain_land.py", "playbook.py")

MAGIC = b"LAND1"
# Codes the maps, the simulation's retiling and spice spreading, and the
# training fields draw; the sample table must hold each of them.
REQUIRED = sorted({126, 127, 143, 161, 162, 208} | set(range(145, 151)) | set(range(176, 208)))
FAMILIES = ["sand", "dunes", "rock", "boulders", "crags", "paved", "thin_spice", "thick_spice"]
LAND_STYLES = ["patches", "facets", "grains", "ripples", "cracks"]


def build(content, out, jobs):
    folder = content / "terrain"
    samples = {}
    owner = {}

    def add(path, line, code, sample):
        if code in samples:
            raise SourceError(path, line, f"code {code} already has a sample from {owner[code].name}")
        samples[code] = sample.to_bytes()
        owner[code] = path

    def read(family):
        return Settings(folder / f"{family}.txt")

    s = read("sand")
    ground = Ground(s.number("seed", 0, 65535, True), s.number("shade", 0, 60),
                    s.number("shade_range", 0, 60), s.number("tone", 0, 10))
    variation = s.number("variation", 0, 40)
    margin = s.number("margin", 0, 6)
    line, codes = s.codes()
    s.finish()
    for code in codes:
        add(s.path, line, code, sand(ground, code, variation, margin))

    s = read("dunes")
    p = {"seed": s.number("seed", 0, 65535, True), "ridges": s.numbers("ridges", 2, -3, 3, True),
         "windward": s.number("windward", 0.5, 0.9), "wander": s.number("wander", 0, 1),
         "bend": s.number("bend", 0, 1), "margin": s.number("margin", 0, 6),
         "height": s.number("height", 0, 160), "shadow": s.number("shadow", 0, 120), "lit": s.number("lit", 0, 120)}
    if p["ridges"] == [0, 0]:
        raise SourceError(s.path, s.line("ridges"), "'ridges' of 0 0 makes no ridge")
    line, codes = s.codes()
    s.finish()
    for code in codes:
        add(s.path, line, code, dunes(ground, code, p))

    s = read("rock")
    p = {"seed": s.number("seed", 0, 65535, True), "level": s.number("level", 0, 255),
         "relief": s.number("relief", 0, 120), "variation": s.number("variation", 0, 1),
         "margin": s.number("margin", 0, 6), "cracks": s.number("cracks", 0, 120),
         "crack_width": s.number("crack_width", 1, 40), "ledges": s.number("ledges", 0, 120)}
    line, codes = s.codes()
    s.finish()
    for code in codes:
        add(s.path, line, code, rock(ground, code, p))

    for family, big in (("boulders", False), ("crags", True)):
        s = read(family)
        p = {"seed": s.number("seed", 0, 65535, True), "stones": s.number("stones", 0, 40, True),
             "own_stones": s.number("own_stones", 0, 40, True), "sizes": s.numbers("sizes", 2, 0.5, 8),
             "margin": s.number("margin", 0, 6), "level": s.number("level", 0, 255),
             "rubble": s.number("rubble", 0, 60), "sink": s.number("sink", 0, 120),
             "shadow": s.number("shadow", 0, 120), "lit": s.number("lit", 0, 120)}
        if p["sizes"][0] > p["sizes"][1]:
            raise SourceError(s.path, s.line("sizes"), "'sizes': the smaller first")
        outcrop = s.number("outcrop", 1, 7) if big else 0.0
        line, codes = s.codes()
        s.finish()
        for code in codes:
            add(s.path, line, code, boulders(ground, code, p, outcrop))

    s = read("paved")
    p = {"seed": s.number("seed", 0, 65535, True), "level": s.number("level", 0, 255),
         "wear": s.number("wear", 0, 60), "slabs": s.number("slabs", 1, 8, True),
         "seams": s.number("seams", 0, 120), "lit": s.number("lit", 0, 60)}
    line, codes = s.codes()
    s.finish()
    for code in codes:
        add(s.path, line, code, paved(ground, code, p))

    thin = None
    for family in ("thin_spice", "thick_spice"):
        s = read(family)
        p = {"level": s.number("level", 0, 255), "grain": s.number("grain", 0, 1),
             "edge": s.numbers("edge", 2, 0, 8), "rag": s.number("rag", 0, 4), "dapple": s.number("dapple", 0, 20)}
        if p["edge"][0] >= p["edge"][1]:
            raise SourceError(s.path, s.line("edge"), "'edge': where the spice starts, then where it is full")
        # The two spice families share one grain, so thin and thick fields run on into each other.
        p["seed"] = s.number("seed", 0, 65535, True) if thin is None else thin["seed"]
        first_line, first = s.codes("first")
        if len(first) != 1 or first[0] + 15 > 255:
            raise SourceError(s.path, first_line, "'first': the code of edge mask 0; masks 1..15 follow it")
        line, full = s.codes("full")
        s.finish()
        if thin is not None and p["level"] <= thin["level"]:
            raise SourceError(s.path, s.line("level"), "thick spice needs a higher level than thin spice")
        for mask in range(16):
            add(s.path, first_line, first[0] + mask, spice(ground, mask, p, thin))
        for code in full:
            add(s.path, line, code, spice(ground, 15, p, thin))
        thin = thin or p

    for code in REQUIRED:
        if code not in samples:
            raise SourceError(folder, 0, f"no family gives terrain code {code}, which the game draws")

    (out / "terrain.dat").write_bytes(MAGIC + b"".join(bytes([code]) + samples[code] for code in sorted(samples)))
    for t in range(4):
        (out / f"land{t}.svg").write_text(draw_land(read_land(folder / f"land{t}.txt")), encoding="utf-8")


def read_land(path):
    s = Settings(path)
    settings = {"seed": s.number("seed", 0, 65535, True), "background": s.colour("background"),
                "wind": s.number("wind", -3.2, 3.2), "layers": []}
    for n in range(1, 10):
        name = f"layer{n}"
        if name not in s.rows:
            break
        line, words = s.rows[name]
        s.used.add(name)
        # layerN <kind> <count> <smallest> <largest> <opacity> <colour> ...
        if len(words) < 6 or words[0] not in LAND_STYLES:
            raise SourceError(path, line, f"write: {name} <{'|'.join(LAND_STYLES)}> count smallest largest "
                                          "opacity rrggbb ...")
        try:
            count, low, high, opacity = int(words[1]), float(words[2]), float(words[3]), float(words[4])
        except ValueError:
            raise SourceError(path, line, f"{name}: count, sizes and opacity are numbers") from None
        if not (0 <= count <= 4000 and 0.5 <= low <= high <= 400 and 0 < opacity <= 1):
            raise SourceError(path, line, f"{name}: count 0..4000, sizes 0.5..400 (smaller first), opacity 0..1")
        colours = [parse_colour(path, line, name, word) for word in words[5:]]
        settings["layers"].append((words[0], colours, count, (low, high), opacity))
    if not settings["layers"]:
        raise SourceError(path, 0, "a land drawing needs at least layer1")
    s.finish()
    return settings
