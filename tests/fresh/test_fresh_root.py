"""What the fresh-root test reads without making a root: the sources it gives the root, and the
missing package it names when a command stops."""

import fcntl
import os
import select
import subprocess
import sys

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
    ("ModuleNotFoundError: No module named 'numpy.core'", "python3-numpy (a Python module)"),
    ("bash: line 1: xprop: command not found", "the one holding the command xprop"),
    ("/usr/bin/env: 'xdotool': No such file or directory\nsh: 1: wrestool: not found",
     "the one holding the command wrestool"),
    ("-- Could NOT find GTest (missing: GTEST_LIBRARY GTEST_INCLUDE_DIR)",
     "the development files of GTest"),
    ("x.cpp:3:10: fatal error: X11/extensions/XRes.h: No such file or directory",
     "the one holding the header X11/extensions/XRes.h"),
    ("ninja: build stopped: subcommand failed.\nmake: *** [Makefile:25: build] Error 1", None),
])
def test_a_stopped_command_names_the_missing_package(output, named):
    assert fresh_root.missing_package(output.splitlines()) == named


WAIT_BOUND = 30


def read_line(stream, what):
    ready, _, _ = select.select([stream], [], [], WAIT_BOUND)
    assert ready, "no %s within %d s" % (what, WAIT_BOUND)
    return stream.readline()


@pytest.fixture
def wrapper(tmp_path):
    """The apt-get wrapper of a root, running a stand-in for apt-get that says its arguments and
    whether the archive's lock is free as it runs."""
    lock = tmp_path / fresh_root.LENT
    program = tmp_path / "apt-get"
    program.write_text("#!/bin/sh\nif flock -n %s true; then free=free; else free=held; fi\n"
                       "echo \"$free:$*\"\n" % lock)
    program.chmod(0o755)
    script = tmp_path / "wrapper"
    script.write_text(fresh_root.apt_wrapper("apt-get", str(program), str(lock)))
    return script, lock


# What apt-get runs as, and whether the archive is its own meanwhile: an install downloads in its
# turn, then installs with the archive free, without apt's own lock (another root may hold it).
INSTALL = ["-o", "DPkg::Lock::Timeout=600", "install", "-y", "g++"]
INSTALL_RUNS = ("held:-o DPkg::Lock::Timeout=600 install -y g++ --download-only\n"
                "free:-o Debug::NoLocking=true -o DPkg::Lock::Timeout=600 install -y g++\n")


@pytest.mark.parametrize("arguments, runs", [
    (INSTALL, INSTALL_RUNS),
    (["remove", "g++"], "held:remove g++\n"),
])
def test_apt_in_a_root_waits_for_the_archive_then_runs(wrapper, arguments, runs):
    script, lock = wrapper
    with open(lock, "a+") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        waiting = subprocess.Popen(["sh", str(script), *arguments], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        try:
            assert "waits for the apt archive" in read_line(waiting.stderr, "wait notice")
            assert waiting.poll() is None
        finally:
            fcntl.flock(held, fcntl.LOCK_UN)
        out, _ = waiting.communicate(timeout=WAIT_BOUND)
    assert out == runs


@pytest.mark.parametrize("arguments", [["update"], ["-o", "DPkg::Lock::Timeout=600", "update",
                                                    "-qq"]])
def test_apt_update_in_a_root_takes_no_turn(wrapper, arguments):
    script, lock = wrapper
    with open(lock, "a+") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        done = subprocess.run(["sh", str(script), *arguments], capture_output=True, text=True,
                              timeout=WAIT_BOUND)
    assert (done.stdout, done.stderr) == ("held:%s\n" % " ".join(arguments), "")
