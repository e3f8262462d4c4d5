class SourceError(Exception):
    """A fault in a master content file, reported with its file and line."""

    def __init__(self, path, line, message):
        self.path = path
        self.line = line
        super().__init__(f"{path}:{line}: {message}" if line else f"{path}: {message}")
