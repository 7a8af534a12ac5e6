"""pytest's setup of the end-to-end tests: the driver chosen with --driver (or QUENLA_E2E_DRIVER),
the stage fixture, and the markers that keep a scenario to one program (see quenla_e2e)."""

import os

import pytest

from quenla_e2e import linux, wine

DRIVERS = {"linux": linux.LinuxDriver, "wine": wine.WineDriver}
ONLY = {"linux_only": "linux", "wine_only": "wine"}
PROGRAM_NAMES = {"linux": "the Linux program", "wine": "the Windows program"}


def pytest_addoption(parser):
    parser.addoption("--driver", choices=sorted(DRIVERS),
                     default=os.environ.get("QUENLA_E2E_DRIVER", "linux"),
                     help="which program the scenarios drive")


def pytest_configure(config):
    config.addinivalue_line("markers", "linux_only(reason): a scenario of the Linux program only")
    config.addinivalue_line("markers", "wine_only(reason): a scenario of the Windows program only")
    config.addinivalue_line("markers", "display(dpi, depth, tcp): the display the Linux test needs")


def pytest_collection_modifyitems(config, items):
    chosen = config.getoption("--driver")
    for item in items:
        for marker, driver in ONLY.items():
            found = item.get_closest_marker(marker)
            if found and driver != chosen:
                reason = found.args[0] if found.args else "by design"
                item.add_marker(pytest.mark.skip(
                    reason="%s only: %s" % (PROGRAM_NAMES[driver], reason)))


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
