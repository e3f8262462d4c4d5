"""What the audio builders share besides their sources: a fingerprint of our
own helper modules (the content builder hashes only each builder's own file),
and a pool that runs independent jobs in parallel."""

import hashlib
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

from .errors import SourceError

HERE = Path(__file__).resolve().parent


def helper_digest(*names):
    digest = hashlib.sha256()
    for name in names:
        digest.update((HERE / name).read_bytes())
    return digest.hexdigest()


class _Failure:
    """A source error carried back from a worker process (the error itself
    does not survive pickling)."""

    def __init__(self, error):
        self.path = error.path
        self.line = error.line
        text = str(error)
        prefix = f"{error.path}:{error.line}: " if error.line else f"{error.path}: "
        self.message = text[len(prefix):] if text.startswith(prefix) else text


class _Guarded:
    def __init__(self, function):
        self.function = function

    def __call__(self, item):
        try:
            return self.function(item)
        except SourceError as error:
            return _Failure(error)


def run_parallel(function, items, jobs):
    """function(item) for every item, in up to jobs processes; the results in
    item order. The first source error of any job is raised here."""
    items = list(items)
    guarded = _Guarded(function)
    if jobs <= 1 or len(items) <= 1:
        results = [guarded(item) for item in items]
    else:
        with ProcessPoolExecutor(max_workers=min(jobs, len(items))) as pool:
            results = list(pool.map(guarded, items))
    for result in results:
        if isinstance(result, _Failure):
            raise SourceError(result.path, result.line, result.message)
    return results
