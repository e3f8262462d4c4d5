"""Sound recipes: short sounds made of layers, each synthesised by sox or
spoken by espeak-ng's Russian voice, then mixed and levelled here.

    sound 5 rate=22050 gain=0.65 peak=0.8     one block per sound
      at 0     synth 0.6 square 620-880 fade 0.01 0.6 0.1 lowpass 3000
      at 0.7   vol=0.8 speak pitch=30 speed=150 "База атакована" highpass 300

"at" is where the layer starts (seconds). After "synth" come sox's own synth
arguments and effects. "speak" takes espeak-ng's pitch and speed, the text in
quotes, then sox effects for the voice. "vol" scales a layer before the mix.
"gain" is the gain the game plays the sound at and "peak" the loudest sample
wanted after that gain (at most 0.9 of full scale), so the file's own peak is
peak / gain.
"""

import shlex
import subprocess
import sys
import tempfile
import wave
from array import array
from pathlib import Path

from .errors import SourceError

MAX_PEAK = 0.9


class Layer:
    def __init__(self, line, at, vol, kind, args):
        self.line = line
        self.at = at
        self.vol = vol
        self.kind = kind
        self.args = args


class Sound:
    def __init__(self, path, line, number, rate, gain, peak):
        self.path = path
        self.line = line
        self.number = number
        self.rate = rate
        self.gain = gain
        self.peak = peak
        self.layers = []


def _number(text, path, line, what, kind=float):
    try:
        return kind(text)
    except ValueError:
        raise SourceError(path, line, f"{what} must be a number, not {text!r}") from None


def parse(path):
    sounds = []
    current = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        try:
            tokens = shlex.split(raw, comments=True)
        except ValueError as error:
            raise SourceError(path, number, str(error)) from None
        if not tokens:
            continue
        if tokens[0] == "sound":
            if len(tokens) < 2:
                raise SourceError(path, number, "sound needs its number")
            options = dict(t.split("=", 1) for t in tokens[2:] if "=" in t)
            unknown = set(options) - {"rate", "gain", "peak"} or [t for t in tokens[2:] if "=" not in t]
            if unknown:
                raise SourceError(path, number, f"unexpected {sorted(unknown)}")
            current = Sound(path, number, _number(tokens[1], path, number, "the sound's number", int),
                            _number(options.get("rate", "44100"), path, number, "rate", int),
                            _number(options.get("gain", "1"), path, number, "gain"),
                            _number(options.get("peak", "0.8"), path, number, "peak"))
            if not 0 < current.peak <= MAX_PEAK:
                raise SourceError(path, number, f"peak must be above 0 and at most {MAX_PEAK}")
            if any(s.number == current.number for s in sounds):
                raise SourceError(path, number, f"sound {current.number} comes twice")
            sounds.append(current)
        elif tokens[0] == "at":
            if current is None or len(tokens) < 3:
                raise SourceError(path, number, "a layer is 'at SECONDS [vol=X] synth|speak ...' inside a sound")
            at = _number(tokens[1], path, number, "at")
            rest = tokens[2:]
            vol = 1.0
            if rest[0].startswith("vol="):
                vol = _number(rest[0][4:], path, number, "vol")
                rest = rest[1:]
            if not rest or rest[0] not in ("synth", "speak"):
                raise SourceError(path, number, "a layer is synth or speak")
            current.layers.append(Layer(number, at, vol, rest[0], rest[1:]))
        else:
            raise SourceError(path, number, f"unknown line {tokens[0]!r}")
    for sound in sounds:
        if not sound.layers:
            raise SourceError(path, sound.line, f"sound {sound.number} has no layers")
    return sounds


def _run(command, path, line):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise SourceError(path, line, f"{command[0]} failed: {result.stderr.strip()[:300]}")


def _layer_samples(sound, layer, scratch):
    out = scratch / f"layer{layer.line}.wav"
    base = ["sox", "-D", "-q"]
    target = ["-r", str(sound.rate), "-c", "1", "-b", "16", "-e", "signed-integer", str(out)]
    if layer.kind == "synth":
        _run(base + ["-n"] + target + ["synth"] + layer.args, sound.path, layer.line)
    else:
        options = {"pitch": "50", "speed": "160"}
        args = list(layer.args)
        while args and "=" in args[0] and args[0].split("=", 1)[0] in options:
            key, value = args.pop(0).split("=", 1)
            options[key] = value
        if not args:
            raise SourceError(sound.path, layer.line, "speak needs its text")
        text, effects = args[0], args[1:]
        spoken = scratch / f"voice{layer.line}.wav"
        _run(["espeak-ng", "-v", "ru", "-p", options["pitch"], "-s", options["speed"], "-w", str(spoken), text],
             sound.path, layer.line)
        _run(base + [str(spoken)] + target + effects, sound.path, layer.line)
    with wave.open(str(out), "rb") as w:
        samples = array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    return samples


def render(sound):
    """The mixed mono sound as 16-bit samples at its rate, levelled so that the
    game's gain brings its peak to the wanted level."""
    with tempfile.TemporaryDirectory(prefix="quessar-sound-") as folder:
        scratch = Path(folder)
        mix = []
        for layer in sound.layers:
            samples = _layer_samples(sound, layer, scratch)
            start = round(layer.at * sound.rate)
            if len(mix) < start + len(samples):
                mix.extend([0.0] * (start + len(samples) - len(mix)))
            for i, s in enumerate(samples):
                mix[start + i] += s * layer.vol
    peak = max((abs(s) for s in mix), default=0.0)
    if peak == 0:
        raise SourceError(sound.path, sound.line, f"sound {sound.number} is silent")
    scale = sound.peak / sound.gain * 32767 / peak
    if sound.peak / sound.gain > 1:
        raise SourceError(sound.path, sound.line, f"sound {sound.number}: peak / gain is above full scale")
    return array("h", (int(round(s * scale)) for s in mix))


def write_wav(path, sound, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sound.rate)
        w.writeframes(_little_endian(samples))


def stereo_pcm(samples):
    """Headerless S16LE stereo: the mono sound on both channels."""
    both = array("h", bytes(4 * len(samples)))
    both[0::2] = samples
    both[1::2] = samples
    return _little_endian(both)


def _little_endian(samples):
    if sys.byteorder == "big":
        samples = array("h", samples)
        samples.byteswap()
    return samples.tobytes()
