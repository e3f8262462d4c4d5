"""Our compact score format, read into MIDI.

A score is a list of instruments, named sections and a form (the order the
sections play in). Each section has a chord per bar and one line per voice:

    tempo 132                      beats (quarter notes) per minute
    meter 4                        beats per bar
    instrument lead program=57 volume=100 pan=64 reverb=40 chorus=0
    instrument kit drums           the General MIDI percussion channel

    section A                      (tempo and meter lines here change them from
                                    this section on)
      chords Dm . Bb C,Dm          one per bar; "." repeats, "," splits a bar
      bars 4                       length of a section without chords
      lead: notes v=96 d5:4 f5 a5:8 | g5:12 r:4 |
      pad: pad o=3 v=60 tones=0,1,2,4
      bass: steps o=2 v=100 0.0.0-0.4.0.0-3.
      kit: hits v=100 kick=x...x...x...x... snare=....x.......x...

    form A A B A
    tail 2.5                       seconds rendered after the form (reverb)

Comments start with "# ". notes: pitch letter, optional # or b, octave (c4 is middle C), ":" and a length
in sixteenths (a fraction like 4/3 for triplets); the length carries over.
"r" rests, "~" lengthens the last note, "c4+e4+g4" is a chord, "vNN" sets the
velocity, "|" is a bar line and must fall on one. A line shorter than its
section repeats.
steps: one bar of steps, each a chord tone index (0 root, 1 the next tone up,
... past the chord's tones into the next octave), "-" holds, "." rests.
chops: one bar of strikes of the chord's tones (tones=0,2,3), "x" a strike,
"X" an accent, "-" holds, "." rests.
hits: one bar per drum lane, "x" a hit, "X" an accent, "." a rest.
pad: holds the chord's tones (tones=0,1,2) for as long as each chord lasts.
A steps, chops or hits pattern may give several bars split by "|" (an empty
bar is a bar of rest); the bars then take turns.
Every voice takes v= (velocity), o= (octave of the chord's root) and
ramp=FROM-TO, a velocity that moves evenly across the section.
"""

import re
from fractions import Fraction

from . import midi
from .errors import SourceError

SIXTEENTH = midi.TICKS_PER_QUARTER // 4

NOTE_NAMES = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
CHORD_QUALITIES = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11), "m7": (0, 3, 7, 10),
    "dim": (0, 3, 6), "aug": (0, 4, 8), "sus2": (0, 2, 7), "sus4": (0, 5, 7), "5": (0, 7),
    "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9), "add9": (0, 4, 7, 14), "madd9": (0, 3, 7, 14),
    "m9": (0, 3, 7, 10, 14), "7sus4": (0, 5, 7, 10), "mmaj7": (0, 3, 7, 11), "dim7": (0, 3, 6, 9),
}
DRUMS = {
    "kick": 36, "kick2": 35, "rim": 37, "snare": 38, "clap": 39, "snare2": 40, "tomfloor": 41,
    "hat": 42, "tomlow2": 43, "pedal": 44, "tomlow": 45, "open": 46, "tommid": 47, "tomhigh2": 48,
    "crash": 49, "tomhigh": 50, "ride": 51, "china": 52, "bell": 53, "tamb": 54, "splash": 55,
    "cowbell": 56, "crash2": 57, "shaker": 70, "claves": 75, "block": 76, "blocklow": 77,
    "triangle": 81, "timbale": 65, "conga": 63, "congalow": 64, "bongo": 60,
}
# A comment is "#" with space after it (a "#" inside a word is a sharp).
COMMENT = re.compile(r"(?:^|\s)#(?:\s|$)")
PITCH = re.compile(r"^([a-g])([#b]?)(-?\d)$")
CHORD = re.compile(r"^([A-G])([#b]?)([a-z0-9]*)(?:/([A-G])([#b]?))?$")


def pitch_of(text):
    m = PITCH.match(text)
    if not m:
        return None
    letter, accidental, octave = m.groups()
    return 12 * (int(octave) + 1) + NOTE_NAMES[letter] + {"": 0, "#": 1, "b": -1}[accidental]


class Chord:
    def __init__(self, symbol):
        m = CHORD.match(symbol)
        if not m or m.group(3) not in CHORD_QUALITIES:
            raise ValueError(f"unknown chord {symbol!r}")
        root, accidental, quality, bass, bass_accidental = m.groups()
        self.root = (NOTE_NAMES[root.lower()] + {"": 0, "#": 1, "b": -1}[accidental]) % 12
        self.tones = CHORD_QUALITIES[quality]
        self.bass = None
        if bass:
            self.bass = (NOTE_NAMES[bass.lower()] + {"": 0, "#": 1, "b": -1}[bass_accidental]) % 12

    def tone(self, index, octave):
        """Chord tone by index from the root in the given octave; index 0 is
        the slash bass when there is one."""
        base = 12 * (octave + 1) + self.root
        if index == 0 and self.bass is not None:
            return 12 * (octave + 1) + self.bass - (12 if self.bass > self.root else 0)
        n = len(self.tones)
        return base + self.tones[index % n] + 12 * (index // n)


class Instrument:
    def __init__(self, name, channel, program, volume, pan, reverb, chorus):
        self.name = name
        self.channel = channel
        self.program = program
        self.volume = volume
        self.pan = pan
        self.reverb = reverb
        self.chorus = chorus
        self.notes = []  # (tick, length, key, velocity)


class Section:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.chords = []  # per bar: list of Chord splitting the bar evenly
        self.bars = None
        self.tempo = None
        self.meter = None
        self.voices = []  # (line, instrument name, kind, args)


class Piece:
    def __init__(self):
        self.tempo_map = []  # (tick, bpm)
        self.meters = []  # (tick, beats)
        self.instruments = {}
        self.end_tick = 0
        self.tail = 0.0

    def seconds_at(self, tick):
        seconds = 0.0
        for i, (start, bpm) in enumerate(self.tempo_map):
            stop = self.tempo_map[i + 1][0] if i + 1 < len(self.tempo_map) else None
            if tick <= start:
                break
            span = (min(tick, stop) if stop is not None else tick) - start
            seconds += span / midi.TICKS_PER_QUARTER * 60.0 / bpm
        return seconds

    @property
    def seconds(self):
        return self.seconds_at(self.end_tick)

    def write_midi(self, path):
        conductor = midi.Track()
        for tick, bpm in self.tempo_map:
            conductor.tempo(tick, bpm)
        for tick, beats in self.meters:
            conductor.meter(tick, beats)
        tail_ticks = round(self.tail * self.tempo_map[-1][1] / 60.0 * midi.TICKS_PER_QUARTER)
        tracks = [conductor]
        for inst in self.instruments.values():
            track = midi.Track()
            track.name(inst.name)
            ch = inst.channel
            if ch != 9:
                track.program(0, ch, inst.program)
            for controller, value in ((7, inst.volume), (10, inst.pan), (91, inst.reverb), (93, inst.chorus)):
                track.control(0, ch, controller, value)
            for tick, length, key, velocity in inst.notes:
                track.note(tick, length, ch, key, velocity)
            tracks.append(track)
        midi.write(path, tracks, self.end_tick + tail_ticks)


def _options(tokens, path, line, allowed):
    """The key=value tokens and the rest (drum lanes are never options)."""
    options = {}
    rest = []
    for token in tokens:
        if "=" in token and token.split("=", 1)[0] in allowed:
            key, value = token.split("=", 1)
            options[key] = value
        else:
            rest.append(token)
    return options, rest


def _int(value, path, line, low, high, what):
    try:
        number = int(value)
    except ValueError:
        raise SourceError(path, line, f"{what} must be a whole number, not {value!r}") from None
    if not low <= number <= high:
        raise SourceError(path, line, f"{what} {number} is outside {low}..{high}")
    return number


def _humanise(tick, key, velocity):
    """A fixed small variation of the velocity, so repeated notes breathe."""
    wobble = ((tick // SIXTEENTH) * 7919 + key * 104729) % 9 - 4
    return max(1, min(127, velocity + wobble))


def parse(path):
    piece = Piece()
    sections = {}
    form = []
    tempo = None
    meter = 4
    current = None
    free_channels = [c for c in range(16) if c != 9]
    text = path.read_text(encoding="utf-8")
    for number, raw in enumerate(text.splitlines(), 1):
        line = COMMENT.split(raw, 1)[0].strip()
        if not line:
            continue
        if ":" in line.split()[0] and current is not None:
            name, body = line.split(":", 1)
            tokens = body.split()
            if name not in piece.instruments:
                raise SourceError(path, number, f"voice for unknown instrument {name!r}")
            if not tokens or tokens[0] not in ("notes", "steps", "chops", "pad", "hits"):
                raise SourceError(path, number, "a voice is notes, steps, chops, pad or hits")
            current.voices.append((number, name, tokens[0], tokens[1:]))
            continue
        word, *args = line.split()
        if word == "tempo":
            bpm = float(args[0]) if args and re.match(r"^\d+(\.\d+)?$", args[0]) else 0
            if not 20 <= bpm <= 300:
                raise SourceError(path, number, "tempo must be 20..300 beats a minute")
            if current is None:
                tempo = bpm
            else:
                current.tempo = bpm
        elif word == "meter":
            beats = _int(args[0] if args else "", path, number, 1, 12, "meter")
            if current is None:
                meter = beats
            else:
                current.meter = beats
        elif word == "instrument":
            if current is not None:
                raise SourceError(path, number, "instruments come before the first section")
            if not args:
                raise SourceError(path, number, "instrument needs a name")
            name = args[0]
            options, rest = _options(args[1:], path, number, {"program", "volume", "pan", "reverb", "chorus"})
            if rest == ["drums"]:
                channel, program = 9, 0
            elif rest:
                raise SourceError(path, number, f"unexpected {' '.join(rest)!r}")
            else:
                if not free_channels:
                    raise SourceError(path, number, "more than 15 melodic instruments")
                channel = free_channels.pop(0)
                program = _int(options.get("program", ""), path, number, 1, 128, "program") - 1
            piece.instruments[name] = Instrument(
                name, channel, program,
                _int(options.get("volume", "100"), path, number, 0, 127, "volume"),
                _int(options.get("pan", "64"), path, number, 0, 127, "pan"),
                _int(options.get("reverb", "40"), path, number, 0, 127, "reverb"),
                _int(options.get("chorus", "0"), path, number, 0, 127, "chorus"))
        elif word == "section":
            if len(args) != 1 or args[0] in sections:
                raise SourceError(path, number, "a section needs a new name")
            current = Section(args[0], number)
            sections[args[0]] = current
        elif word == "chords":
            if current is None:
                raise SourceError(path, number, "chords outside a section")
            for token in args:
                if token == ".":
                    if not current.chords:
                        raise SourceError(path, number, "'.' with no chord before it")
                    current.chords.append(current.chords[-1])
                    continue
                try:
                    current.chords.append([Chord(symbol) for symbol in token.split(",")])
                except ValueError as error:
                    raise SourceError(path, number, str(error)) from None
        elif word == "bars":
            if current is None:
                raise SourceError(path, number, "bars outside a section")
            current.bars = _int(args[0] if args else "", path, number, 1, 512, "bars")
        elif word == "form":
            form = args
            current = None
        elif word == "tail":
            try:
                piece.tail = float(args[0])
            except (IndexError, ValueError):
                raise SourceError(path, number, "tail needs seconds") from None
        else:
            raise SourceError(path, number, f"unknown line {word!r}")
    if tempo is None:
        raise SourceError(path, 0, "the score needs a tempo before its first section")
    if not form:
        raise SourceError(path, 0, "the score has no form")

    tick = 0
    last_tempo = None
    last_meter = None
    for name in form:
        if name not in sections:
            raise SourceError(path, 0, f"form names unknown section {name!r}")
        section = sections[name]
        tempo = section.tempo or tempo
        meter = section.meter or meter
        if tempo != last_tempo:
            piece.tempo_map.append((tick, tempo))
            last_tempo = tempo
        if meter != last_meter:
            piece.meters.append((tick, meter))
            last_meter = meter
        bars = len(section.chords) or section.bars
        if not bars:
            raise SourceError(path, section.line, f"section {name} has neither chords nor bars")
        if section.chords and section.bars and section.bars != len(section.chords):
            raise SourceError(path, section.line, f"section {name}: bars and chords disagree")
        bar_ticks = meter * midi.TICKS_PER_QUARTER
        for voice in section.voices:
            _render_voice(piece, path, section, voice, tick, bars, bar_ticks)
        tick += bars * bar_ticks
    piece.end_tick = tick
    return piece


def _chord_at(section, offset, bar_ticks, path, line):
    if not section.chords:
        raise SourceError(path, line, f"section {section.name} has no chords for this voice")
    bar = section.chords[offset // bar_ticks]
    part = (offset % bar_ticks) * len(bar) // bar_ticks
    return bar[part]


def _render_voice(piece, path, section, voice, start, bars, bar_ticks):
    line, name, kind, args = voice
    inst = piece.instruments[name]
    length = bars * bar_ticks
    allowed = {"v", "o", "tones", "ramp"}
    options, rest = _options(args, path, line, allowed)
    velocity = _int(options.get("v", "90"), path, line, 1, 127, "velocity")
    octave = _int(options.get("o", "4"), path, line, -1, 8, "octave")
    try:
        tones = [int(t) for t in options.get("tones", "0,2,3" if kind == "chops" else "0,1,2").split(",")]
    except ValueError:
        raise SourceError(path, line, "tones are chord tone indices like 0,1,2") from None
    first_note = len(inst.notes)

    if kind == "notes":
        events, total = _parse_notes(rest, path, line, bar_ticks, velocity)
        if total == 0:
            raise SourceError(path, line, "a notes voice needs notes")
        if total > length:
            raise SourceError(path, line, f"notes run {total / bar_ticks:g} bars in a {bars}-bar section")
        for repeat in range(0, length, total):
            for at, dur, key, vel in events:
                if repeat + at < length:
                    inst.notes.append((start + repeat + at, min(dur, length - repeat - at), key, vel))
    elif kind == "steps":
        if len(rest) != 1:
            raise SourceError(path, line, "steps take one pattern")
        patterns = rest[0].split("|")
        for bar in range(bars):
            pattern = patterns[bar % len(patterns)]
            if not pattern:
                continue
            step = Fraction(bar_ticks, len(pattern))
            held = None
            for i, ch in enumerate(pattern + "."):
                at = bar * bar_ticks + step * i
                if ch == "-" and held is not None:
                    continue
                if held is not None:
                    t0, key = held
                    tick = start + int(t0)
                    inst.notes.append((tick, int(at - t0) - 8, key, _humanise(tick, key, velocity)))
                    held = None
                if ch.isdigit():
                    chord = _chord_at(section, int(at), bar_ticks, path, line)
                    held = (at, chord.tone(int(ch), octave))
                elif ch not in ".-" and i < len(pattern):
                    raise SourceError(path, line, f"step {ch!r} is not a digit, '-' or '.'")
    elif kind == "chops":
        if len(rest) != 1:
            raise SourceError(path, line, "chops take one pattern")
        patterns = rest[0].split("|")
        for bar in range(bars):
            pattern = patterns[bar % len(patterns)]
            if not pattern:
                continue
            step = Fraction(bar_ticks, len(pattern))
            held = None
            for i, ch in enumerate(pattern + "."):
                at = bar * bar_ticks + step * i
                if ch == "-" and held is not None:
                    continue
                if held is not None:
                    t0, keys, vel = held
                    for key in keys:
                        tick = start + int(t0)
                        inst.notes.append((tick, int(at - t0) - 8, key, _humanise(tick, key, vel)))
                    held = None
                if ch in "xX":
                    chord = _chord_at(section, int(at), bar_ticks, path, line)
                    held = (at, [chord.tone(t, octave) for t in tones], velocity + (18 if ch == "X" else 0))
                elif ch not in ".-" and i < len(pattern):
                    raise SourceError(path, line, f"chop {ch!r} is not x, X, '-' or '.'")
    elif kind == "pad":
        at = 0
        while at < length:
            bar = section.chords[at // bar_ticks] if section.chords else None
            if bar is None:
                raise SourceError(path, line, f"section {section.name} has no chords for a pad")
            part_ticks = bar_ticks // len(bar)
            chord = bar[(at % bar_ticks) // part_ticks]
            # Tie a chord across bars while it does not change.
            end = at + part_ticks
            while end < length:
                nxt = section.chords[end // bar_ticks]
                if nxt[(end % bar_ticks) * len(nxt) // bar_ticks] is not chord:
                    break
                end += bar_ticks // len(nxt)
            for t in tones:
                key = chord.tone(t, octave)
                inst.notes.append((start + at, end - at - 10, key, velocity))
            at = end
    elif kind == "hits":
        if inst.channel != 9:
            raise SourceError(path, line, "hits need a drums instrument")
        for lane in rest:
            if "=" not in lane:
                raise SourceError(path, line, f"drum lane {lane!r} needs name=pattern")
            drum, lane_patterns = lane.split("=", 1)
            if drum not in DRUMS:
                raise SourceError(path, line, f"unknown drum {drum!r}")
            patterns = lane_patterns.split("|")
            for bar in range(bars):
                pattern = patterns[bar % len(patterns)]
                step = Fraction(bar_ticks, len(pattern)) if pattern else 0
                for i, ch in enumerate(pattern):
                    if ch == ".":
                        continue
                    if ch not in "xX":
                        raise SourceError(path, line, f"drum step {ch!r} is not x, X or '.'")
                    tick = start + bar * bar_ticks + int(step * i)
                    vel = min(127, velocity + 22) if ch == "X" else velocity
                    inst.notes.append((tick, SIXTEENTH, DRUMS[drum], _humanise(tick, DRUMS[drum], vel)))
    if "ramp" in options:
        try:
            low, high = (int(v) for v in options["ramp"].split("-"))
        except ValueError:
            raise SourceError(path, line, "ramp is FROM-TO, two velocities") from None
        for i in range(first_note, len(inst.notes)):
            tick, dur, key, vel = inst.notes[i]
            ramped = low + (high - low) * (tick - start) / length
            inst.notes[i] = (tick, dur, key, max(1, min(127, round(ramped * vel / velocity))))


def _parse_notes(tokens, path, line, bar_ticks, velocity):
    events = []
    at = Fraction(0)
    length = Fraction(SIXTEENTH * 4)
    for token in tokens:
        if token == "|":
            if at % bar_ticks:
                raise SourceError(path, line, f"bar line at {float(at / bar_ticks):g} bars is not on a bar")
            continue
        m = re.match(r"^v(\d+)$", token)
        if m:
            velocity = _int(m.group(1), path, line, 1, 127, "velocity")
            continue
        body, _, dur = token.partition(":")
        if dur:
            try:
                length = Fraction(dur) * SIXTEENTH
            except (ValueError, ZeroDivisionError):
                raise SourceError(path, line, f"bad length in {token!r}") from None
            if length <= 0:
                raise SourceError(path, line, f"bad length in {token!r}")
        if body == "r":
            at += length
            continue
        if body == "~":
            if not events:
                raise SourceError(path, line, "'~' with no note before it")
            last_at = events[-1][0]
            for i in range(len(events) - 1, -1, -1):
                if events[i][0] != last_at:
                    break
                a, d, k, v = events[i]
                events[i] = (a, d + length, k, v)
            at += length
            continue
        keys = [pitch_of(p) for p in body.split("+")]
        if None in keys:
            raise SourceError(path, line, f"bad note {token!r}")
        for key in keys:
            events.append((at, length, key, velocity))
        at += length
    rounded = [(int(a), max(1, int(d) - 6), k, v) for a, d, k, v in events]
    return rounded, int(at)
