"""Files in a picture's place that are no picture: each brings up its message at once, and the
window carries on."""

import os
import stat

import pytest

from quenla_e2e import linux, pictures
from quenla_e2e.waits import SHORT_TIMEOUT

pytestmark = pytest.mark.linux_only("FIFOs, file modes and /proc are the Linux program's")

# A picture that claims 60000 by 60000 pixels and holds none: 13.4 GiB as a 32-bit image.
HUGE_SIDE = 60000
# What the program may grow by while refusing it: nothing of the picture's size.
REFUSAL_GROWTH_LIMIT = 16 << 20


def stop_box_after_one_try(program):
    """Clicks and waits for the box, which must come before any run could have played."""
    program.click_button()
    box = program.wait_for_box(SHORT_TIMEOUT)
    assert program.alive()
    return box


def test_folder_fifo_and_unreadable_file_give_the_open_message(stage):
    if not linux.can_drop_privileges():
        pytest.skip("cannot start the program as an unprivileged user (setpriv failed), so an "
                    "unreadable file would still be read")
    os.remove(stage.path(pictures.RISING_FILE))
    program = stage.start(unprivileged=True)

    # The reference: the box for a file that is not there at all.
    reference_box = stop_box_after_one_try(program)
    expected = program.box_shot(reference_box)
    program.dismiss_box(reference_box)

    def folder(path):
        os.mkdir(path)

    def fifo(path):
        os.mkfifo(path)

    def unreadable(path):
        aside = stage.aside("unreadable.bmp")
        pictures.write_bmp(aside, pictures.bmp24(4, 4, lambda x, y: (200, 0, 0)))
        os.chmod(aside, 0)
        os.replace(aside, path)

    path = stage.path(pictures.RISING_FILE)
    for make in (folder, fifo, unreadable):
        make(path)
        box = stop_box_after_one_try(program)
        shot = program.box_shot(box)
        assert shot.shape == expected.shape and (shot == expected).all(), \
            "the box for a %s differs from the one for a missing file" % make.__name__
        program.dismiss_box(box)
        if stat.S_ISDIR(os.lstat(path).st_mode):
            os.rmdir(path)
        else:
            os.remove(path)
    # No picture was ever loaded, and sweep 2 never began.
    assert [name for name, _ in stage.opens.runs() if name == pictures.FALLING_FILE] == []


def test_header_claiming_a_huge_size_is_refused_at_once_without_the_memory(stage):
    os.remove(stage.path(pictures.RISING_FILE))
    program = stage.start()
    # The box for a missing file, and the memory the program reached with it.
    box = stop_box_after_one_try(program)
    open_box = program.box_shot(box)
    program.dismiss_box(box)
    peak_before = program.status("VmHWM")

    # Written aside and renamed in: the program's folder sees no open but the program's.
    with open(stage.aside("huge.bmp"), "wb") as f:
        f.write(pictures.huge_header_bmp(HUGE_SIDE))
    os.replace(stage.aside("huge.bmp"), stage.path(pictures.RISING_FILE))
    box = stop_box_after_one_try(program)
    assert stage.opens.runs() == [(pictures.RISING_FILE, 1)]  # its first and only load
    memory_box = program.box_shot(box)
    # Another message than the open one: two lines, the code and the system's text.
    assert memory_box.shape[0] > open_box.shape[0]
    peak_after = program.status("VmHWM")
    print("peak resident memory before the huge picture %d bytes, after %d"
          % (peak_before, peak_after))
    assert peak_after - peak_before < REFUSAL_GROWTH_LIMIT
    program.dismiss_box(box)
    assert program.alive()
