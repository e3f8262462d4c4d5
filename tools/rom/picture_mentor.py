"""Splits a mentor's source picture into the face and its four overlays.

The source (content/pictures/mentor<h>.svg) is the 518 x 518 face with four
top-level groups, id "mouth1", "mouth2", "mouth3" and "eyes": the speaking
mouths and the closed eyes, drawn in the face's own coordinates so they line
up by construction. The face file leaves them out; each overlay file is the
group alone, cut to the overlay box the game draws it in (and shifted by the
box's corner), with the source's gradients it paints with."""

from . import picture_svg
from .errors import SourceError

FACE = (518, 518)
# Overlay box in face coordinates: the game draws the face at (0, 202) and the
# overlays at (93.0110474, 330.784546), 261.146393 x 214.640884.
BOX = (93.0110474, 330.784546 - 202, 261.146393, 214.640884)
OVERLAYS = ["mouth1", "mouth2", "mouth3", "eyes"]  # frames 1..4


def split(path, text):
    """(face text, [overlay texts for frames 1..4])."""
    elements = picture_svg.check(path, text, FACE)
    data = text.encode("utf-8")
    groups = {}
    defs = []
    for element in elements:
        if element.depth != 1:
            continue
        name = element.attributes.get("id")
        if name in OVERLAYS:
            if element.tag != "g":
                raise SourceError(path, element.line, f"overlay {name!r} is a <g> group")
            groups[name] = element
        elif element.tag == "defs":
            defs.extend(e for e in elements
                        if e.depth == 2 and element.start < e.start < element.end and "id" in e.attributes)
    missing = [name for name in OVERLAYS if name not in groups]
    if missing:
        raise SourceError(path, 0, f"no overlay group {', '.join(repr(m) for m in missing)}")
    face = data
    for element in sorted(groups.values(), key=lambda e: e.start, reverse=True):
        face = face[:element.start] + face[element.end:]
    overlays = []
    shift = f'<g transform="translate({-BOX[0]} {-BOX[1]:.6f})">'
    for name in OVERLAYS:
        element = groups[name]
        group = data[element.start:element.end].decode("utf-8")
        # Only the gradients this overlay paints with.
        used = [data[d.start:d.end].decode("utf-8") for d in defs if f"url(#{d.attributes['id']})" in group]
        body = "<defs>\n" + "\n".join(used) + "\n</defs>\n" + shift + "\n" + group + "\n</g>"
        overlays.append(picture_svg.clean(picture_svg.document(BOX[2], BOX[3], body)))
    return picture_svg.clean(face.decode("utf-8")), overlays
