# shellcheck shell=bash disable=SC2034,SC2154  # sets what the sourcing test uses; it sets test_name
# The start the tests of an installed tree share (tests/install, tests/package), sourced once
# `test_name` is set: strict mode, the exit code CTest is told is a skip, the application's id
# and the Python interpreter as CTest gives them (QUENLA_APPLICATION_ID, QUENLA_PYTHON), a
# scratch folder `work` removed on exit, and the helpers below.
set -euo pipefail
skipped=77
app_id=${QUENLA_APPLICATION_ID:?QUENLA_APPLICATION_ID names the application id}
python=${QUENLA_PYTHON:?QUENLA_PYTHON names the Python interpreter the tests run on}
installed_run_script=$(cd "$(dirname "${BASH_SOURCE[0]}")/../install" && pwd)/installed_run.py

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$test_name: $*" >&2
  exit 1
}

# require_tools WHAT_GOES_UNCHECKED TOOL...: a skip, saying so, unless every TOOL is installed.
require_tools() {
  local unchecked=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: $unchecked"; exit $skipped; }
  done
}

# installed_run PICTURES_DIR WM_CLASS CWD COMMAND: a whole run of the installed command on a
# virtual display of its own (tests/install/installed_run.py).
installed_run() {
  require_tools "no whole run" Xvfb xdotool xprop
  "$python" "$installed_run_script" "$@"
}
