"""Files in a picture's place that are no picture: each brings up its message at once, and the
window carries on."""

import os
import stat
import struct
import unittest

import e2e_support as e2e
import fault_session as fs

# A picture that claims 60000 by 60000 pixels and holds none: 13.4 GiB as a 32-bit image.
HUGE_SIDE = 60000
# What the program may grow by while refusing it: nothing of the picture's size.
REFUSAL_GROWTH_LIMIT = 16 << 20


def huge_header_picture():
    info = struct.pack("<IiiHHIIiiII", 40, HUGE_SIDE, HUGE_SIDE, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(info), 0, 0, 14 + len(info)) + info


class BadFiles(unittest.TestCase):
    def setUp(self):
        fs.require_tools()
        self.s = fs.FaultSession()
        self.addCleanup(self.s.close)

    def stop_box_after_one_try(self):
        """Clicks and waits for the box, which must come before any run could have played."""
        s = self.s
        s.click_button()
        box = s.wait_for_box(e2e.SHORT_TIMEOUT)
        self.assertIsNone(s.program.poll())
        return box

    def test_folder_fifo_and_unreadable_file_give_the_open_message(self):
        s = self.s
        unprivileged = fs.can_drop_privileges()
        if not unprivileged:
            self.skipTest("cannot start the program as an unprivileged user (setpriv failed), "
                          "so an unreadable file would still be read")
        os.remove(s.path(e2e.RISING_FILE))
        s.start(unprivileged=True)

        # The reference: the box for a file that is not there at all.
        reference_box = self.stop_box_after_one_try()
        expected = s.box_shot(reference_box)
        s.dismiss_box(reference_box)

        def folder(path):
            os.mkdir(path)

        def fifo(path):
            os.mkfifo(path)

        def unreadable(path):
            with open(path, "wb") as f:
                f.write(e2e.bmp24(4, 4, lambda x, y: (200, 0, 0)))
            os.chmod(path, 0)

        path = s.path(e2e.RISING_FILE)
        for what, make in (("folder", folder), ("FIFO", fifo), ("unreadable file", unreadable)):
            with self.subTest(what):
                make(path)
                box = self.stop_box_after_one_try()
                shot = s.box_shot(box)
                self.assertEqual((shot.width, shot.height, shot.pixels),
                                 (expected.width, expected.height, expected.pixels),
                                 "the box differs from the one for a missing file")
                s.dismiss_box(box)
                if stat.S_ISDIR(os.lstat(path).st_mode):
                    os.rmdir(path)
                else:
                    os.remove(path)
        # No picture was ever loaded, and sweep 2 never began.
        self.assertEqual([name for name, _ in s.opens.runs() if name == e2e.FALLING_FILE], [])

    def test_header_claiming_a_huge_size_is_refused_at_once_without_the_memory(self):
        s = self.s
        os.remove(s.path(e2e.RISING_FILE))
        s.start()
        # The box for a missing file, and the memory the program reached with it.
        box = self.stop_box_after_one_try()
        open_box = s.box_shot(box)
        s.dismiss_box(box)
        peak_before = s.status("VmHWM")

        with open(s.path(e2e.RISING_FILE), "wb") as f:
            f.write(huge_header_picture())
        box = self.stop_box_after_one_try()
        self.assertEqual(s.opens.runs(), [(e2e.RISING_FILE, 1)])  # its first and only load
        memory_box = s.box_shot(box)
        # Another message than the open one: two lines, the code and the system's text.
        self.assertGreater(memory_box.height, open_box.height)
        peak_after = s.status("VmHWM")
        print("peak resident memory before the huge picture %d bytes, after %d"
              % (peak_before, peak_after))
        self.assertLess(peak_after - peak_before, REFUSAL_GROWTH_LIMIT)
        s.dismiss_box(box)
        self.assertIsNone(s.program.poll())


if __name__ == "__main__":
    unittest.main()
