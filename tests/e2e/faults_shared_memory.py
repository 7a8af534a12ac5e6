"""A program killed while it makes, uses or gives back a shared image leaves no System V shared
memory segment behind. On a local display the image memory is a file passed to the server, with
no name, and no segment is ever made. Where files cannot be passed (a display over TCP) the
segment is marked for removal as soon as we have attached it, before the server is asked to
attach it: only the two calls in between (shmat, shmctl) are left exposed."""

import os
import subprocess
import unittest

import e2e_support as e2e
import shared_memory_support as shm


class TcpSession(e2e.Session):
    """A session whose program reaches its display over TCP, which passes no files."""

    def __init__(self):
        super().__init__()
        self.xvfb.kill()
        self.xvfb.wait()
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-dpi", "96",
             "-listen", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=self._log, stderr=self._log)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY="localhost:" + number)


class KilledWhileSharing(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def check(self, session_class, cases):
        for function, stops in cases:
            with self.subTest(function=function), session_class() as s:
                stopped, left = shm.segments_left_by_a_kill_at(s, function)
                self.assertEqual(stopped, stops, "stopped at " + function)
                self.assertEqual(left, [], "segments left by a kill at " + function)

    def test_local_display(self):
        self.check(e2e.Session, [
            # where the program is killed; whether a run calls it
            ("memfd_create", True),
            ("xcb_shm_attach_fd_checked", True),
            ("XShmPutImage", True),
            ("XShmDetach", True),
            ("shmget", False),
            ("XShmAttach", False),
        ])

    def test_display_over_tcp(self):
        self.check(TcpSession, [
            # The server refuses the segment over TCP; the program goes on with plain images.
            ("XShmAttach", True),
        ])


class MemoryFilesGivenBack(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_each_run_gives_its_memory_files_back_on_both_sides(self):
        with e2e.Session() as s:
            s.start()
            expected = s.expected_after_run()
            total = sum(n for _, n in e2e.RUN)
            for run in range(2):
                s.click_button()
                # While the run plays (seconds), the program maps its two images' files.
                e2e.wait_for(lambda: shm.memory_files_mapped(s.program.pid) > 0,
                             e2e.RUN_TIMEOUT, "the run's images in memory files")
                self.assertLessEqual(shm.memory_files_mapped(s.program.pid), 2)
                s.wait_for_opens((run + 1) * total)
                s.wait_for_picture(expected)
                # Once it is over, neither the program nor the server maps them.
                for process in (s.program, s.xvfb):
                    e2e.wait_for(lambda: shm.memory_files_mapped(process.pid) == 0,
                                 e2e.SHORT_TIMEOUT, "memory files given back after run %d"
                                 % (run + 1))
            self.assertEqual(s.opens.runs(), e2e.RUN * 2)


if __name__ == "__main__":
    unittest.main()
