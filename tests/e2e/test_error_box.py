"""A picture that cannot be loaded stops the run and brings up the error box; the window stays
usable after it."""

import os
import unittest

import e2e_support as e2e

WHOLE_RUN = sum(n for _, n in e2e.RUN)
# The box's caption: the application title, from the executable's name.
TITLE = os.path.basename(e2e.QUENLA).split(".")[0]
TITLE = TITLE[:1] + TITLE[1:].lower()
STOP_RED = (200, 0, 0)
BOX_MARGIN, OK_HEIGHT = 12, 23


class ErrorBox(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def box_of(self, s):
        return e2e.wait_for(lambda: s.top_window(TITLE), e2e.RUN_TIMEOUT, "the error box")

    def click_ok(self, s, box):
        s.click_at(box["x"] + box["w"] // 2, box["y"] + box["h"] - BOX_MARGIN - OK_HEIGHT // 2)
        e2e.wait_for(lambda: s.top_window(TITLE) is None, e2e.SHORT_TIMEOUT,
                     "the error box to close")

    def test_missing_first_picture_shows_the_box_and_the_window_stays_usable(self):
        with e2e.Session() as s:
            rising = os.path.join(s.folder, e2e.RISING_FILE)
            os.rename(rising, os.path.join(s.scratch, e2e.RISING_FILE))
            s.start()
            s.click_button()
            box = self.box_of(s)

            def shows_stop_icon():
                shot = s.shot(box)
                return STOP_RED in {shot.at(x, y) for x in range(shot.width)
                                    for y in range(0, shot.height, 4)}

            # The box is listed once mapped; it is painted when the program next handles events.
            e2e.wait_for(shows_stop_icon, e2e.SHORT_TIMEOUT, "the error box's stop icon")
            # The background was painted just before the failing load; nothing after it.
            main = s.shot()
            self.assertEqual(main.at(300, 300), e2e.TURQUOISE)
            # While the box is up the main window takes no input: this click is lost.
            # (Moved back in, not written, so the program's folder sees no open but its own.)
            os.rename(os.path.join(s.scratch, e2e.RISING_FILE), rising)
            s.click_button()
            self.click_ok(s, box)
            self.assertEqual(s.opens.runs(), [])
            # Afterwards the window carries on: a click plays a whole run.
            expected = s.expected_after_run()
            s.click_button()
            s.wait_for_opens(WHOLE_RUN)
            s.wait_for_picture(expected)
            self.assertEqual(s.opens.runs(), e2e.RUN)

    def test_missing_second_picture_plays_the_first_sweep_then_shows_the_box(self):
        with e2e.Session() as s:
            os.remove(os.path.join(s.folder, e2e.FALLING_FILE))
            s.start()
            s.click_button()
            box = self.box_of(s)
            self.assertEqual(s.opens.runs(), e2e.RUN[:1])
            self.click_ok(s, box)
            s.request_close()
            self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
