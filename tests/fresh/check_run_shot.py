"""Checks the screenshot `make run` leaves after its run on a virtual display against the bundled
run: the off-screen renderer's whole run with the bundled pictures, which must carry the
committed digest, and the screenshot must show its pixels (the button's area aside, which the
renderer leaves in the form colour).

    check_run_shot.py BUILD PICTURE_FOLDER SHA256
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))
from quenla_e2e import pictures  # noqa: E402

RENDER_TIMEOUT = 300


def main(build, folder, expected_digest):
    shot = os.path.join(build, "run.png")
    if not os.path.isfile(shot):
        sys.exit("check_run_shot: `make run` left no screenshot " + shot)
    renderer = os.path.abspath(os.path.join(build, "tests", "quenla_render_offscreen"))
    with tempfile.TemporaryDirectory() as scratch:
        for name in pictures.PICTURES:
            shutil.copy(os.path.join(folder, name), scratch)
        subprocess.run([renderer, "run.ppm"], cwd=scratch, check=True, timeout=RENDER_TIMEOUT)
        reference = os.path.join(scratch, "run.ppm")
        with open(reference, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        if digest != expected_digest:
            sys.exit("check_run_shot: the bundled run shows other pixels: SHA-256 %s, expected %s"
                     % (digest, expected_digest))
        expected = pictures.read_image(reference)
    actual = pictures.read_image(shot)
    if pictures.differences(actual, expected):
        sys.exit("check_run_shot: %s: %s" % (shot, pictures.describe_differences(actual, expected)))
    print("check_run_shot: %s shows the bundled run (SHA-256 %s)" % (shot, digest))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
