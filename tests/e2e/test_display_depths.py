"""Displays of other depths: a 16-bit display shows every pixel of a run in its own format, an
8-bit (palette) display shows the run in the display's colours."""

import unittest

import e2e_support as e2e

WHOLE_RUN = sum(n for _, n in e2e.RUN)
CUBE_STEPS = {0, 51, 102, 153, 204, 255}  # the channel values of the 6 x 6 x 6 palette cube
CORNER_OUT_OF_REACH = (650, 10)  # no frame of a run covers it: the background shows


def as_565(image):
    """The image as a 16-bit 5-6-5 display shows it, read back at 8 bits a channel."""
    out = bytearray(image.pixels)
    for k in range(0, len(out), 3):
        r, g, b = out[k], out[k + 1], out[k + 2]
        out[k], out[k + 1], out[k + 2] = (r >> 3) * 255 // 31, (g >> 2) * 255 // 63, (b >> 3) * 255 // 31
    converted = e2e.Ppm.filled(image.width, image.height, (0, 0, 0))
    converted.pixels = bytes(out)
    return converted


class DisplayDepths(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_16_bit_display_shows_the_run_in_its_own_pixel_format(self):
        with e2e.Session(depth=16) as s:
            s.start()
            expected = as_565(s.expected_after_run())
            s.click_button()
            s.wait_for_opens(WHOLE_RUN)
            s.wait_for_picture(expected)

    def test_8_bit_display_shows_the_run_in_the_palette_colours(self):
        with e2e.Session(depth=8) as s:
            s.start()
            reference = s.expected_after_run()
            self.assertEqual(reference.at(*CORNER_OUT_OF_REACH), e2e.TURQUOISE)
            s.click_button()
            s.wait_for_opens(WHOLE_RUN)
            self.assertEqual(s.opens.runs(), e2e.RUN)
            # Turquoise (23, 230, 230) is shown as the nearest colour of the palette cube.
            e2e.wait_for(lambda: s.shot().at(*CORNER_OUT_OF_REACH) == (0, 255, 255),
                         e2e.SHORT_TIMEOUT, "the background in the palette's turquoise")
            shot = s.shot()
            left, top, right, bottom = e2e.BUTTON_AREA
            colours = {shot.at(x, y) for y in range(shot.height) for x in range(0, shot.width, 3)
                       if not (left <= x < right and top <= y < bottom)}
            self.assertTrue(all(set(c) <= CUBE_STEPS for c in colours), sorted(colours)[:8])


if __name__ == "__main__":
    unittest.main()
