"""At a screen density other than 96 DPI the button follows the font; the window does not."""

import pytest

from quenla_e2e import designed

_LEFT, _TOP, _RIGHT, _BOTTOM = designed.BUTTON
DESIGN_BUTTON = (_LEFT, _TOP, _RIGHT - _LEFT, _BOTTOM - _TOP)  # left, top, width, height


@pytest.mark.linux_only("the Wine display is shared by every test, at 96 DPI")
@pytest.mark.display(dpi=144)
def test_at_144_dpi_the_button_grows_and_the_window_keeps_its_place_and_size(stage):
    program = stage.start()
    assert program.client == designed.PLACE
    assert program.size == designed.CLIENT_SIZE
    left, top, right, bottom = program.button
    bounds = (left, top, right - left, bottom - top)
    # Every side scaled by the same ratio: the font's measured height over 13.
    ratio = bounds[2] / DESIGN_BUTTON[2]
    assert ratio > 1.2
    for got, design in zip(bounds, DESIGN_BUTTON):
        assert got == pytest.approx(design * ratio, abs=1.0)
