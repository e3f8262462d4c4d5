"""Builds the score folder: the music tracks -1..18 as raw PCM (signed 16-bit
little-endian stereo, 44100 Hz), opening.pcm (the opening's music followed by
the title track), the short PCM clips, tracks.txt and field.txt.

Music is our own: content/score/catalogue.txt names one score per track (see
scorebook.py for the format), which becomes MIDI here and is rendered by
fluidsynth with Debian's General MIDI soundfont, then levelled so that the
game's gain for the track brings its peak to the catalogue's level. Tracks that
loop get the sound ringing past their end mixed back onto their start, so the
loop has no gap. The clips come from sound recipes (see soundbook.py)."""

import shutil
import subprocess
import tempfile
from array import array
from pathlib import Path

from . import helpers, scorebook, soundbook
from .errors import SourceError

FOLDER = "score"
SOURCES = ["score/**/*"]
VERSION = helpers.helper_digest("helpers.py", "midi.py", "scorebook.py", "soundbook.py")

SOUNDFONT = Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
RATE = 44100
# The opening's music runs from its frame 410 to the title screen at frame
# 2227, at 49.70146 frames a second.
OPENING_FRAMES = round((2227 - 410) / 49.70146 * RATE)
TRACKS = list(range(-1, 19))
CLIPS = [20, 22, 23, 25, 26, 33, 34, 37, 39, 69, 72, 73, 74, 81, 83]
BATTLE_TRACKS = [1, 2, 3, 4, 10]
MAX_PEAK = 0.9
END_FADE = 0.3  # seconds faded out at the cut end of a track that does not loop


class Entry:
    def __init__(self, line, key, gain, peak, loop, score, name):
        self.line = line
        self.key = key  # track number, or "opening"
        self.gain = gain
        self.peak = peak
        self.loop = loop
        self.score = score
        self.name = name


def read_catalogue(path):
    entries = {}
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        fields = line.split(None, 5)
        if len(fields) < 6:
            raise SourceError(path, number, "a track is: track gain peak loop score-file name")
        key, gain, peak, loop, score, name = fields
        if key != "opening":
            try:
                key = int(key)
            except ValueError:
                raise SourceError(path, number, f"track {key!r} is not a number") from None
            if key not in TRACKS:
                raise SourceError(path, number, f"track {key} is outside -1..18")
        try:
            gain, peak = float(gain), float(peak)
        except ValueError:
            raise SourceError(path, number, "gain and peak are numbers") from None
        if gain <= 0 or not 0 < peak <= MAX_PEAK:
            raise SourceError(path, number, f"gain must be positive and peak at most {MAX_PEAK}")
        if loop not in ("loop", "once"):
            raise SourceError(path, number, "the fourth column is loop or once")
        if key in entries:
            raise SourceError(path, number, f"track {key} comes twice")
        entries[key] = Entry(number, key, gain, peak, loop == "loop", score, name.strip())
    missing = [t for t in TRACKS + ["opening"] if t not in entries]
    if missing:
        raise SourceError(path, 0, f"no score for tracks {missing}")
    return entries


def read_field(path):
    try:
        tracks = [int(v) for v in path.read_text(encoding="utf-8").split()]
    except (OSError, ValueError):
        raise SourceError(path, 1, "five track numbers") from None
    if tracks != BATTLE_TRACKS:
        raise SourceError(path, 1, f"the battle tracks are {' '.join(map(str, BATTLE_TRACKS))}")
    return tracks


def _run(command, path, line):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise SourceError(path, line, f"{Path(command[0]).name} failed: {result.stderr.strip()[:300]}")


RAW_FLOAT = ["-t", "f32", "-r", str(RATE), "-c", "2"]


def _frames(path):
    return path.stat().st_size // 8


def render_track(content, catalogue, out, entry):
    """Renders one catalogue entry to out/<track>.pcm (or out/.opening.part);
    returns (key, seconds)."""
    source = content / "score" / entry.score
    if not source.is_file():
        raise SourceError(catalogue, entry.line, f"no score file {entry.score}")
    piece = scorebook.parse(source)
    body = round(piece.seconds * RATE)
    if entry.key == "opening":
        body = OPENING_FRAMES
    with tempfile.TemporaryDirectory(prefix="quessar-score-") as folder:
        scratch = Path(folder)
        mid, full, mixed = scratch / "piece.mid", scratch / "full.f32", scratch / "mixed.f32"
        piece.write_midi(mid)
        _run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-r", str(RATE), "-O", "float", "-T", "raw",
              "-F", str(full), str(SOUNDFONT), str(mid)], source, 0)
        have = _frames(full)
        if entry.loop:
            # What rings on past the loop's end sounds again over its start.
            start, tail = scratch / "start.f32", scratch / "tail.f32"
            _run(["sox", "-D"] + RAW_FLOAT + [str(full)] + RAW_FLOAT + [str(start), "trim", "0", f"{body}s",
                  "pad", "0", f"{max(0, body - have)}s"], source, 0)
            if have > body:
                _run(["sox", "-D"] + RAW_FLOAT + [str(full)] + RAW_FLOAT + [str(tail), "trim", f"{body}s"], source, 0)
                _run(["sox", "-D", "-m", "-v", "1"] + RAW_FLOAT + [str(start), "-v", "1"] + RAW_FLOAT + [str(tail)]
                     + RAW_FLOAT + [str(mixed)], source, 0)
            else:
                shutil.move(start, mixed)
        else:
            length = body if entry.key == "opening" else body + round(piece.tail * RATE)
            fade = 0.08 if entry.key == "opening" else END_FADE
            _run(["sox", "-D"] + RAW_FLOAT + [str(full)] + RAW_FLOAT + [str(mixed), "trim", "0", f"{length}s",
                  "pad", "0", f"{max(0, length - have)}s", "fade", "t", "0", f"{length}s", str(fade)], source, 0)
        samples = array("f")
        samples.frombytes(mixed.read_bytes())
        peak = max(max(samples), -min(samples))
        if peak <= 0:
            raise SourceError(source, 0, "the score renders silent")
        target = out / (".opening.part" if entry.key == "opening" else f"{entry.key}.pcm")
        factor = entry.peak / entry.gain / peak
        _run(["sox", "-D"] + RAW_FLOAT + [str(mixed), "-t", "s16", "-L", "-r", str(RATE), "-c", "2", str(target),
              "vol", f"{factor:.8f}"], source, 0)
        seconds = _frames(mixed) / RATE
    return entry.key, seconds


def render_clip(out, sound):
    if sound.rate != RATE:
        raise SourceError(sound.path, sound.line, f"clips are made at {RATE} Hz")
    (out / f"{sound.number}.pcm").write_bytes(soundbook.stereo_pcm(soundbook.render(sound)))
    return sound.number, None


def _job(task):
    kind, args = task
    return render_track(*args) if kind == "track" else render_clip(*args)


def build(content, out, jobs):
    folder = content / "score"
    catalogue = folder / "catalogue.txt"
    for needed in (catalogue, folder / "field.txt", folder / "clips.txt"):
        if not needed.is_file():
            raise SourceError(needed, 0, "missing")
    entries = read_catalogue(catalogue)
    field = read_field(folder / "field.txt")
    clips = soundbook.parse(folder / "clips.txt")
    missing = sorted(set(CLIPS) - {c.number for c in clips})
    if missing:
        raise SourceError(folder / "clips.txt", 0, f"no recipe for clips {missing}")
    taken = {c.number for c in clips} & set(TRACKS)
    if taken:
        raise SourceError(folder / "clips.txt", 0, f"clip numbers {sorted(taken)} are music tracks")
    for track in TRACKS:
        if not entries[track].name or entries[track].name == "-":
            raise SourceError(catalogue, entries[track].line, f"track {track} needs a name")

    # Longest first, so the pool is not left waiting on one long render.
    def size(entry):
        source = folder / entry.score
        return source.stat().st_size if source.is_file() else 0

    ordered = sorted(entries.values(), key=size, reverse=True)
    tasks = [("track", (content, catalogue, out, e)) for e in ordered]
    tasks += [("clip", (out, c)) for c in clips]
    helpers.run_parallel(_job, tasks, jobs)

    part = out / ".opening.part"
    with open(out / "opening.pcm", "wb") as opening:
        opening.write(part.read_bytes())
        opening.write((out / "-1.pcm").read_bytes())
    part.unlink()
    names = "".join(entries[t].name + "\n" for t in TRACKS)
    (out / "tracks.txt").write_text(names, encoding="utf-8")
    (out / "field.txt").write_text(" ".join(map(str, field)) + "\n", encoding="utf-8")
