"""Reading the terrain parameter files of content/terrain/: one setting a
line, 'name value ...', '#' starting a comment. Each family names the
settings it takes and their ranges; anything else is refused with its file
and line."""

from .errors import SourceError
from .playbook import source_lines


class Settings:
    """The settings of one file: name -> (line, [words])."""

    def __init__(self, path):
        self.path = path
        self.rows = {}
        for number, line in source_lines(path):
            words = line.split()
            name = words[0]
            if name in self.rows:
                raise SourceError(path, number, f"{name!r} is set twice (first on line {self.rows[name][0]})")
            self.rows[name] = (number, words[1:])
        self.used = set()

    def line(self, name):
        return self.rows[name][0] if name in self.rows else 0

    def _words(self, name, count):
        if name not in self.rows:
            raise SourceError(self.path, 0, f"missing setting {name!r}")
        self.used.add(name)
        number, words = self.rows[name]
        if count is not None and len(words) != count:
            raise SourceError(self.path, number, f"{name!r} takes {count} value{'s' if count != 1 else ''}")
        return number, words

    def number(self, name, low, high, integer=False):
        return self.numbers(name, 1, low, high, integer)[0]

    def numbers(self, name, count, low, high, integer=False):
        number, words = self._words(name, count)
        values = []
        for word in words:
            try:
                value = int(word) if integer else float(word)
            except ValueError:
                kind = "a whole number" if integer else "a number"
                raise SourceError(self.path, number, f"{name!r}: {word!r} is not {kind}") from None
            if not low <= value <= high:
                raise SourceError(self.path, number, f"{name!r}: {word} lies outside {low}..{high}")
            values.append(value)
        return values

    def colour(self, name):
        number, words = self._words(name, 1)
        return parse_colour(self.path, number, name, words[0])

    def codes(self, name="codes"):
        """Terrain codes, as single numbers or ranges 'a-b'."""
        number, words = self._words(name, None)
        codes = []
        for word in words:
            low, _, high = word.partition("-")
            try:
                first = int(low)
                last = int(high) if high else first
            except ValueError:
                raise SourceError(self.path, number, f"{word!r} is not a code or a range a-b") from None
            if not 0 <= first <= last <= 255:
                raise SourceError(self.path, number, f"{word!r}: codes run 0..255, a range upwards")
            codes.extend(range(first, last + 1))
        if not codes:
            raise SourceError(self.path, number, f"{name!r} names no code")
        if len(set(codes)) != len(codes):
            raise SourceError(self.path, number, "a code is named twice")
        return number, codes

    def finish(self):
        """Refuses settings the family does not know."""
        for name, (number, _) in self.rows.items():
            if name not in self.used:
                raise SourceError(self.path, number, f"unknown setting {name!r}")


def parse_colour(path, line, name, word):
    """A colour written as six hex digits, rrggbb ('#' would start a comment)."""
    if len(word) != 6 or any(c not in "0123456789abcdefABCDEF" for c in word):
        raise SourceError(path, line, f"{name!r}: write a colour as six hex digits, rrggbb")
    return "#" + word.lower()
