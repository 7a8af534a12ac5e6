"""Reference renders kept from test to test: what the off-screen renderer shows after one run on
a folder of pictures, and the text of the box that stopped it, keyed by the renderer's bytes,
the pictures' names and bytes, and the size asked for.

A render costs a whole run's frames: over a second natively, several under Wine, over ten under
emulation, and every test file is a process of its own. So the references are kept in memory
and, when QUENLA_REFERENCE_CACHE names a folder (each tree's, set by CTest), on disk: the first
test to need one renders it, the others read it. A file there is whole or absent: each is
written beside its place and renamed into it."""

import hashlib
import os
import subprocess
import tempfile

from . import pictures
from .waits import RUN_TIMEOUT

_kept = {}


def key(renderer, folder, size):
    digest = hashlib.sha256()
    with open(renderer, "rb") as f:
        digest.update(f.read())
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                digest.update(b"\0" + name.encode() + b"\0" + f.read())
    digest.update(b"\0%dx%d" % tuple(size))
    return digest.hexdigest()


def _put(path, data):
    handle, scratch = tempfile.mkstemp(dir=os.path.dirname(path))
    with os.fdopen(handle, "wb") as f:
        f.write(data)
    os.replace(scratch, path)


def render(renderer, folder, size, run):
    """(image, message) for the pictures of `folder` at `size`, from what was kept when there;
    otherwise `run(out_path)` renders into out_path and gives the message."""
    name = key(renderer, folder, size)
    if name not in _kept:
        cache = os.environ.get("QUENLA_REFERENCE_CACHE", "")
        image_path = os.path.join(cache, name + ".ppm")
        message_path = os.path.join(cache, name + ".txt")
        if cache and os.path.exists(image_path):
            # The image is put in place after the message: with it there, both are whole.
            with open(message_path, encoding="utf-8") as f:
                message = f.read()
            _kept[name] = (pictures.read_image(image_path), message)
        else:
            with tempfile.TemporaryDirectory() as scratch:
                out = os.path.join(scratch, "expected.ppm")
                message = run(out)
                image = pictures.read_image(out)
                if cache:
                    os.makedirs(cache, exist_ok=True)
                    _put(message_path, message.encode("utf-8"))
                    with open(out, "rb") as f:
                        _put(image_path, f.read())
            _kept[name] = (image, message)
    image, message = _kept[name]
    return image.copy(), message


def render_started(renderer, command, folder, size):
    """`render` with the off-screen renderer started by `command` (the renderer itself, or it
    behind an emulator): exit 3 is a run the stop box ended, whose message it prints."""

    def run(path):
        done = subprocess.run([*command, path, *map(str, size)], cwd=folder,
                              capture_output=True, text=True, timeout=RUN_TIMEOUT)
        if done.returncode not in (0, 3):
            raise AssertionError("the reference render failed: %s" % done.stderr)
        return done.stdout.strip()

    return render(renderer, folder, size, run)
