#!/usr/bin/python3
"""The README's commands typed on a new Debian 12 machine: a minimal root made with mmdebstrap
(minbase, git, make and ca-certificates, the host's bookworm, -updates and -security sources),
the commit under test cloned into it, and each command of COMMANDS run as root in a copy of that
root of its own, then checked.

    fresh_root.py prepare WORK SOURCE       the pristine root WORK/pristine, with SOURCE's HEAD
                                            cloned into /root/quenla (what a killed run left in
                                            WORK removed first)
    fresh_root.py check WORK NAME...        each named command in its own copy WORK/NAME
    fresh_root.py all WORK SOURCE NAME...   both, one after the other

Each root is what a new machine is: its apt downloads what its command installs, into the root.
Every step runs in namespaces of its own: a mount namespace (its /proc, /dev, /dev/pts, /dev/shm
and /tmp vanish with it, whatever fails), a PID namespace (nothing it started outlives it), and
for a step that starts an X server or Wine a network and IPC namespace with only its loopback
up, so that its displays cannot meet the host's.

Exit code 77 (a skip) without root, without working namespaces or the tools, outside a git
clone, inside a root this made (no root is made within one), and when the package archive
cannot be reached.
"""

import ctypes
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import urllib.error
import urllib.request
from dataclasses import dataclass, field

SKIPPED = 77
SUITE = "bookworm"
INCLUDED = "git,make,ca-certificates"
CLONE = "/root/quenla"
MARKER = "/etc/quenla-fresh-root"
LOCAL_HOSTS = "127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n"
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
TAIL_LINES = 40
# How long the package archive may take to answer before it counts as out of reach.
ARCHIVE_ANSWER_SECONDS = 30
# The tools the host runs the roots with (scripts/packages/fresh.txt).
HOST_TOOLS = ("mmdebstrap", "unshare", "ip", "mount", "file", "git")


@dataclass
class Step:
    """A shell command run in the clone's folder, as root. `offline`: in network and IPC
    namespaces of its own: a step that starts an X server or Wine, or only looks at what the
    steps before it made."""
    command: str
    offline: bool = False


@dataclass
class Command:
    steps: list
    # (path in the root, what `file` must say of it): the files the command must have made.
    made: list = field(default_factory=list)


def installed_start():
    """The installed command started on a virtual display: its window shown, then a whole run
    played (tests/install/installed_run.py, whose waits are bounded)."""
    entry = "$(dpkg -L quenla | grep '^/usr/share/applications/.*[.]desktop$')"
    wm_class = "$(sed -n 's/^StartupWMClass=//p' %s)" % entry
    return ("python3 tests/install/installed_run.py /usr/share/quenla \"%s\" / /usr/games/quenla"
            % wm_class)


# Each README command, by name: its steps in one fresh copy of the root, and what it must leave.
# `make run` is checked as it runs on a new machine, in its two halves: its prerequisite `make
# program` (the packages, the configure, the program's build) with the network, then `make run`
# itself, which finds that done and plays; the whole tree's `make build` is `make fresh-test`'s.
# A command the README gains is one more entry here, and its name in the list of the test or of
# `make fresh-test` that runs it (tests/fresh/CMakeLists.txt, the Makefile).
COMMANDS = {
    # No display: one whole run on a virtual display, its screenshot the bundled run's pixels.
    "run": Command([Step("make program"),
                    Step("make run", offline=True),
                    Step("cmake --build build --target quenla_render_offscreen && "
                         "python3 tests/fresh/check_run_shot.py build assets "
                         "\"$QUENLA_BUNDLED_RUN_SHA256\"", offline=True)]),
    "deb": Command([Step("make deb"),
                    Step("set -- build/quenla_*_amd64.deb && [ $# = 1 ] && [ -f \"$1\" ] && "
                         "apt-get install -y -q \"./$1\""),
                    Step(installed_start(), offline=True)]),
    "installer": Command([Step("make installer")],
                         made=[("build-win32/quenla-*-setup.exe", "Nullsoft Installer"),
                               ("build-win32/winget/Quenla.Quenla.installer.yaml", "text")]),
    "arm64": Command([Step("make arm64")], made=[("build-arm64/quenla", "ARM aarch64")]),
    # The whole native tree, its tests and benchmarks, from build's lists alone.
    "build": Command([Step("make build")],
                     made=[("build/tests/unit/quenla_unit_tests", "ELF 64-bit")]),
    # The page: its shell, the program compiled to WebAssembly, its pictures beside it.
    "web": Command([Step("make web")], made=[("build-web/site/index.html", "HTML document"),
                                             ("build-web/site/quenla.wasm", "WebAssembly"),
                                             ("build-web/site/quenla2f.bmp", "PC bitmap")]),
    # The other trees' targets on their own, in no list by default (`fresh_root.py all WORK
    # SOURCE sanitize fuzz`): each installs what its tree needs, configures, builds and tests.
    "sanitize": Command([Step("make sanitize")]),
    "fuzz": Command([Step("make fuzz FUZZ_SECONDS=10")]),
    # The whole suite: its packages with the network, then its tests without (the fresh test in
    # it skips: it runs in a fresh root).
    "test": Command([Step("make deps"), Step("make test", offline=True)]),
}

# The lines that name a missing package: the tree's own word for a package its lists lack (a
# configure's "install PKG (scripts/packages/LIST.txt)"), and apt's for a listed one it has not.
MISSING_PACKAGE = [
    re.compile(r"install ([a-z0-9][a-z0-9.+-]+(?::[a-z0-9]+)?) \(scripts/packages"),
    re.compile(r"Unable to locate package (\S+)"),
    re.compile(r"Package '?([a-z0-9][a-z0-9.+:-]+)'? has no installation candidate"),
]


def say(*words):
    print("fresh:", *words, flush=True)


def skip(reason):
    say("skipped:", reason)
    sys.exit(SKIPPED)


def check_can_run():
    if os.path.exists(MARKER):
        skip("this machine is itself a fresh root (%s): no root is made within one" % MARKER)
    if os.geteuid() != 0:
        skip("making a root, mounting and chrooting need root")
    missing = [tool for tool in HOST_TOOLS if not shutil.which(tool)]
    if missing:
        skip("not installed: %s (scripts/packages/fresh.txt)" % " ".join(missing))
    probe = subprocess.run(["unshare", "--mount", "--pid", "--fork", "--net", "--ipc", "true"],
                           capture_output=True, text=True)
    if probe.returncode != 0:
        skip("unshare cannot make namespaces here: " + probe.stderr.strip())


def mounts_under(folder):
    folder = os.path.realpath(folder)
    with open("/proc/self/mountinfo") as f:
        points = [line.split()[4] for line in f]
    return [p for p in points if p == folder or p.startswith(folder + "/")]


def remove_root(folder):
    """Removes a root left by an earlier run; never through a mount that is still there."""
    if not os.path.lexists(folder):
        return
    mounted = mounts_under(folder)
    if mounted:
        raise SystemExit("fresh: %s still has mounts, left as it is: %s"
                         % (folder, " ".join(mounted)))
    subprocess.run(["rm", "-rf", "--one-file-system", folder], check=True)


def host_sources(apt_folder="/etc/apt"):
    """The host's bookworm entries as one-line sources (deb URI SUITE COMPONENTS...), from
    sources.list and sources.list.d (one-line and deb822); Debian's mirror when it has none."""
    entries = []
    folder = os.path.join(apt_folder, "sources.list.d")
    files = [os.path.join(apt_folder, "sources.list")] + sorted(
        os.path.join(folder, n) for n in (os.listdir(folder) if os.path.isdir(folder) else [])
        if n.endswith((".list", ".sources")))
    for path in files:
        if not os.path.isfile(path):
            continue
        with open(path) as f:
            text = f.read()
        if path.endswith(".sources"):
            for stanza in re.split(r"\n\s*\n", text):
                fields = {}
                for line in stanza.splitlines():
                    if line.startswith("#") or ":" not in line or line[:1].isspace():
                        continue
                    key, value = line.split(":", 1)
                    fields[key.strip().lower()] = value.split()
                if "deb" not in fields.get("types", []) or fields.get("enabled") == ["no"]:
                    continue
                for uri in fields.get("uris", []):
                    for suite in fields.get("suites", []):
                        entries.append((uri, suite, fields.get("components", ["main"])))
        else:
            for line in text.splitlines():
                words = re.sub(r"\[[^]]*\]", "", line.split("#", 1)[0]).split()
                if len(words) >= 3 and words[0] == "deb":
                    entries.append((words[1], words[2], words[3:] or ["main"]))
    lines = ["deb %s %s %s" % (uri, suite, " ".join(components))
             for uri, suite, components in entries
             if suite == SUITE or suite.startswith(SUITE + "-") or suite.startswith(SUITE + "/")]
    if not lines:
        lines = ["deb http://deb.debian.org/debian %s main" % SUITE,
                 "deb http://deb.debian.org/debian %s-updates main" % SUITE,
                 "deb http://deb.debian.org/debian-security %s-security main" % SUITE]
    return list(dict.fromkeys(lines))


def dies_with_this_process():
    """For a child's start: it is killed when this process dies, killed itself (a test's timeout),
    and with it, through unshare's --kill-child, everything in its namespaces."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def in_namespaces(offline):
    """The unshare prefix of a step: its own mount and PID namespaces, and for an offline one
    its own network and IPC namespaces."""
    prefix = ["unshare", "--mount", "--propagation", "private", "--pid", "--fork",
              "--kill-child"]
    if offline:
        prefix += ["--net", "--ipc"]
    return prefix


def enter(root, offline, command):
    """Runs inside the step's namespaces: mounts the root's own file systems, then runs
    `command` chrooted, and gives its exit code. Everything mounted here goes with the
    namespace."""
    def mount(*args):
        subprocess.run(["mount", *args], check=True)

    if offline:
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    mount("-t", "proc", "proc", os.path.join(root, "proc"))
    dev = os.path.join(root, "dev")
    mount("-t", "tmpfs", "-o", "mode=755,nosuid", "dev", dev)
    for name in ("null", "zero", "full", "random", "urandom", "tty"):
        open(os.path.join(dev, name), "w").close()
        mount("--bind", "/dev/" + name, os.path.join(dev, name))
    for name in ("pts", "shm"):
        os.mkdir(os.path.join(dev, name))
    mount("-t", "devpts", "-o", "newinstance,ptmxmode=0666,mode=620", "devpts",
          os.path.join(dev, "pts"))
    os.symlink("pts/ptmx", os.path.join(dev, "ptmx"))
    for number, name in enumerate(("stdin", "stdout", "stderr")):
        os.symlink("/proc/self/fd/%d" % number, os.path.join(dev, name))
    os.symlink("/proc/self/fd", os.path.join(dev, "fd"))
    mount("-t", "tmpfs", "-o", "mode=1777,nosuid,nodev", "shm", os.path.join(dev, "shm"))
    mount("-t", "tmpfs", "-o", "mode=1777,nosuid,nodev", "tmp", os.path.join(root, "tmp"))
    environment = {"HOME": "/root", "USER": "root", "LOGNAME": "root", "SHELL": "/bin/bash",
                   "PATH": PATH, "TERM": "dumb"}
    # The cores the builds are given: the caller's JOBS, or what CTest's caller gave its builds.
    jobs = os.environ.get("JOBS") or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL")
    if jobs:
        environment["JOBS"] = jobs
    if os.environ.get("QUENLA_BUNDLED_RUN_SHA256"):
        environment["QUENLA_BUNDLED_RUN_SHA256"] = os.environ["QUENLA_BUNDLED_RUN_SHA256"]
    shell = ["chroot", root, "/bin/bash", "-c", "cd %s && %s" % (CLONE, command)]
    child = subprocess.Popen(shell, env=environment, stdin=subprocess.DEVNULL)
    # This process is the namespace's init: the processes orphaned in it (a server started with
    # setsid, say) become its children, and are reaped here, or they would stay zombies that
    # their waiters take for running. The namespace's last processes end with it.
    while True:
        pid, status = os.wait()
        if pid == child.pid:
            child.returncode = os.waitstatus_to_exitcode(status)
            return child.returncode


def missing_package(lines):
    """The package the last line naming one names, if any."""
    for line in reversed(lines):
        for pattern in MISSING_PACKAGE:
            found = pattern.search(line)
            if found:
                return found.group(1)
    return None


def archive_out_of_reach(sources, timeout=ARCHIVE_ANSWER_SECONDS):
    """Why the first of `sources` (deb URI SUITE ... lines) cannot be reached, or None when it
    answers (with any HTTP status: a mirror without the suite is for mmdebstrap to report)."""
    _, uri, suite = sources[0].split()[:3]
    address = "%s/dists/%s/InRelease" % (uri.rstrip("/"), suite)
    try:
        with urllib.request.urlopen(address, timeout=timeout):
            return None
    except urllib.error.HTTPError:
        return None
    except (urllib.error.URLError, OSError) as error:
        return "the package archive %s cannot be reached: %s" % (
            address, getattr(error, "reason", error))


def check_archive_reachable():
    reason = archive_out_of_reach(host_sources())
    if reason:
        skip(reason)


def run_step(root, log_path, step):
    """Runs one step in its namespaces, its output to `log_path`; its exit code."""
    command = in_namespaces(step.offline) + [sys.executable, os.path.abspath(__file__),
                                             "enter", root, "1" if step.offline else "0",
                                             step.command]
    with open(log_path, "ab") as log:
        log.write(("\n$ %s\n" % step.command).encode())
        log.flush()
        return subprocess.run(command, stdout=log, stderr=subprocess.STDOUT,
                              preexec_fn=dies_with_this_process).returncode


def report_stop(name, step, code, log_path):
    with open(log_path, errors="replace") as f:
        lines = f.read().splitlines()
    say("%s: `%s` stopped with %d; its last lines (the whole log: %s):"
        % (name, step.command, code, log_path))
    for line in lines[-TAIL_LINES:]:
        print("    " + line)
    package = missing_package(lines[-400:])
    if package:
        say("%s: the missing package: %s" % (name, package))


def copy_root(pristine, root):
    remove_root(root)
    subprocess.run(["cp", "-a", "--reflink=auto", pristine, root], check=True)
    # The machine's name service and its own names, as a new machine has them.
    if os.path.exists("/etc/resolv.conf"):
        resolv = os.path.join(root, "etc/resolv.conf")
        if os.path.lexists(resolv):
            os.remove(resolv)
        shutil.copyfile("/etc/resolv.conf", resolv)
    hosts = os.path.join(root, "etc/hosts")
    if not os.path.exists(hosts):
        with open(hosts, "w") as f:
            f.write(LOCAL_HOSTS)


def check_made(name, root, made):
    for pattern, wanted in made:
        found = glob.glob(os.path.join(root, CLONE.lstrip("/"), pattern))
        if len(found) != 1:
            say("%s: expected one file %s, found %d" % (name, pattern, len(found)))
            return False
        kind = subprocess.run(["file", "-b", found[0]], capture_output=True,
                              text=True).stdout.strip()
        if wanted not in kind:
            say("%s: %s is %s, not %s" % (name, pattern, kind, wanted))
            return False
        say("%s: %s: %s" % (name, os.path.relpath(found[0], root), kind))
    return True


def check(work, names):
    pristine = os.path.join(work, "pristine")
    if not os.path.isfile(os.path.join(pristine, MARKER.lstrip("/"))):
        raise SystemExit("fresh: no pristine root in %s (fresh_root.py prepare)" % work)
    failed = []
    for name in names:
        command = COMMANDS[name]
        root = os.path.join(work, name)
        log_path = os.path.join(work, name + ".log")
        if os.path.exists(log_path):
            os.remove(log_path)
        started = time.monotonic()
        copy_root(pristine, root)
        ok = True
        for step in command.steps:
            began = time.monotonic()
            code = run_step(root, log_path, step)
            say("%s: `%s`%s: %s in %.0f s" % (name, step.command,
                                             " (no network)" if step.offline else "",
                                             "done" if code == 0 else "exit %d" % code,
                                             time.monotonic() - began))
            if code != 0:
                report_stop(name, step, code, log_path)
                ok = False
                break
        ok = ok and check_made(name, root, command.made)
        say("%s: %s in %.0f s" % (name, "passed" if ok else "FAILED", time.monotonic() - started))
        if ok:
            remove_root(root)
        else:
            failed.append(name)
            say("%s: the root is left in %s for a look; the next run removes it" % (name, root))
    if failed:
        raise SystemExit("fresh: failed: " + " ".join(failed))


def prepare(work, source):
    done = subprocess.run(["git", "-C", source, "rev-parse", "HEAD"], capture_output=True,
                          text=True)
    if done.returncode != 0:
        skip("%s is not a git clone: there is no commit to clone" % source)
    commit = done.stdout.strip()
    dirty = subprocess.run(["git", "-C", source, "status", "--porcelain", "--untracked-files=no"],
                           capture_output=True, text=True).stdout.strip()
    # Everything in WORK is an earlier run's: its roots (a killed run's among them), its logs.
    os.makedirs(work, exist_ok=True)
    for name in sorted(os.listdir(work)):
        remove_root(os.path.join(work, name))
    pristine = os.path.join(work, "pristine")
    began = time.monotonic()
    log_path = os.path.join(work, "pristine.log")
    strap = ["mmdebstrap", "--variant=minbase", "--include=" + INCLUDED, "--mode=root",
             SUITE, pristine, *host_sources()]
    with open(log_path, "wb") as log:
        code = subprocess.run(["unshare", "--mount", "--propagation", "private", *strap],
                              stdout=log, stderr=subprocess.STDOUT,
                              preexec_fn=dies_with_this_process).returncode
    if code != 0:
        report_stop("pristine", Step(" ".join(strap[:4]) + " ..."), code, log_path)
        raise SystemExit("fresh: mmdebstrap failed")
    say("pristine: mmdebstrap %s in %.0f s" % (SUITE, time.monotonic() - began))
    cloned = time.monotonic()
    clone = os.path.join(pristine, CLONE.lstrip("/"))
    subprocess.run(["git", "clone", "-q", "--no-local", "--no-checkout", source, clone],
                   check=True)
    subprocess.run(["git", "-C", clone, "checkout", "-q", "--detach", commit], check=True)
    with open(os.path.join(pristine, MARKER.lstrip("/")), "w") as f:
        f.write("A fresh root of tests/fresh, commit %s\n" % commit)
    unsaved = " (the work tree's uncommitted changes are not in it)" if dirty else ""
    say("pristine: commit %s cloned into %s%s in %.0f s" % (commit[:12], CLONE, unsaved,
                                                            time.monotonic() - cloned))


def main(argv):
    usage = __doc__.split("\n\n")[1]
    if len(argv) == 4 and argv[0] == "enter":
        root, offline, command = argv[1:4]
        return enter(root, offline == "1", command)
    unknown = [n for n in argv[2:] if n not in COMMANDS] if argv[:1] == ["check"] else (
        [n for n in argv[3:] if n not in COMMANDS] if argv[:1] == ["all"] else [])
    if unknown:
        sys.exit("fresh: no command %s; there are %s" % (" ".join(unknown), " ".join(COMMANDS)))
    check_can_run()
    if argv[:1] in (["prepare"], ["check"], ["all"]):
        check_archive_reachable()
    if len(argv) == 3 and argv[0] == "prepare":
        prepare(os.path.abspath(argv[1]), os.path.abspath(argv[2]))
    elif len(argv) >= 3 and argv[0] == "check":
        check(os.path.abspath(argv[1]), argv[2:])
    elif len(argv) >= 4 and argv[0] == "all":
        prepare(os.path.abspath(argv[1]), os.path.abspath(argv[2]))
        check(os.path.abspath(argv[1]), argv[3:])
    else:
        sys.exit(usage)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
