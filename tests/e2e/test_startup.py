"""A start that cannot reach a usable display ends with one line naming the program and the
display, and exit code 1, never the toolkit's bare message nor an abort, nor Xlib's when the
server goes away during the opening; a start with many descriptors inherited open, but one below
FD_SETSIZE left, is an ordinary start, and so is one with standard descriptors closed."""

import os
import resource
import socket
import struct
import subprocess
import threading

import pytest

from quenla_e2e import linux
from quenla_e2e.waits import SHORT_TIMEOUT

pytestmark = pytest.mark.linux_only("X displays and POSIX descriptors")

FD_SETSIZE = 1024  # glibc's, which the toolkit's select(2) waits within
ABSENT_DISPLAY = ":9999"  # no server listens there (Xvfb's numbers here start low)


def open_inherited(count):
    """In the child, before exec: opens descriptors 3 to 3 + count - 1 on /dev/null, kept open
    across exec, the limit raised so that all of them fit with room for the program's own."""
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = count + FD_SETSIZE
    resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, max(hard, wanted)))
    null = os.open(os.devnull, os.O_RDONLY)
    for fd in range(3, 3 + count):
        if fd != null:
            os.dup2(null, fd, inheritable=True)
    if null < 3 + count:
        os.set_inheritable(null, True)
    else:
        os.close(null)


def run_to_exit(stage, environment, inherited=0):
    """Runs the program to its end in the stage's folder with `environment`, `inherited`
    descriptors open (on /dev/null, from 3 up) besides the standard ones; its exit code and
    what it wrote."""
    done = subprocess.run([linux.tool("QUENLA_BIN")], cwd=stage.folder, env=environment,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=SHORT_TIMEOUT, close_fds=False,
                          preexec_fn=(lambda: open_inherited(inherited)) if inherited else None)
    return done.returncode, done.stderr


def without(environment, name):
    return {k: v for k, v in environment.items() if k != name}


@pytest.mark.parametrize("display, message", [
    (None, "quenla : impossible d'ouvrir l'affichage (DISPLAY n'est pas d\u00e9fini)\n"),
    ("", "quenla : impossible d'ouvrir l'affichage (DISPLAY est vide)\n"),
    (ABSENT_DISPLAY, "quenla : impossible d'ouvrir l'affichage %s\n" % ABSENT_DISPLAY),
])
def test_no_display_to_open_says_which_and_exits_1(stage, display, message):
    environment = without(stage.env, "DISPLAY")
    if display is not None:
        environment["DISPLAY"] = display
    assert run_to_exit(stage, environment) == (1, message)


def test_a_connection_past_fd_setsize_says_why_and_exits_1(stage):
    # Every descriptor below FD_SETSIZE taken: the connection gets the first one past it.
    inherited = FD_SETSIZE + 10
    code, output = run_to_exit(stage, stage.env, inherited)
    assert (code, output) == (1, "quenla : impossible d'utiliser l'affichage %s : sa connexion a "
                              "re\u00e7u le descripteur de fichier %d, et seuls ceux en dessous "
                              "de %d peuvent \u00eatre attendus (trop de descripteurs "
                              "h\u00e9rit\u00e9s ouverts)\n"
                              % (stage.env["DISPLAY"], 3 + inherited, FD_SETSIZE))


class ManyDescriptorsProgram(linux.LinuxProgram):
    """The program started with descriptors 3 to 3 + INHERITED - 1 open: the connection still
    gets one below FD_SETSIZE."""

    INHERITED = FD_SETSIZE - 3 - 8

    def launch(self, command):
        self.process = subprocess.Popen(command, cwd=self.stage.folder, env=self.env,
                                        stdout=self._log, stderr=subprocess.STDOUT,
                                        close_fds=False,
                                        preexec_fn=lambda: open_inherited(self.INHERITED))
        self.pid = self.process.pid


def test_many_inherited_descriptors_below_fd_setsize_start_and_play_normally(stage):
    program = stage.start(program_class=ManyDescriptorsProgram)
    assert len(os.listdir("/proc/%d/fd" % program.pid)) > ManyDescriptorsProgram.INHERITED
    program.play_whole_run(stage.expected_after_run(program.size))
    assert program.close_and_exit_code() == 0


DISPLAY_LOST = "quenla : la connexion \u00e0 l'affichage X a \u00e9t\u00e9 perdue\n"
# Display numbers the lossy server below tries, on TCP port 6000 + N: far above Xvfb's.
LOSSY_DISPLAYS = range(4600, 4700)


def receive_exactly(connection, size):
    data = b""
    while len(data) < size:
        chunk = connection.recv(size - len(data))
        if not chunk:
            raise AssertionError("the connection closed %d bytes short" % (size - len(data)))
        data += chunk
    return data


def padded(size):
    return (size + 3) & ~3


def lose_after_set_up(listener, server_socket):
    """Relays one client's connection set-up to the X server at `server_socket`, then, on the
    client's first request, closes both ends: a server gone a moment after accepting it."""
    client, _ = listener.accept()
    with client, socket.socket(socket.AF_UNIX) as server:
        client.settimeout(SHORT_TIMEOUT)
        server.settimeout(SHORT_TIMEOUT)
        server.connect(server_socket)
        # The set-up request: byte order, version, then the authorisation's name and data.
        head = receive_exactly(client, 12)
        order = "<" if head[:1] == b"l" else ">"
        name_size, data_size = struct.unpack(order + "HH", head[6:10])
        server.sendall(head + receive_exactly(client, padded(name_size) + padded(data_size)))
        # The reply: 8 bytes, then as many 4-byte units as they say.
        reply = receive_exactly(server, 8)
        reply += receive_exactly(server, 4 * struct.unpack(order + "H", reply[6:8])[0])
        client.sendall(reply)
        client.recv(1)


def test_a_server_lost_during_the_opening_says_so_in_the_programs_words(stage):
    # Xlib's own handler, until the program's is set, prints "X connection to ... broken".
    listener = socket.socket()
    for number in LOSSY_DISPLAYS:
        try:
            listener.bind(("127.0.0.1", 6000 + number))
            break
        except OSError:
            continue
    else:
        raise AssertionError("no free TCP port for a display in %s" % LOSSY_DISPLAYS)
    listener.listen(1)
    listener.settimeout(SHORT_TIMEOUT)
    server_socket = "/tmp/.X11-unix/X" + stage.env["DISPLAY"].lstrip(":")
    failures = []

    def relay():
        try:
            lose_after_set_up(listener, server_socket)
        except Exception as error:  # reported by the test's thread
            failures.append(error)

    relaying = threading.Thread(target=relay)
    relaying.start()
    try:
        environment = dict(stage.env, DISPLAY="127.0.0.1:%d" % number)
        assert run_to_exit(stage, environment) == (1, DISPLAY_LOST)
    finally:
        relaying.join(SHORT_TIMEOUT)
        listener.close()
    assert not relaying.is_alive(), "the relay did not end"
    assert not failures, failures


BROKEN_FONTS_CONF = "<fontconfig><dir>unclosed"


class ClosedStreamsProgram(linux.LinuxProgram):
    """The program started with the descriptors of `closed` (some of 0 to 2) closed."""

    closed = ()

    def launch(self, command):
        closed = self.closed
        self.process = subprocess.Popen(command, cwd=self.stage.folder, env=self.env,
                                        stdout=self._log, stderr=subprocess.STDOUT,
                                        preexec_fn=lambda: [os.close(fd) for fd in closed])
        self.pid = self.process.pid

    def null_descriptors(self):
        """Which of descriptors 0 to 2 are /dev/null."""
        return {fd for fd in range(3)
                if os.readlink("/proc/%d/fd/%d" % (self.pid, fd)) == os.devnull}


def closing(*closed):
    return type("ClosedStreamsProgram", (ClosedStreamsProgram,), {"closed": closed})


def test_closed_standard_descriptors_get_dev_null_and_the_window_shows(stage):
    # With standard error closed, the display's connection took descriptor 2 and fontconfig's
    # warning about its configuration went into the X protocol: the start hung with no window.
    broken = os.path.join(stage.scratch, "config")
    os.makedirs(os.path.join(broken, "fontconfig"))
    with open(os.path.join(broken, "fontconfig", "fonts.conf"), "w") as f:
        f.write(BROKEN_FONTS_CONF)
    cases = [
        ((2,), {"FONTCONFIG_FILE": "/nonexistent"}),
        ((2,), {"XDG_CONFIG_HOME": broken}),
        ((0, 1, 2), {"FONTCONFIG_FILE": "/nonexistent"}),
    ]
    for closed, environment in cases:
        program = stage.start(program_class=closing(*closed), environment=environment)
        assert program.null_descriptors() >= set(closed), (closed, environment)
        assert program.close_and_exit_code() == 0, (closed, environment)


def test_display_lost_with_standard_error_closed_exits_1(stage):
    # The reason went to the display's dead connection on descriptor 2: SIGPIPE, 141.
    program = stage.start(program_class=closing(2))
    stage.kill_display()
    assert program.exit_code(timeout=SHORT_TIMEOUT) == 1
