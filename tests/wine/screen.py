"""Pixels of the X screen (xwd dumps) and of PPM files, as rows of RGB bytes."""

import struct
import subprocess


class Image:
    """An RGB picture: width, height and 3 bytes per pixel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.rgb[at:at + 3])

    def crop(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            at = 3 * (y * self.width + left)
            rows.append(self.rgb[at:at + 3 * width])
        return Image(width, height, b"".join(rows))

    def save_ppm(self, path):
        with open(path, "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            out.write(self.rgb)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path}: not a binary 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    at += 1  # the single whitespace after the maximum value
    return Image(width, height, data[at:at + 3 * width * height])


def parse_xwd(data):
    """A ZPixmap xwd dump of a 24- or 32-bit TrueColor screen."""
    header_size, version, pixmap_format, depth, width, height = struct.unpack(">6I", data[:24])
    if version != 7 or pixmap_format != 2:
        raise ValueError("unsupported xwd dump")
    (_, byte_order, _, _, _, bits_per_pixel, bytes_per_line, _, red_mask, green_mask,
     blue_mask, _, _, ncolors) = struct.unpack(">14I", data[24:80])
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported xwd layout: {bits_per_pixel} bits per pixel")
    size = bits_per_pixel // 8
    pixels = data[header_size + 12 * ncolors:]
    order = "<" if byte_order == 0 else ">"
    shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in (red_mask, green_mask, blue_mask)]
    rgb = bytearray(3 * width * height)
    out = 0
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + size * width]
        for x in range(width):
            value = int.from_bytes(row[size * x:size * x + size], "little" if order == "<" else "big")
            for mask, shift in shifts:
                rgb[out] = (value & mask) >> shift
                out += 1
    return Image(width, height, rgb)


def grab(display, left, top, width, height):
    """The screen area (left, top, width, height) of an X display, read back from the server."""
    dump = subprocess.run(["xwd", "-root", "-silent", "-display", display], check=True,
                          capture_output=True).stdout
    return crop_xwd(dump, left, top, width, height)


def crop_xwd(dump, left, top, width, height):
    header_size = struct.unpack(">I", dump[:4])[0]
    ncolors = struct.unpack(">I", dump[76:80])[0]
    bytes_per_line = struct.unpack(">I", dump[48:52])[0]
    # Decode only the rows wanted: a whole screen in pure Python is slow.
    fields = bytearray(dump[:header_size + 12 * ncolors])
    rows = b"".join(
        dump[header_size + 12 * ncolors + y * bytes_per_line:][:bytes_per_line]
        for y in range(top, top + height))
    struct.pack_into(">I", fields, 20, height)
    image = parse_xwd(bytes(fields) + rows)
    return image.crop(left, 0, width, height)


def differences(actual, expected, ignore=()):
    """Pixels where two pictures of the same size differ, outside the rectangles in `ignore`
    (left, top, right, bottom, right and bottom exclusive): a list of (x, y, actual, expected)."""
    if (actual.width, actual.height) != (expected.width, expected.height):
        raise ValueError(f"sizes differ: {actual.width}x{actual.height} against "
                         f"{expected.width}x{expected.height}")
    found = []
    stride = 3 * actual.width
    for y in range(actual.height):
        row_a = actual.rgb[y * stride:(y + 1) * stride]
        row_e = expected.rgb[y * stride:(y + 1) * stride]
        if row_a == row_e:
            continue
        for x in range(actual.width):
            if row_a[3 * x:3 * x + 3] == row_e[3 * x:3 * x + 3]:
                continue
            if any(l <= x < r and t <= y < b for l, t, r, b in ignore):
                continue
            found.append((x, y, actual.pixel(x, y), expected.pixel(x, y)))
    return found
