"""A click on the button plays one whole run straight onto the window."""

import unittest

import e2e_support as e2e


class ClickRun(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_window_and_button_sit_where_the_layout_puts_them(self):
        with e2e.Session() as s:
            s.start()
            self.assertEqual((s.main["x"], s.main["y"]), e2e.WINDOW_POSITION)
            self.assertEqual((s.main["w"], s.main["h"]), e2e.CLIENT_SIZE)
            left, top, right, bottom = e2e.BUTTON_AREA
            self.assertEqual(s.button_bounds(), (left, top, right - left, bottom - top))

    def test_click_plays_every_frame_and_leaves_what_the_offscreen_window_shows(self):
        with e2e.Session() as s:
            s.start()
            expected = s.expected_after_run()
            button_before = s.shot()
            s.click_button()
            s.wait_for_opens(sum(n for _, n in e2e.RUN))
            s.wait_for_picture(expected)
            self.assertEqual(s.opens.runs(), e2e.RUN)
            # The button came through the run untouched.
            left, top, right, bottom = e2e.BUTTON_AREA
            shot = s.shot()
            for y in range(top, bottom):
                self.assertEqual(shot.row(y, left, right), button_before.row(y, left, right))
            self.assertIsNone(s.program.poll())

    def test_a_second_click_plays_a_fresh_run(self):
        with e2e.Session() as s:
            s.start()
            expected = s.expected_after_run()
            for runs in (1, 2):
                s.click_button()
                s.wait_for_opens(runs * sum(n for _, n in e2e.RUN))
                s.wait_for_picture(expected)
            self.assertEqual(s.opens.runs(), e2e.RUN * 2)


if __name__ == "__main__":
    unittest.main()
