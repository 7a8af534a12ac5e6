"""What the fresh-root test reads without making a root: the sources it gives the root, whether
their archive answers, and the missing package it names when a command stops."""

import http.server
import os
import socket
import sys
import threading

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fresh_root  # noqa: E402

DEBIAN_SOURCES = """Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main

Types: deb
Enabled: no
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
"""
# Another vendor's suite and a source-only line are no part of a Debian root.
OTHER_SOURCES = """Types: deb
URIs: https://vendor.example/apt
Suites: nodistro
Components: main
"""
ONE_LINE = """# the mirror
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian bookworm main
deb-src http://mirror.example/debian bookworm main
deb http://mirror.example/debian bookworm-updates main # updates
"""


@pytest.mark.parametrize("files, expected", [
    ({"sources.list.d/debian.sources": DEBIAN_SOURCES,
      "sources.list.d/vendor.sources": OTHER_SOURCES,
      "sources.list.d/old.list.disabled": ONE_LINE},
     ["deb http://deb.debian.org/debian bookworm main contrib",
      "deb http://deb.debian.org/debian bookworm-updates main contrib",
      "deb http://deb.debian.org/debian-security bookworm-security main"]),
    ({"sources.list": ONE_LINE},
     ["deb http://mirror.example/debian bookworm main",
      "deb http://mirror.example/debian bookworm-updates main"]),
    ({"sources.list.d/vendor.sources": OTHER_SOURCES},
     ["deb http://deb.debian.org/debian bookworm main",
      "deb http://deb.debian.org/debian bookworm-updates main",
      "deb http://deb.debian.org/debian-security bookworm-security main"]),
], ids=["deb822, disabled and other vendors left out", "one-line", "none: Debian's mirror"])
def test_the_root_gets_the_hosts_bookworm_sources(tmp_path, files, expected):
    for name, text in files.items():
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / name).write_text(text)
    assert fresh_root.host_sources(str(tmp_path)) == expected


@pytest.mark.parametrize("output, named", [
    ("CMake Error at tests/e2e/CMakeLists.txt:66 (message):\n"
     "  The fault tests count a client's X resources with the XRes extension:\n"
     "  install libxres-dev (scripts/packages/linux.txt).\n"
     "-- Configuring incomplete, errors occurred!", "libxres-dev"),
    ("E: Unable to locate package libfoo-dev:arm64", "libfoo-dev:arm64"),
    ("E: Package 'wine32:i386' has no installation candidate", "wine32:i386"),
    # The last line that names one.
    ("E: Unable to locate package libfoo-dev\n  install libbar-dev (scripts/packages/linux.txt).",
     "libbar-dev"),
    ("ninja: build stopped: subcommand failed.\nmake: *** [Makefile:25: build] Error 1", None),
])
def test_a_stopped_command_names_the_missing_package(output, named):
    assert fresh_root.missing_package(output.splitlines()) == named


class ArchiveHandler(http.server.BaseHTTPRequestHandler):
    """A package archive that has bookworm's index and nothing else."""

    def do_GET(self):  # noqa: N802 (the standard library's name)
        found = self.path == "/debian/dists/bookworm/InRelease"
        self.send_response(200 if found else 404)
        self.end_headers()
        if found:
            self.wfile.write(b"Origin: Debian\n")

    def log_message(self, *_):
        pass


@pytest.fixture
def archive():
    server = http.server.HTTPServer(("127.0.0.1", 0), ArchiveHandler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d" % server.server_port
    finally:
        server.shutdown()
        server.server_close()


def closed_port():
    """A local port nothing listens on (bound, then freed)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@pytest.mark.parametrize("path, suite", [("/debian", "bookworm"), ("/debian/", "bookworm"),
                                         ("/elsewhere", "bookworm")],
                         ids=["its index", "a trailing slash", "an answer without the suite"])
def test_an_archive_that_answers_is_within_reach(archive, path, suite):
    # A mirror that answers without the suite is reachable: mmdebstrap's failure says the rest.
    sources = ["deb %s%s %s main" % (archive, path, suite)]
    assert fresh_root.archive_out_of_reach(sources, timeout=10) is None


def test_an_archive_that_does_not_answer_is_out_of_reach():
    address = "http://127.0.0.1:%d/debian" % closed_port()
    reason = fresh_root.archive_out_of_reach(["deb %s bookworm main" % address], timeout=10)
    assert reason and reason.startswith(
        "the package archive %s/dists/bookworm/InRelease cannot be reached: " % address), reason


def test_out_of_reach_the_test_skips_with_the_reason(monkeypatch, capsys):
    address = "http://127.0.0.1:%d/debian" % closed_port()
    monkeypatch.setattr(fresh_root, "host_sources", lambda: ["deb %s bookworm main" % address])
    with pytest.raises(SystemExit) as stopped:
        fresh_root.check_archive_reachable()
    assert stopped.value.code == fresh_root.SKIPPED
    assert "fresh: skipped: the package archive %s" % address in capsys.readouterr().out
