"""pytest's setup of the end-to-end tests: the driver chosen with --driver (or QUENLA_E2E_DRIVER),
the stage fixture, and the markers that keep a scenario to one program (see quenla_e2e).

The `web` driver plays the page in a browser: it skips the scenarios of one desktop program, and
those marked `desktop_only` (a window to close, a file deleted during a run); `web_only` marks
the page's own, and `chromium_only` those of them it plays in one engine alone (what they check
is the program's own WebAssembly, the same in every engine).

The `arm64` driver plays the Linux program, built for ARM64 and run under an emulator: it plays
the Linux program's scenarios too, except those marked `native_only`, which need the program to
run natively (a debugger that stops it at a function, for one)."""

import os

import pytest

from quenla_e2e import arm64, browsers, linux, web, wine

DRIVERS = {"linux": linux.LinuxDriver, "wine": wine.WineDriver, "arm64": arm64.Arm64Driver,
           "web": web.WebDriver}
# Each marker's drivers, and what a skip by the others calls them.
ONLY = {
    "linux_only": (("linux", "arm64"), "the Linux program"),
    "wine_only": (("wine",), "the Windows program"),
    "native_only": (("linux",), "the Linux program run natively, not under an emulator"),
    "desktop_only": (("linux", "wine", "arm64"), "the desktop programs"),
    "web_only": (("web",), "the page in a browser"),
    "held_keys": (("linux", "arm64", "web"), "the Linux program and the page"),
}


def pytest_addoption(parser):
    parser.addoption("--driver", choices=sorted(DRIVERS),
                     default=os.environ.get("QUENLA_E2E_DRIVER", "linux"),
                     help="which program the scenarios drive")


def pytest_configure(config):
    config.addinivalue_line("markers", "linux_only(reason): a scenario of the Linux program only")
    config.addinivalue_line("markers", "wine_only(reason): a scenario of the Windows program only")
    config.addinivalue_line("markers", "native_only(reason): a Linux scenario the emulated ARM64 "
                            "program cannot play")
    config.addinivalue_line("markers", "desktop_only(reason): a scenario the page in a browser "
                            "cannot play")
    config.addinivalue_line("markers", "web_only(reason): a scenario of the page only")
    config.addinivalue_line("markers", "chromium_only(reason): a page's scenario the web driver "
                            "plays in Chromium alone, to keep the tests' time down")
    config.addinivalue_line("markers", "held_keys(reason): a scenario of held keys, which the "
                            "Linux driver and the page's send one event at a time")
    config.addinivalue_line("markers", "display(dpi, depth, size, tcp): the display the Linux test needs")


def pytest_collection_modifyitems(config, items):
    chosen = config.getoption("--driver")
    engine = browsers.chosen_engine() if chosen == "web" else None
    for item in items:
        found = item.get_closest_marker("chromium_only")
        if found and engine not in (None, "chromium"):
            item.add_marker(pytest.mark.skip(reason="played in Chromium alone: " + found.args[0]))
        for marker, (drivers, program) in ONLY.items():
            found = item.get_closest_marker(marker)
            if found and chosen not in drivers:
                reason = found.args[0] if found.args else "by design"
                item.add_marker(pytest.mark.skip(reason="%s only: %s" % (program, reason)))
                break


@pytest.fixture(scope="session")
def driver(request):
    chosen = DRIVERS[request.config.getoption("--driver")]()
    yield chosen
    chosen.close()


@pytest.fixture
def stage(driver, request):
    marker = request.node.get_closest_marker("display")
    options = dict(marker.kwargs) if marker else {}
    opened = driver.open_stage(**options)
    yield opened
    opened.close()
