"""Rasterising the composed SVG sheets with rsvg-convert (librsvg2-bin, the
same renderer the game's vector adapter uses) at an exact pixel size."""

import subprocess

from . import asset_png
from .errors import SourceError


def rasterise(svg_text, width, height, out_path, source, line=0):
    """Writes out_path as a width x height RGBA PNG of svg_text; a failure is
    reported against the source the SVG was made from."""
    try:
        done = subprocess.run(["rsvg-convert", "--format=png", f"--width={width}", f"--height={height}",
                               f"--output={out_path}"], input=svg_text.encode("utf-8"), capture_output=True, timeout=300)
    except FileNotFoundError:
        raise SourceError(source, line, "rsvg-convert is missing (install librsvg2-bin)") from None
    if done.returncode != 0:
        message = done.stderr.decode("utf-8", "replace").strip() or f"rsvg-convert exit {done.returncode}"
        raise SourceError(source, line, f"could not rasterise {out_path.name}: {message}")
    size = asset_png.png_size(out_path.read_bytes())
    if size != (width, height):
        raise SourceError(source, line, f"{out_path.name} came out {size}, not {width}x{height}")
