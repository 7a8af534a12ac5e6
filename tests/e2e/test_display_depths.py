"""Displays of other depths: a 16-bit display shows every pixel of a run in its own format, an
8-bit (palette) display shows the run in the display's colours."""

import numpy
import pytest

from quenla_e2e import pictures
from quenla_e2e.waits import wait_for

pytestmark = pytest.mark.linux_only("the Wine display is shared by every test, at 24 bits")

CUBE_STEPS = {0, 51, 102, 153, 204, 255}  # the channel values of the 6 x 6 x 6 palette cube
CORNER_OUT_OF_REACH = (650, 10)  # no frame of a run covers it: the background shows


def as_565(image):
    """The image as a 16-bit 5-6-5 display shows it, read back at 8 bits a channel."""
    wide = image.astype(numpy.uint32)
    out = numpy.empty_like(image)
    out[:, :, 0] = (wide[:, :, 0] >> 3) * 255 // 31
    out[:, :, 1] = (wide[:, :, 1] >> 2) * 255 // 63
    out[:, :, 2] = (wide[:, :, 2] >> 3) * 255 // 31
    return out


@pytest.mark.display(depth=16)
def test_16_bit_display_shows_the_run_in_its_own_pixel_format(stage):
    program = stage.start()
    expected = as_565(stage.expected_after_run())
    program.click_button()
    program.wait_for_opens(pictures.RUN_LOADS)
    program.wait_for_picture(expected)


@pytest.mark.display(depth=8)
def test_8_bit_display_shows_the_run_in_the_palette_colours(stage):
    program = stage.start()
    reference = stage.expected_after_run()
    x, y = CORNER_OUT_OF_REACH
    assert tuple(reference[y, x]) == pictures.TURQUOISE
    program.click_button()
    program.wait_for_runs(1)
    assert stage.opens.runs() == pictures.RUN
    # Turquoise (23, 230, 230) is shown as the nearest colour of the palette cube.
    wait_for(lambda: tuple(program.shot()[y, x]) == (0, 255, 255),
             "the background in the palette's turquoise")
    shot = program.shot()
    counted = pictures.mask_of(shot.shape, [program.button])
    colours = {tuple(c) for c in numpy.unique(shot[counted], axis=0).tolist()}
    assert all(set(c) <= CUBE_STEPS for c in colours), sorted(colours)[:8]
