"""Builds the audio folder: the game's WAV sound effects, game_NN.wav, from the
recipes in content/audio/effects.txt (see soundbook.py)."""

from functools import partial

from . import helpers, soundbook
from .errors import SourceError

FOLDER = "audio"
SOURCES = ["audio/**/*"]
VERSION = helpers.helper_digest("helpers.py", "soundbook.py")

# Every effect the game plays.
REQUIRED = [1, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 20]


def _make(out, sound):
    soundbook.write_wav(out / f"game_{sound.number:02d}.wav", sound, soundbook.render(sound))


def build(content, out, jobs):
    recipes = content / "audio" / "effects.txt"
    if not recipes.is_file():
        raise SourceError(recipes, 0, "missing")
    sounds = soundbook.parse(recipes)
    missing = sorted(set(REQUIRED) - {s.number for s in sounds})
    if missing:
        raise SourceError(recipes, 0, f"no recipe for effects {missing}")
    for sound in sounds:
        if not 0 <= sound.number <= 99:
            raise SourceError(recipes, sound.line, "effect numbers are 0..99")
    helpers.run_parallel(partial(_make, out), sounds, jobs)
