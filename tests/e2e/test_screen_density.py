"""At a screen density other than 96 DPI the button follows the font; the window does not."""

import unittest

import e2e_support as e2e

DESIGN_BUTTON = (24, 24, 89, 41)  # left, top, width, height


class ScreenDensity(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_at_144_dpi_the_button_grows_and_the_window_keeps_its_place_and_size(self):
        with e2e.Session(dpi=144) as s:
            s.start()
            self.assertEqual((s.main["x"], s.main["y"]), e2e.WINDOW_POSITION)
            self.assertEqual((s.main["w"], s.main["h"]), e2e.CLIENT_SIZE)
            bounds = s.button_bounds()
            # Every side scaled by the same ratio: the font's measured height over 13.
            ratio = bounds[2] / DESIGN_BUTTON[2]
            self.assertGreater(ratio, 1.2)
            for got, design in zip(bounds, DESIGN_BUTTON):
                self.assertAlmostEqual(got, design * ratio, delta=1.0)


if __name__ == "__main__":
    unittest.main()
