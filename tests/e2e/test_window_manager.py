"""Under a window manager that reports its frame extents (openbox), the outer frame, frame
included, is where the layout puts it, 696 x 480 at 192,114, and the client area gets what the
frame leaves; a whole run there shows what the off-screen window of that size shows, and the
frame's close box ends the program with exit code 0. A manager that says it reports extents
but never does is not waited for beyond a bound: the classic frame is assumed."""

import subprocess
import unittest

import e2e_support as e2e
import wm_support as wm

OUTER_FRAME = (192, 114, 696, 480)  # x, y, width, height on the screen


def client_size_inside(extents):
    left, right, top, bottom = extents
    return (OUTER_FRAME[2] - left - right, OUTER_FRAME[3] - top - bottom)


class WindowManager(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_frame_run_and_close_box_under_openbox(self):
        with e2e.Session() as s:
            manager = wm.start_openbox(s)
            try:
                wm.start_managed(s)
                frame, extents = wm.frame_geometry(s)
                self.assertNotEqual(extents, (0, 0, 0, 0), "openbox gave the window no frame")
                self.assertEqual(frame, OUTER_FRAME, "frame extents %r" % (extents,))
                size = client_size_inside(extents)
                self.assertEqual((s.main["w"], s.main["h"]), size)
                client = wm.client_area(s)
                self.assertEqual((client["x"], client["y"], client["w"], client["h"]),
                                 (s.main["x"], s.main["y"]) + size)

                s.click_button()
                s.wait_for_opens(sum(n for _, n in e2e.RUN))
                s.wait_for_picture(s.expected_after_run(size))

                s.xdotool("mousemove", *map(str, wm.close_box_centre(s)), "click", "1")
                self.assertEqual(s.exit_code(), 0)
                self.assertEqual(s.opens.runs(), e2e.RUN)
            finally:
                manager.kill()
                manager.wait()

    def test_a_manager_that_never_reports_extents_leaves_the_classic_frame(self):
        with e2e.Session() as s:
            with wm.silent_manager(s):
                s.start()
                self.assertEqual((s.main["x"], s.main["y"]), e2e.WINDOW_POSITION)
                self.assertEqual((s.main["w"], s.main["h"]), e2e.CLIENT_SIZE)
                s.request_close()
                self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
