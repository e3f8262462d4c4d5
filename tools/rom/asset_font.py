"""The interface font: which TrueType file to ship and its licence, read from
content/assets/font.txt, and a check that the font maps every character the
game's texts use (read from the font's own character map)."""

import struct
from pathlib import Path

from .errors import SourceError

KEYS = ("font", "licence", "characters")


def read_manifest(path):
    """key = value lines; # starts a comment. Returns a dict of the three keys."""
    values = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        text = line.split("#", 1)[0].strip()
        if not text:
            continue
        key, sep, value = text.partition("=")
        key, value = key.strip(), value.strip()
        if not sep or key not in KEYS:
            raise SourceError(path, number, f"expected one of {', '.join(KEYS)} = value")
        if key in values:
            raise SourceError(path, number, f"{key} given twice")
        values[key] = (value, number)
    for key in KEYS:
        if key not in values:
            raise SourceError(path, 0, f"{key} missing")
    return values


def character_map(data):
    """The set of code points a TrueType font maps (cmap formats 4 and 12)."""
    if len(data) < 12:
        raise ValueError("not a TrueType font")
    count = struct.unpack(">H", data[4:6])[0]
    cmap = None
    for i in range(count):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        if tag == b"cmap":
            cmap = offset
    if cmap is None:
        raise ValueError("font has no character map")
    points = set()
    tables = struct.unpack(">H", data[cmap + 2:cmap + 4])[0]
    for i in range(tables):
        platform, encoding, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        if (platform, encoding) not in ((3, 1), (3, 10), (0, 3), (0, 4)):
            continue
        base = cmap + offset
        kind = struct.unpack(">H", data[base:base + 2])[0]
        if kind == 4:
            segments = struct.unpack(">H", data[base + 6:base + 8])[0] // 2
            ends = struct.unpack(f">{segments}H", data[base + 14:base + 14 + 2 * segments])
            start_at = base + 16 + 2 * segments
            starts = struct.unpack(f">{segments}H", data[start_at:start_at + 2 * segments])
            deltas = struct.unpack(f">{segments}h", data[start_at + 2 * segments:start_at + 4 * segments])
            ranges_at = start_at + 4 * segments
            ranges = struct.unpack(f">{segments}H", data[ranges_at:ranges_at + 2 * segments])
            for s in range(segments):
                for code in range(starts[s], ends[s] + 1):
                    if code == 0xFFFF:
                        continue
                    if ranges[s] == 0:
                        glyph = (code + deltas[s]) & 0xFFFF
                    else:
                        at = ranges_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                        glyph = struct.unpack(">H", data[at:at + 2])[0]
                        glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                    if glyph:
                        points.add(code)
        elif kind == 12:
            groups = struct.unpack(">I", data[base + 12:base + 16])[0]
            for g in range(groups):
                first, last, _ = struct.unpack(">III", data[base + 16 + 12 * g:base + 28 + 12 * g])
                points.update(range(first, last + 1))
    return points


def build(manifest_path, out):
    """Copies the font and its licence into out as font.ttf and font-licence.txt."""
    values = read_manifest(manifest_path)
    font_path, font_line = values["font"]
    licence_path, licence_line = values["licence"]
    characters, characters_line = values["characters"]
    font = Path(font_path)
    if not font.is_file() or font.stat().st_size == 0:
        raise SourceError(manifest_path, font_line, f"no font at {font_path}")
    licence = Path(licence_path)
    if not licence.is_file() or licence.stat().st_size == 0:
        raise SourceError(manifest_path, licence_line, f"no licence text at {licence_path}")
    data = font.read_bytes()
    try:
        mapped = character_map(data)
    except (ValueError, struct.error):
        raise SourceError(manifest_path, font_line, f"{font_path} is not a TrueType font") from None
    missing = sorted({c for c in characters if not c.isspace()} - {chr(p) for p in mapped})
    if missing:
        raise SourceError(manifest_path, characters_line, f"font lacks {''.join(missing)}")
    (out / "font.ttf").write_bytes(data)
    (out / "font-licence.txt").write_bytes(licence.read_bytes())
