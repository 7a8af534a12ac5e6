"""At a screen density other than 96 DPI the button follows the font; the window does not. A
density no screen could have, whether the desktop's setting or the screen's size in millimetres
gives it, is ignored."""

import pytest
from Xlib import Xatom

from quenla_e2e import designed
from quenla_e2e.xconnection import XConnection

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


@pytest.mark.linux_only("the desktop's Xft.dpi setting is an X resource")
def test_an_absurd_xft_dpi_counts_as_none(stage):
    # A setting outside 24 to 960 DPI is none: what the screen's size says (96 DPI) stands.
    with XConnection(stage.env["DISPLAY"]) as x:
        x.root.change_property(x.atom("RESOURCE_MANAGER"), Xatom.STRING, 8, b"Xft.dpi:\t1e300\n")
        x.display.sync()
    program = stage.start()
    assert program.button == designed.BUTTON


# Xvfb gives its screen the millimetres of the density asked for, and there is no Xft.dpi: 1 DPI
# (26,010 mm high) and 10,000 DPI (3 mm high) are outside 24 to 960 DPI, and count as no
# density, the designed 96.
@pytest.mark.linux_only("the Wine display is shared by every test, at 96 DPI")
@pytest.mark.parametrize("dpi", [pytest.param(1, marks=pytest.mark.display(dpi=1)),
                                 pytest.param(10000, marks=pytest.mark.display(dpi=10000))])
def test_a_screen_size_giving_an_absurd_density_counts_as_none(stage, dpi):
    program = stage.start()
    assert (program.client, program.size) == (designed.PLACE, designed.CLIENT_SIZE)
    assert program.button == designed.BUTTON
