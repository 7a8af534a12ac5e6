"""Faults that strike while a run plays: a picture deleted or replaced, an empty picture, and
the display going away."""

import os
import shutil
import unittest

import e2e_support as e2e
import fault_session as fs

# Loads of sweep 1 after which the tests change a picture: well inside the visible frames (the
# picture first shows at the 476th), well before the sweep ends.
CHANGE_AFTER_LOADS = 1000
# Frames by which a replay's switch is moved to show that the window tells it apart: two pixels
# of descent.
SWITCH_OFF_BY = 20


class FaultsDuringRun(unittest.TestCase):
    def setUp(self):
        fs.require_tools(fs.RENDER_SWITCH)
        self.s = fs.FaultSession()
        self.addCleanup(self.s.close)

    def rising_loads(self):
        runs = self.s.opens.runs()
        return runs[0][1] if runs and runs[0][0] == e2e.RISING_FILE else 0

    def falling_loads(self):
        runs = self.s.opens.runs()
        return runs[1][1] if len(runs) > 1 and runs[1][0] == e2e.FALLING_FILE else 0

    def test_second_picture_deleted_during_sweep_one_stops_after_it_and_a_new_click_plays_whole(self):
        s = self.s
        s.start()
        reference = os.path.join(s.scratch, "reference")
        full_run = s.expected_after_run()
        # Copied from the reference folder: the program's folder sees no reader but the program.
        kept = os.path.join(s.scratch, "falling.bmp")
        shutil.copy(os.path.join(reference, e2e.FALLING_FILE), kept)

        s.click_button()
        e2e.wait_for(lambda: self.rising_loads() >= CHANGE_AFTER_LOADS, e2e.RUN_TIMEOUT,
                     "sweep 1 to be under way")
        os.remove(s.path(e2e.FALLING_FILE))
        box = s.wait_for_box()

        # The box came after the whole of sweep 1 and the one failed open of sweep 2.
        self.assertEqual(s.opens.runs(), [(e2e.RISING_FILE, 5001)])
        os.remove(os.path.join(reference, e2e.FALLING_FILE))
        stopped, message = s.render(reference, "stopped.ppm")
        self.assertEqual(message, "Impossible d'ouvrir le fichier quenla2f.bmp.")
        # What was drawn stays (where the box does not cover it).
        s.wait_for_picture(stopped, masks=(e2e.BUTTON_AREA, s.box_area(box)))

        os.replace(kept, s.path(e2e.FALLING_FILE))  # back, by a rename: no open of ours
        s.dismiss_box(box)
        s.click_button()
        s.wait_for_opens(5001 + fs.RUN_LOADS)
        s.wait_for_picture(full_run)
        self.assertEqual(s.opens.runs(), [(e2e.RISING_FILE, 2 * 5001), (e2e.FALLING_FILE, 4501)])
        self.assertIsNone(s.box())

    def test_picture_replaced_during_a_run_shows_from_the_next_frame_on(self):
        # Sweep 2's picture: its later frames stay on top of its earlier ones, so the window
        # shows which frames drew which picture (sweep 2 covers most of sweep 1's trail).
        s = self.s
        s.start()
        # A picture of other colours, and of another size, written outside the program's folder
        # and renamed into place: the program never sees half a file.
        replacement = os.path.join(s.scratch, "replacement.bmp")
        with open(replacement, "wb") as f:
            f.write(e2e.bmp24(13, 9, lambda x, y: (250, 10 * x, 20 * y) if x % 3 else (0, 0, 90)))
        staged = os.path.join(s.scratch, "staged.bmp")
        shutil.copy(replacement, staged)

        s.click_button()
        e2e.wait_for(lambda: self.falling_loads() >= CHANGE_AFTER_LOADS, e2e.RUN_TIMEOUT,
                     "sweep 2 to be under way")
        before = self.falling_loads()
        os.replace(staged, s.path(e2e.FALLING_FILE))
        after = self.falling_loads()
        s.wait_for_opens(fs.RUN_LOADS)
        shot = s.settled_shot()
        actual = os.path.join(s.scratch, "actual.ppm")
        with open(actual, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (shot.width, shot.height) + shot.pixels)

        def replay(first, last):
            return e2e.subprocess.run(
                [fs.RENDER_SWITCH, actual, "2", str(first), str(last), replacement],
                cwd=os.path.join(s.scratch, "reference"), capture_output=True, text=True)

        # Frames up to `before` loaded the old picture, frames from `after` on the new one: the
        # window matches a replay that switches pictures at one frame in between...
        found = replay(before, after)
        self.assertEqual(found.returncode, 0,
                         "no replay switching between loads %d and %d matches the window: %s"
                         % (before, after, found.stderr))
        # ...and neither picture alone gives that window, nor a switch a few frames off.
        for k in (0, before - SWITCH_OFF_BY, after + SWITCH_OFF_BY, 4501):
            self.assertEqual(replay(k, k).returncode, 1, "a switch at frame %d matches too" % k)
        print("replaced between loads %d and %d; the replay matches from frame %s"
              % (before, after, found.stdout.strip()))
        self.assertEqual(s.opens.runs(), e2e.RUN)

    def test_zero_length_picture_plays_the_run_without_an_error(self):
        s = self.s
        open(s.path(e2e.RISING_FILE), "wb").close()
        reference = os.path.join(s.scratch, "reference")
        open(os.path.join(reference, e2e.RISING_FILE), "wb").close()
        expected, message = s.render(reference)
        self.assertEqual(message, "")
        s.start()
        s.click_button()
        s.wait_for_opens(fs.RUN_LOADS)
        s.wait_for_picture(expected)
        self.assertEqual(s.opens.runs(), e2e.RUN)
        self.assertIsNone(s.box())

    def test_display_lost_during_a_run_ends_the_program_with_a_one_line_reason(self):
        s = self.s
        s.start()
        s.click_button()
        e2e.wait_for(lambda: self.rising_loads() >= CHANGE_AFTER_LOADS, e2e.RUN_TIMEOUT,
                     "sweep 1 to be under way")
        s.xvfb.kill()
        s.xvfb.wait()
        code = s.exit_code(timeout=e2e.SHORT_TIMEOUT)
        self.assertNotEqual(code, 0)
        lines = s.program_output().splitlines()
        print("exit code %d, reason: %s" % (code, lines))
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].strip())


if __name__ == "__main__":
    unittest.main()
