#!/usr/bin/env python3
"""Builds the game's data folders (play, vectors, assets, audio, score) from the
master content in content/.

Every builder module in tools/rom/ that defines FOLDER (the data folder it
writes into) and build(content, out, jobs) makes some of the files of that
folder; several builders may share a folder. A builder runs again only when the
sources it names (SOURCES, globs under content/), or its code, have changed
since its last run; its files are then replaced as a whole.

A broken source stops the run with a message naming the file and line.
"""

import argparse
import hashlib
import importlib
import os
import pkgutil
import shutil
import sys
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
REPO = TOOLS.parent
sys.path.insert(0, str(TOOLS))

from rom.errors import SourceError  # noqa: E402


def builders():
    import rom

    found = []
    for info in pkgutil.iter_modules(rom.__path__):
        module = importlib.import_module("rom." + info.name)
        if hasattr(module, "FOLDER") and hasattr(module, "build"):
            found.append((info.name, module))
    return found


def fingerprint(module, content):
    """Hash of the builder's own code, the shared helpers and every source the
    builder reads, so that an unchanged folder is not rebuilt."""
    digest = hashlib.sha256()
    code = [Path(module.__file__)] + sorted((TOOLS / "rom").glob("common*.py")) + [TOOLS / "rom" / "errors.py"]
    sources = []
    for pattern in getattr(module, "SOURCES", []):
        sources.extend(p for p in sorted(content.glob(pattern)) if p.is_file())
    for path in code + sources:
        digest.update(str(path.relative_to(REPO) if path.is_relative_to(REPO) else path).encode())
        digest.update(path.read_bytes())
    digest.update(str(getattr(module, "VERSION", 0)).encode())
    return digest.hexdigest()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", type=Path, default=REPO / "content", help="master content folder")
    parser.add_argument("--out", type=Path, default=REPO / "build" / "game",
                        help="folder that receives the data folders (beside the game executable)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--only", action="append", default=[], help="build only this data folder")
    parser.add_argument("--force", action="store_true", help="rebuild even when nothing changed")
    args = parser.parse_args(argv)

    content = args.content.resolve()
    out = args.out.resolve()
    out.mkdir(parents=True, exist_ok=True)
    for name, module in builders():
        if args.only and module.FOLDER not in args.only and name not in args.only:
            continue
        target = out / module.FOLDER
        stamp = out / f".{name}.stamp"
        manifest = out / f".{name}.files"
        wanted = fingerprint(module, content)
        if not args.force and target.is_dir() and stamp.is_file() and stamp.read_text() == wanted:
            continue
        # Build into a scratch folder first, so a failed run never leaves a
        # half-made set of files behind a valid stamp.
        scratch = out / f".{name}.new"
        shutil.rmtree(scratch, ignore_errors=True)
        scratch.mkdir()
        stamp.unlink(missing_ok=True)
        try:
            module.build(content, scratch, args.jobs)
        except SourceError as error:
            shutil.rmtree(scratch, ignore_errors=True)
            print(f"import_rom: {error}", file=sys.stderr)
            return 1
        target.mkdir(exist_ok=True)
        if manifest.is_file():
            for old in manifest.read_text().split("\n"):
                if old:
                    (target / old).unlink(missing_ok=True)
        made = sorted(p.name for p in scratch.iterdir() if p.is_file())
        for file_name in made:
            os.replace(scratch / file_name, target / file_name)
        shutil.rmtree(scratch, ignore_errors=True)
        manifest.write_text("\n".join(made))
        stamp.write_text(wanted)
    return 0


if __name__ == "__main__":
    sys.exit(main())
