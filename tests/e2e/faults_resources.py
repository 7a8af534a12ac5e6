"""What runs leave in the program: resident memory, open files, X resources and shared-memory
segments are after three runs what they were after one, and after a run an error stopped what
they were before it."""

import os

import pytest

from quenla_e2e import pictures
from quenla_e2e.linux import SHARED_IMAGES

pytestmark = pytest.mark.linux_only("/proc, X resources and System V shared memory")

RUNS = 3
RESIDENT_SLACK = 1 << 20  # 1 MiB
# Samples of the open files taken while a run plays.
SAMPLES_PER_RUN = 40
# What a run may hold at once beyond the idle window: its drawing context and the images its
# frames go through (shared segments, or X resources), never one per frame.
HELD_DURING_A_RUN = 1 + SHARED_IMAGES


def x_count(resources):
    return sum(n for name, n in resources.items() if name != "PIXMAP_BYTES")


def test_three_runs_hold_what_one_run_held(stage):
    program = stage.start()
    expected = stage.expected_after_run()
    idle_files = program.open_files()
    idle_x = program.x_resources()
    assert program.shared_segments() == []

    resident = []
    pictures_open_at_once = segments_at_once = x_at_once = 0
    for run in range(RUNS):
        program.click_button()
        target = (run + 1) * pictures.RUN_LOADS
        # While the run plays: at most the one picture its frame is loading is open, and what the
        # run holds on the display and in shared memory does not pile up.
        for _ in range(SAMPLES_PER_RUN):
            if stage.opens.total() >= target:
                break
            open_pictures = [f for f in program.open_files() if f.endswith(".bmp")]
            pictures_open_at_once = max(pictures_open_at_once, len(open_pictures))
            segments_at_once = max(segments_at_once, len(program.shared_segments()))
            x_at_once = max(x_at_once, x_count(program.x_resources()))
        program.wait_for_opens(target)
        program.wait_for_picture(expected)
        # What the run gives back, it gives back before it waits for input again.
        program.wait_idle()
        resident.append(program.status("VmRSS"))
        assert program.open_files() == idle_files, "after run %d" % (run + 1)
        assert program.x_resources() == idle_x, "after run %d" % (run + 1)
        assert program.shared_segments() == [], "after run %d" % (run + 1)

    assert pictures_open_at_once <= 1
    assert segments_at_once <= HELD_DURING_A_RUN
    assert x_at_once <= x_count(idle_x) + HELD_DURING_A_RUN
    print("during a run: %d shared segments, %d X resources (idle: %d)"
          % (segments_at_once, x_at_once, x_count(idle_x)))
    print("resident memory after each run: %s bytes" % resident)
    assert abs(resident[-1] - resident[0]) <= RESIDENT_SLACK, \
        "resident memory after each run: %s bytes" % resident
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN * RUNS


def test_runs_stopped_by_an_error_hold_nothing_afterwards(stage):
    program = stage.start()
    idle_files = program.open_files()
    idle_x = program.x_resources()
    # Sweep 2's picture is missing: each run stops after all of sweep 1, inside a frame.
    os.replace(stage.path(pictures.FALLING_FILE), stage.aside("falling.bmp"))
    after = []
    for run in range(2):
        program.click_button()
        box = program.wait_for_box()
        assert stage.opens.runs() == [(pictures.RISING_FILE, (run + 1) * pictures.RISING_LOADS)]
        program.dismiss_box(box)
        assert program.open_files() == idle_files, "after run %d" % (run + 1)
        assert program.shared_segments() == [], "after run %d" % (run + 1)
        after.append(program.x_resources())
    assert stage.opens.runs() == [(pictures.RISING_FILE, 2 * pictures.RISING_LOADS)]
    # The run's drawing context went back; the box's first showing may leave the toolkit's caches
    # (fonts, keyboard map), but a second box adds nothing to them.
    assert after[0].get("GC") == idle_x.get("GC")
    assert after[1] == after[0]
