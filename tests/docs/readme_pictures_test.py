"""The README's pictures are in the repository: the real window as it first shows, in a window
manager's frame of the designed outer size, with a title bar holding the icon, and the client
area blank but for the button where the form puts it; the still of the window after a run; an
animated preview of a whole run at least as wide as the window's client area, lasting a few
seconds, that ends on the still; and the page in a browser after a run, showing the still.

    readme_pictures_test.py DOCS_DIR
"""

import os
import struct
import sys

import numpy
from PIL import Image, ImageChops

# The designed window, as the end-to-end harness reads it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))
from quenla_e2e import designed, pictures  # noqa: E402

CLIENT_WIDTH = designed.CLIENT_SIZE[0]
FEWEST_FRAMES = 50
SHORTEST_MS, LONGEST_MS = 2000, 15000


def frame_durations(path):
    """The duration of each ANMF frame of an animated WebP, in ms, read from its RIFF chunks."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WEBP":
        sys.exit("README pictures: %s is not a WebP file" % path)
    durations, at = [], 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if kind == b"ANMF":
            durations.append(int.from_bytes(data[at + 8 + 12:at + 8 + 15], "little"))
        at += 8 + size + (size & 1)
    return durations


def check_first_window(path, failures):
    """The first picture: the frame, its title bar and icon, the client area and its button."""
    shot = numpy.asarray(Image.open(path).convert("RGB")).astype(int)
    height, width, _ = shot.shape
    if (width, height) != designed.OUTER_SIZE:
        failures.append("the window is %dx%d, not the designed %dx%d"
                        % ((width, height) + designed.OUTER_SIZE))
        return
    # The client area: the box around the form colour (the button's face has it too).
    form = (shot == pictures.FORM_COLOUR).all(axis=2)
    rows, columns = numpy.nonzero(form)
    top, left = rows.min(), columns.min()
    client = shot[top:rows.max() + 1, left:columns.max() + 1]
    if client.shape[0] < designed.CLIENT_SIZE[1] or client.shape[1] < designed.CLIENT_SIZE[0]:
        failures.append("the client area is %dx%d" % (client.shape[1], client.shape[0]))
    # Every pixel not in the form colour is the button's, and the button shows.
    button_left, button_top, button_right, button_bottom = designed.BUTTON
    other = ~(client == pictures.FORM_COLOUR).all(axis=2)
    outside = other.copy()
    outside[button_top:button_bottom, button_left:button_right] = False
    if outside.any() or not other[button_top:button_bottom, button_left:button_right].any():
        failures.append("the client area is not blank but for the button")
    # A title bar above the client area, with the leaf (green) near its left end.
    bar = shot[:top, :top * 2]
    green = (bar[..., 1] > bar[..., 0] + 40) & (bar[..., 1] > bar[..., 2] + 40)
    if top < 10 or not green.any():
        failures.append("no title bar with the icon above the client area (%d rows)" % top)


def find_client_area(shot, still, masks):
    """Where `shot` shows `still` whole (outside `masks`, client rectangles): its left and top,
    or None. Looked for from the still's rarest colour, outside the masks."""
    counts = pictures.mask_of(still.shape, masks)
    colours, inverse, frequency = numpy.unique(still[counts].reshape(-1, 3), axis=0,
                                               return_inverse=True, return_counts=True)
    rarest = colours[frequency.argmin()]
    y0, x0 = numpy.argwhere((still == rarest).all(axis=2) & counts)[0]
    height, width, _ = still.shape
    for y, x in numpy.argwhere((shot == rarest).all(axis=2))[:10000]:
        left, top = x - x0, y - y0
        if left < 0 or top < 0 or top + height > shot.shape[0] or left + width > shot.shape[1]:
            continue
        if pictures.differences(shot[top:top + height, left:left + width], still, masks) == 0:
            return left, top
    return None


def check_web_page(path, still, failures):
    """The page in a browser after a run: its client area shows the still (outside the button
    and the browser's focus ring), under a title bar."""
    shot = numpy.asarray(Image.open(path).convert("RGB"))
    left, top, right, bottom = designed.BUTTON
    ring = 3
    place = find_client_area(shot, numpy.asarray(still),
                             [(left - ring, top - ring, right + ring, bottom + ring)])
    if place is None:
        failures.append("the page's picture does not show the still after a run")
    elif place[1] < 10:
        failures.append("no title bar above the page's client area (%d rows)" % place[1])


def main(docs):
    failures = []
    check_first_window(os.path.join(docs, "window.png"), failures)
    still = Image.open(os.path.join(docs, "window-after-run.png")).convert("RGB")
    check_web_page(os.path.join(docs, "web.png"), still, failures)
    preview = Image.open(os.path.join(docs, "preview.webp"))
    if still.width < CLIENT_WIDTH or preview.width < CLIENT_WIDTH:
        failures.append("narrower than %d: still %d, preview %d"
                        % (CLIENT_WIDTH, still.width, preview.width))
    if not getattr(preview, "is_animated", False) or preview.n_frames < FEWEST_FRAMES:
        failures.append("the preview is not animated over %d frames" % FEWEST_FRAMES)
    durations = frame_durations(os.path.join(docs, "preview.webp"))
    total = sum(durations)
    if len(durations) != preview.n_frames:
        failures.append("%d frames, %d frame durations" % (preview.n_frames, len(durations)))
    preview.seek(preview.n_frames - 1)
    last = preview.convert("RGB")
    if not SHORTEST_MS <= total <= LONGEST_MS:
        failures.append("the preview lasts %d ms" % total)
    # Lossy: the preview's last frame is near the still, not equal to it.
    difference = ImageChops.difference(last, still).convert("L")
    mean = sum(i * n for i, n in enumerate(difference.histogram())) / (still.width * still.height)
    if mean > 8:
        failures.append("the preview does not end on the still (mean difference %.1f)" % mean)
    if failures:
        sys.exit("README pictures: " + "; ".join(failures))
    print("README pictures: %d frames over %d ms" % (preview.n_frames, total))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
