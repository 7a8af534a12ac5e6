"""Pictures: the small test BMPs the program plays, and window contents as NumPy arrays of
shape (height, width, 3), read and written with Pillow."""

import os
import struct

import numpy
from PIL import Image

from . import designed

FORM_COLOUR = (240, 240, 240)
TURQUOISE = (23, 230, 230)
RISING_FILE = "quenla1f.bmp"
FALLING_FILE = "quenla2f.bmp"
PICTURES = (RISING_FILE, FALLING_FILE)
RISING_LOADS, FALLING_LOADS = 5001, 4501
RUN = [(RISING_FILE, RISING_LOADS), (FALLING_FILE, FALLING_LOADS)]  # a whole run's opens
RUN_LOADS = RISING_LOADS + FALLING_LOADS


def bmp24(width, height, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b) with y counted from the top."""
    image = Image.new("RGB", (width, height))
    image.putdata([pixel(x, y) for y in range(height) for x in range(width)])
    return image


def write_bmp(path, image):
    image.save(path, format="BMP")


def huge_header_bmp(side):
    """A BMP header claiming side x side pixels, with no pixels after it."""
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(info), 0, 0, 14 + len(info)) + info


def write_test_pictures(folder, names=PICTURES):
    """Two small pictures whose every stretched frame shows: quarters of strong colours inside a
    one-pixel frame with a colour of its own on each side, different in each picture, so that a
    wrong row or column, or a frame drawn in the wrong place, changes the trail."""
    def framed(width, height, sides, quarters):
        def pixel(x, y):
            if x == 0:
                return sides[0]
            if y == 0:
                return sides[1]
            if x == width - 1:
                return sides[2]
            if y == height - 1:
                return sides[3]
            return quarters[(x >= width // 2) + 2 * (y >= height // 2)]
        return bmp24(width, height, pixel)

    pictures = {
        RISING_FILE: framed(25, 15, [(255, 0, 0), (0, 160, 0), (0, 0, 255), (0, 0, 0)],
                            [(200, 30, 30), (30, 160, 40), (250, 220, 0), (20, 40, 200)]),
        FALLING_FILE: framed(21, 12, [(255, 255, 0), (255, 0, 255), (128, 128, 255),
                                      (255, 255, 255)],
                             [(120, 60, 0), (240, 140, 20), (90, 0, 90), (0, 120, 120)]),
    }
    for name in names:
        write_bmp(os.path.join(folder, name), pictures[name])


def read_image(path):
    with Image.open(path) as image:
        return numpy.asarray(image.convert("RGB")).copy()


def save_png(pixels, path):
    Image.fromarray(pixels).save(path, format="PNG")


def save_ppm(pixels, path):
    Image.fromarray(pixels).save(path, format="PPM")


def filled(size, colour):
    width, height = size
    return numpy.full((height, width, 3), colour, dtype=numpy.uint8)


def kept(shown, keep, size):
    """What a window of `size` shows when only the `keep` rectangle (left, top, right, bottom)
    of `shown` survived and everything else was repainted in the form colour."""
    left, top, right, bottom = keep
    image = filled(size, FORM_COLOUR)
    image[top:bottom, left:right] = shown[top:bottom, left:right]
    return image


def mask_of(shape, rects):
    """True where a pixel counts: outside every (left, top, right, bottom) rectangle."""
    counts = numpy.ones(shape[:2], dtype=bool)
    for left, top, right, bottom in rects:
        counts[max(top, 0):max(bottom, 0), max(left, 0):max(right, 0)] = False
    return counts


def differences(actual, expected, masks=(designed.BUTTON,)):
    """The number of pixels that differ outside the masked rectangles; pictures of different
    sizes differ everywhere."""
    if actual.shape != expected.shape:
        return max(actual.shape[0] * actual.shape[1], 1)
    differ = numpy.any(actual != expected, axis=2) & mask_of(actual.shape, masks)
    return int(numpy.count_nonzero(differ))


def describe_differences(actual, expected, masks=(designed.BUTTON,), limit=5):
    if actual.shape != expected.shape:
        return "sizes differ: %s against %s" % (actual.shape, expected.shape)
    differ = numpy.any(actual != expected, axis=2) & mask_of(actual.shape, masks)
    where = numpy.argwhere(differ)
    first = ", ".join("(%d, %d) %s not %s" % (x, y, tuple(actual[y, x]), tuple(expected[y, x]))
                      for y, x in where[:limit])
    return "%d pixels differ from the expected picture, first %s" % (len(where), first)
