"""Turns the frames quenla_render_frames wrote into the README's pictures: an animated WebP of the
whole run, each frame shown for as long as the run takes on screen divided among them, and a PNG
still of the window as the run leaves it.

    make_preview.py FRAMES_DIR RUN_SECONDS OUT.webp OUT.png

Pillow with libwebp's animation encoder, lossy, a fixed quality and method: the same frames and
library give the same bytes.
"""

import glob
import os
import sys

from PIL import Image, features

QUALITY = 70
METHOD = 6
LAST_FRAME_HOLD_MS = 2000  # the finished picture stays a moment before the loop starts again


def main(folder, run_seconds, webp, png):
    if not features.check("webp_anim"):
        sys.exit("make_preview: this Pillow has no animated WebP encoder")
    names = sorted(glob.glob(os.path.join(folder, "frame-*.ppm")))
    if not names:
        sys.exit("make_preview: no frames in " + folder)
    frames = [Image.open(name).convert("RGB") for name in names]
    last = Image.open(os.path.join(folder, "last.ppm")).convert("RGB")
    frames.append(last)
    step = max(1, round(float(run_seconds) * 1000 / (len(frames) - 1)))
    durations = [step] * (len(frames) - 1) + [LAST_FRAME_HOLD_MS]
    frames[0].save(webp, save_all=True, append_images=frames[1:], duration=durations, loop=0,
                   quality=QUALITY, method=METHOD, minimize_size=False, allow_mixed=False)
    last.save(png, optimize=True)
    print("%s: %d frames, %d ms each, %d bytes" % (webp, len(frames), step, os.path.getsize(webp)))
    print("%s: %d bytes" % (png, os.path.getsize(png)))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
