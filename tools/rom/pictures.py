"""Builds the screen pictures of vectors/: the house emblems, the mentors'
faces with their mouth and eye overlays, the campaign map base and its
sectors, the mission report backgrounds, the victory and defeat scenes, the
training explosion, the orbit, the shuttle and the maker's logo. Other
builders add the battlefield art and regions.dat to the same folder.

Sources in content/pictures/:
- <name>.svg, hand-drawn pictures shipped as they are (comments and
  indentation dropped) once they pass the plain SVG subset (picture_svg.py);
- mentor<h>.svg, a face with its overlays as groups (picture_mentor.py);
- campaign_map.txt, the style of the map base and the sectors, whose
  rectangles and owners come from content/campaign_map/regions.txt
  (picture_map.py);
- explosion.txt, the explosion's frame table (picture_fx.py)."""

from . import picture_fx, picture_map, picture_mentor, picture_svg, regions
from .errors import SourceError
from .playbook import module_digest

FOLDER = "vectors"
SOURCES = ["pictures/**/*", "campaign_map/**/*"]
VERSION = module_digest("picture_svg.py", "picture_map.py", "picture_fx.py", "picture_mentor.py",
                        "regions.py", "playbook.py")

# Hand-drawn pictures and the size the game draws each at.
HAND_DRAWN = {
    "house0": (300, 286), "house1": (300, 286), "house2": (300, 286),
    "report": (1280, 720), "report1": (1280, 720), "report2": (1280, 720),
    "scene11": (1110, 438), "scene9": (1110, 438),
    "orbit": (1280, 720), "shuttle": (400, 182), "brennolt": (794, 138),
}
MENTORS = 3


def _red(rgb, margin):
    r, g, b = rgb
    return r > g + margin and r > b + margin


def check_house_colours(path, text, name):
    """The shuttle is drawn in house-0 red and the orbit's desert is tinted for
    the ending; both recolourings see only fill="#rrggbb", so red in a
    gradient stop would stay red for every house."""
    margin = 28 if name == "shuttle" else 0
    if not any(_red(rgb, margin) for _, rgb in picture_svg.fills(text)):
        raise SourceError(path, 0, "no red fill for the house colouring to change")
    for line, rgb in picture_svg.stops(text):
        if _red(rgb, margin):
            raise SourceError(path, line, "a red gradient stop escapes the house colouring; draw red with fill")


def _read(path):
    try:
        return path.read_text(encoding="utf-8")
    except FileNotFoundError:
        raise SourceError(path, 0, "missing") from None
    except UnicodeDecodeError as error:
        raise SourceError(path, 0, f"not UTF-8 ({error.reason})") from None


def build(content, out, jobs):
    folder = content / "pictures"
    for name, size in HAND_DRAWN.items():
        path = folder / f"{name}.svg"
        text = _read(path)
        picture_svg.check(path, text, size)
        if name in ("shuttle", "orbit"):
            check_house_colours(path, text, name)
        (out / f"{name}.svg").write_text(picture_svg.clean(text), encoding="utf-8")
    for house in range(MENTORS):
        path = folder / f"mentor{house}.svg"
        face, overlays = picture_mentor.split(path, _read(path))
        (out / f"mentor{house}-0.svg").write_text(face, encoding="utf-8")
        for frame, overlay in enumerate(overlays, 1):
            (out / f"mentor{house}-{frame}.svg").write_text(overlay, encoding="utf-8")
    sectors, levels = regions.read(content / "campaign_map" / "regions.txt")
    picture_map.build(folder / "campaign_map.txt",
                      [sectors[i][1] for i in range(regions.SECTORS)],
                      {level: words for level, (_, words) in levels.items()}, out)
    picture_fx.build(folder / "explosion.txt", out)
