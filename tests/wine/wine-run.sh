#!/usr/bin/env bash
# The cross build's emulator: runs a Windows program under Wine, in the session that the
# wine_session_N test fixture started (tests/wine/wine-session.sh).
#
#   wine-run.sh SESSION_ENV PROGRAM.exe [ARGS...]
exec bash "$(dirname "$0")/in-wine-session.sh" "${1:?usage: wine-run.sh SESSION_ENV PROGRAM.exe [ARGS...]}" \
  wine "${@:2}"
