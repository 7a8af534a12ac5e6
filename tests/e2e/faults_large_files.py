"""Picture files far larger than the picture in them: the program reads only what the picture
needs, so its memory, the bytes it reads and the time to its answer do not follow the file's
size."""

import os
import time
import unittest

import e2e_support as e2e
import fault_session as fs

# Sparse files: their size costs no disk, and reading them whole would take gigabytes of memory
# and seconds per frame.
LARGE_FILE_SIZE = 4 << 30
# What the program may grow by, and read, while answering: nothing of the file's size.
MEMORY_GROWTH_LIMIT = 16 << 20
READ_LIMIT = 64 << 20
SWEEP_ONE_FRAMES = 5001


def one_pixel_picture():
    return e2e.bmp24(1, 1, lambda x, y: (200, 40, 40))


def make_sparse(path, head):
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(LARGE_FILE_SIZE)


class LargeFiles(unittest.TestCase):
    def setUp(self):
        fs.require_tools()
        self.s = fs.FaultSession()
        self.addCleanup(self.s.close)

    def bytes_read(self):
        """Bytes the program has read through read() and its kin, files and sockets alike."""
        with open("/proc/%d/io" % self.s.program.pid) as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
        raise AssertionError("no rchar in /proc/%d/io" % self.s.program.pid)

    def answer_to_click(self, timeout):
        """Clicks and waits for the box; returns it with the time it took, the peak memory's
        growth and the bytes read meanwhile."""
        s = self.s
        peak_before, read_before = s.status("VmHWM"), self.bytes_read()
        started = time.monotonic()
        s.click_button()
        box = s.wait_for_box(timeout)
        seconds = time.monotonic() - started
        growth = s.status("VmHWM") - peak_before
        read = self.bytes_read() - read_before
        return box, seconds, growth, read

    def reference_box(self):
        """The box for a missing file, and its picture, to compare others with."""
        s = self.s
        box = s.wait_for_box(e2e.SHORT_TIMEOUT)
        shot = s.box_shot(box)
        s.dismiss_box(box)
        return shot

    def test_large_file_whose_first_bytes_refuse_it_is_refused_at_once(self):
        s = self.s
        os.remove(s.path(e2e.RISING_FILE))
        s.start()
        s.click_button()
        open_box = self.reference_box()

        make_sparse(s.path(e2e.RISING_FILE), b"XX")
        box, seconds, growth, read = self.answer_to_click(e2e.SHORT_TIMEOUT)
        print("4 GiB file refused by its first bytes: box after %.3f s, peak memory +%d bytes, "
              "%d bytes read" % (seconds, growth, read))
        self.assertEqual(s.opens.runs(), [(e2e.RISING_FILE, 1)])  # a missing file never opens
        # "Image bitmap incorrecte.": one line, as long a box as the open message's.
        self.assertEqual(s.box_shot(box).height, open_box.height)
        self.assertLess(growth, MEMORY_GROWTH_LIMIT)
        self.assertLess(read, READ_LIMIT)
        s.dismiss_box(box)
        self.assertIsNone(s.program.poll())

    def test_one_pixel_picture_followed_by_gigabytes_plays_at_its_own_pace(self):
        s = self.s
        make_sparse(s.path(e2e.RISING_FILE), one_pixel_picture())
        os.remove(s.path(e2e.FALLING_FILE))
        s.start()
        # Sweep 1 plays whole on the one-pixel picture; the missing second picture stops the run.
        box, seconds, growth, read = self.answer_to_click(e2e.RUN_TIMEOUT)
        print("1 x 1 picture before 4 GiB of zeros: sweep 1 (%d frames) and the box after %.3f s, "
              "peak memory +%d bytes, %d bytes read"
              % (SWEEP_ONE_FRAMES, seconds, growth, read))
        self.assertEqual(s.opens.runs(), [(e2e.RISING_FILE, SWEEP_ONE_FRAMES)])
        self.assertLess(growth, MEMORY_GROWTH_LIMIT)
        self.assertLess(read, READ_LIMIT)
        s.dismiss_box(box)
        self.assertIsNone(s.program.poll())


if __name__ == "__main__":
    unittest.main()
