"""What runs leave in the program: resident memory, open files, X resources and shared-memory
segments are after three runs what they were after one, and after a run an error stopped what
they were before it."""

import os
import unittest

import e2e_support as e2e
import fault_session as fs

RUNS = 3
RESIDENT_SLACK = 1 << 20  # 1 MiB
# Samples of the open files taken while a run plays.
SAMPLES_PER_RUN = 40
# What a run may hold at once beyond the idle window: its drawing context and a few images
# (shared segments, or X resources), never one per frame.
HELD_DURING_A_RUN = 4


class Resources(unittest.TestCase):
    def setUp(self):
        fs.require_tools(fs.XRES_PROBE)
        self.s = fs.FaultSession()
        self.addCleanup(self.s.close)

    def test_three_runs_hold_what_one_run_held(self):
        s = self.s
        s.start()
        expected = s.expected_after_run()
        idle_files = s.open_files()
        idle_x = s.x_resources()
        self.assertEqual(s.shared_segments(), [])

        resident = []
        pictures_open_at_once = segments_at_once = x_at_once = 0
        for run in range(RUNS):
            s.click_button()
            target = (run + 1) * fs.RUN_LOADS
            # While the run plays: at most the one picture its frame is loading is open, and
            # what the run holds on the display and in shared memory does not pile up.
            for _ in range(SAMPLES_PER_RUN):
                if s.opens.total() >= target:
                    break
                pictures = [f for f in s.open_files() if f.endswith(".bmp")]
                pictures_open_at_once = max(pictures_open_at_once, len(pictures))
                segments_at_once = max(segments_at_once, len(s.shared_segments()))
                x_at_once = max(x_at_once, sum(n for name, n in s.x_resources().items()
                                               if name != "PIXMAP_BYTES"))
            s.wait_for_opens(target)
            s.wait_for_picture(expected)
            resident.append(s.status("VmRSS"))
            self.assertEqual(s.open_files(), idle_files, "after run %d" % (run + 1))
            self.assertEqual(s.x_resources(), idle_x, "after run %d" % (run + 1))
            self.assertEqual(s.shared_segments(), [], "after run %d" % (run + 1))

        self.assertLessEqual(pictures_open_at_once, 1)
        self.assertLessEqual(segments_at_once, HELD_DURING_A_RUN)
        idle_x_count = sum(n for name, n in idle_x.items() if name != "PIXMAP_BYTES")
        self.assertLessEqual(x_at_once, idle_x_count + HELD_DURING_A_RUN)
        print("during a run: %d shared segments, %d X resources (idle: %d)"
              % (segments_at_once, x_at_once, idle_x_count))
        print("resident memory after each run: %s bytes" % resident)
        self.assertLessEqual(abs(resident[-1] - resident[0]), RESIDENT_SLACK,
                             "resident memory after each run: %s bytes" % resident)
        self.assertEqual(s.opens.runs(), [(e2e.RISING_FILE, 5001), (e2e.FALLING_FILE, 4501)] * RUNS)

    def test_runs_stopped_by_an_error_hold_nothing_afterwards(self):
        s = self.s
        s.start()
        idle_files = s.open_files()
        idle_x = s.x_resources()
        # Sweep 2's picture is missing: each run stops after all of sweep 1, inside a frame.
        os.replace(s.path(e2e.FALLING_FILE), os.path.join(s.scratch, "falling.bmp"))
        after = []
        for run in range(2):
            s.click_button()
            box = s.wait_for_box()
            s.wait_for_opens((run + 1) * 5001)  # read them before the next run's pile up
            s.dismiss_box(box)
            self.assertEqual(s.open_files(), idle_files, "after run %d" % (run + 1))
            self.assertEqual(s.shared_segments(), [], "after run %d" % (run + 1))
            after.append(s.x_resources())
        self.assertEqual(s.opens.runs(), [(e2e.RISING_FILE, 2 * 5001)])
        # The run's drawing context went back; the box's first showing may leave the toolkit's
        # caches (fonts, keyboard map), but a second box adds nothing to them.
        self.assertEqual(after[0].get("GC"), idle_x.get("GC"))
        self.assertEqual(after[1], after[0])

if __name__ == "__main__":
    unittest.main()
