#!/usr/bin/env bash
# Runs a command in the session that a wine_session_N test fixture started
# (tests/wine/wine-session.sh): its display, its Wine prefix and server.
#
#   in-wine-session.sh SESSION_ENV COMMAND [ARGS...]
set -euo pipefail
session=${1:?usage: in-wine-session.sh SESSION_ENV COMMAND [ARGS...]}
shift
if [[ ! -f $session ]]; then
  echo "no Wine session ($session is missing): run the test with its wine_session_N fixture," \
    "or start one with tests/wine/wine-session.sh start BUILD_DIR 1" >&2
  exit 1
fi
# shellcheck source=/dev/null
source "$session"
exec "$@"
