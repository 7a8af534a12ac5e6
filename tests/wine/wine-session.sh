#!/usr/bin/env bash
# The X servers and Wine servers that the cross build's tests share: session N is one display,
# one prefix and one persistent server, its files named after N.
#
#   wine-session.sh start BUILD_DIR N   ends what a previous session N left, starts Xvfb and a
#                                       persistent wineserver on BUILD_DIR/wineprefix-N (made
#                                       on first use), waits until both answer, and writes
#                                       BUILD_DIR/wine-session-N.env for tests/wine/wine-run.sh;
#                                       HOME and the XDG folders are BUILD_DIR/wine-session-N/home
#   wine-session.sh stop BUILD_DIR N    ends them; nothing to end is no failure
#
# Every daemon's output goes to a log under BUILD_DIR/wine-session-N, never to this script's
# output: CTest waits for a test's output to close, and a daemon holding it would never let the
# test end.
set -euo pipefail
usage="usage: wine-session.sh start|stop BUILD_DIR N"
action=${1:?$usage}
build=$(realpath -m "${2:?$usage}")
session=${3:?$usage}
[[ $session =~ ^[1-9][0-9]*$ ]] || { echo "wine-session: $session is no session number" >&2; exit 1; }
state=$build/wine-session-$session
env_file=$build/wine-session-$session.env
prefix=$build/wineprefix-$session
readonly kStartSeconds=30 kBootSeconds=300

fail() {
  echo "wine-session: $*" >&2
  exit 1
}

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
# Wine names the Unix files of Windows names in the locale's character set: UTF-8 whatever the
# caller's locale, which may be none at all (a new machine's root shell), where a name outside
# ASCII would have no file.
export LC_ALL=C.UTF-8
# No .NET or HTML engine (their installers would ask for downloads at the first start), and no
# menu builder: a shortcut a Windows program makes would become a menu entry on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Ends the session's wineserver (and with it every Wine process of the prefix) and its Xvfb.
stop() {
  rm -f "$env_file"
  if [[ -d $prefix ]]; then
    wineserver -k >/dev/null 2>&1 || true
    timeout "$kStartSeconds" wineserver -w >/dev/null 2>&1 ||
      fail "the wineserver of $prefix did not end within ${kStartSeconds}s"
  fi
  if [[ -f $state/xvfb.pid ]]; then
    local pid
    pid=$(<"$state/xvfb.pid")
    # Only the Xvfb this session started: a reused process number may be anything else now.
    if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == Xvfb ]]; then
      kill "$pid"
      timeout "$kStartSeconds" tail --pid="$pid" -f /dev/null ||
        fail "Xvfb ($pid) did not end within ${kStartSeconds}s"
    fi
    rm -f "$state/xvfb.pid"
  fi
}

start() {
  for tool in wine wineserver wineboot Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is missing: the Windows tests cannot run (make deps)"
  done
  [[ $(dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null) == "install ok installed" ]] ||
    fail "wine32:i386 is missing: 32-bit Windows programs cannot run (make deps)"
  stop
  mkdir -p "$state"
  # Its own home, never the host's: Wine links the user's folders of a prefix into it.
  local home
  home=$(bash "$(dirname "$0")/wine-home.sh" "$state/home" "$prefix") ||
    fail "no home of its own in $state/home"
  eval "$home"

  # -displayfd: Xvfb writes its display number once it accepts connections.
  local display_file=$state/display
  rm -f "$display_file"
  setsid Xvfb -displayfd 3 -r -screen 0 1024x768x24 -dpi 96 -nolisten tcp \
    3>"$display_file" </dev/null >"$state/xvfb.log" 2>&1 &
  local pid=$!
  echo "$pid" >"$state/xvfb.pid"
  local deadline=$((SECONDS + kStartSeconds))
  until [[ -s $display_file ]]; do
    kill -0 "$pid" 2>/dev/null || fail "Xvfb ended before giving a display (see $state/xvfb.log)"
    ((SECONDS < deadline)) || fail "Xvfb gave no display within ${kStartSeconds}s"
    sleep 0.05
  done
  export DISPLAY=:$(head -n 1 "$display_file")

  if [[ ! -f $prefix/system.reg ]]; then
    echo "wine-session: creating the Wine prefix $prefix"
    timeout "$kBootSeconds" wineboot -i </dev/null >"$state/wineboot.log" 2>&1 ||
      fail "wineboot did not make the prefix within ${kBootSeconds}s (see $state/wineboot.log)"
    # wineboot's server lingers for a few seconds only: end it, for a persistent one.
    wineserver -k >/dev/null 2>&1 || true
    timeout "$kStartSeconds" wineserver -w >/dev/null 2>&1 ||
      fail "wineboot's wineserver did not end within ${kStartSeconds}s"
  fi
  # One server for every program of the session: starting Wine is the slow part, and two
  # programs starting a server at the same moment can leave one of them waiting forever.
  wineserver -p </dev/null >"$state/wineserver.log" 2>&1 ||
    fail "the wineserver did not start (see $state/wineserver.log)"
  # The first program of a prefix also starts its services; one that ends is the state waited on.
  timeout "$kBootSeconds" wine cmd /c exit </dev/null >"$state/first-program.log" 2>&1 ||
    fail "no Wine program ran to its end within ${kBootSeconds}s (see $state/first-program.log)"

  # Plain double-quoted values, for shells and for readers of KEY="value" lines alike.
  [[ $WINEPREFIX != *[\"\\\$\`]* ]] || fail "the prefix path $WINEPREFIX holds a character a shell quotes"
  {
    echo "export DISPLAY=\"$DISPLAY\""
    echo "export WINEPREFIX=\"$WINEPREFIX\""
    echo "export WINEARCH=\"$WINEARCH\""
    echo "export WINEDEBUG=\"$WINEDEBUG\""
    echo "export WINEDLLOVERRIDES=\"$WINEDLLOVERRIDES\""
    echo "export LC_ALL=\"$LC_ALL\""
    echo "$home"
  } >"$env_file.new"
  mv "$env_file.new" "$env_file"
  echo "wine-session: display $DISPLAY, prefix $WINEPREFIX"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) fail "unknown action $action (start or stop)" ;;
esac
