"""Runs pytest with the `web` driver in the engine QUENLA_WEB_ENGINE names (chromium, firefox or
webkit), or tells CTest the tests are skipped (exit code 77) when that engine's browser, its
driver or their Python client is missing, saying which.

    run_web.py PYTEST_ARGUMENTS...
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quenla_e2e import web  # noqa: E402

SKIPPED = 77


def main(arguments):
    problem = web.missing_tools()
    if problem:
        print("web end-to-end tests skipped in " + problem + " (scripts/packages/web.txt)")
        return SKIPPED
    import pytest
    return pytest.main(["-p", "no:cacheprovider", "--driver=web", *arguments])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
