"""A small writer of Standard MIDI Files (format 1), enough for our scores:
tempo and meter meta events, program, controller and note events."""

import struct

TICKS_PER_QUARTER = 480


def _varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Track:
    """Events of one MIDI track as (tick, order, bytes); order keeps note-offs
    before note-ons at the same tick, so a repeated note is not cut short."""

    def __init__(self):
        self.events = []
        self.end = 0

    def add(self, tick, data, order=1):
        self.events.append((int(tick), order, bytes(data)))
        self.end = max(self.end, int(tick))

    def tempo(self, tick, bpm):
        micros = round(60_000_000 / bpm)
        self.add(tick, b"\xff\x51\x03" + micros.to_bytes(3, "big"), 0)

    def meter(self, tick, beats):
        self.add(tick, bytes([0xFF, 0x58, 0x04, beats, 2, 24, 8]), 0)

    def name(self, text):
        raw = text.encode("utf-8")
        self.add(0, b"\xff\x03" + _varlen(len(raw)) + raw, 0)

    def program(self, tick, channel, program):
        self.add(tick, [0xC0 | channel, program], 0)

    def control(self, tick, channel, controller, value):
        self.add(tick, [0xB0 | channel, controller, value], 0)

    def note(self, tick, length, channel, key, velocity):
        if not 0 <= key <= 127:
            raise ValueError(f"note {key} outside the MIDI range")
        velocity = max(1, min(127, int(velocity)))
        self.add(tick, [0x90 | channel, key, velocity], 2)
        self.add(tick + max(1, int(length)), [0x80 | channel, key, 0], 1)

    def encode(self, end=None):
        out = bytearray()
        last = 0
        for tick, _, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            out += _varlen(tick - last) + data
            last = tick
        final = max(self.end, end or 0)
        out += _varlen(final - last) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(out)) + bytes(out)


def write(path, tracks, end_tick):
    """Writes the tracks; every track ends at end_tick so that a renderer plays
    the silence after the last note too."""
    data = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS_PER_QUARTER)
    data += b"".join(track.encode(end_tick) for track in tracks)
    path.write_bytes(data)
