"""Repaints: what a run drew survives until a repaint, which fills with the form colour only the
part it repaints; a window smaller than the button's extent gets scroll bars."""

import unittest

import e2e_support as e2e

WHOLE_RUN = sum(n for _, n in e2e.RUN)
SCROLL_BAR = 17


class Repaint(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_resizing_repaints_only_the_uncovered_strips_and_small_sizes_bring_scroll_bars(self):
        with e2e.Session() as s:
            s.start()
            after_run = s.expected_after_run()
            s.click_button()
            s.wait_for_opens(WHOLE_RUN)
            s.wait_for_picture(after_run)
            width, height = e2e.CLIENT_SIZE

            # Enlarged: the run's picture stays, the new strips take the form colour.
            s.resize(width + 112, height + 47)
            s.wait_for_picture(e2e.Ppm.kept(after_run, (0, 0, width, height), width + 112,
                                             height + 47))

            # Narrower and lower than the button's extent (113 x 65): both scroll bars, and the
            # client area is what they leave.
            s.resize(100, 50)
            e2e.wait_for(lambda: s.client_size() == (100 - SCROLL_BAR, 50 - SCROLL_BAR),
                         e2e.SHORT_TIMEOUT, "the scroll bars")

            # Back to the designed size: the bars go, the part that stayed in view all along
            # still shows the run, the rest is repainted.
            s.resize(width, height)
            e2e.wait_for(lambda: s.client_size() == e2e.CLIENT_SIZE, e2e.SHORT_TIMEOUT,
                         "the scroll bars to go")
            s.wait_for_picture(e2e.Ppm.kept(after_run, (0, 0, 100 - SCROLL_BAR, 50 - SCROLL_BAR),
                                             width, height))
            self.assertEqual(s.button_bounds(), (24, 24, 89, 41))


if __name__ == "__main__":
    unittest.main()
