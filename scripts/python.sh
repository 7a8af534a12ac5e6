# shellcheck shell=bash
# Sourced by the scripts that run Python. The interpreter is QUENLA_PYTHON from the environment,
# or else the one the build tree was configured with (its QUENLA_PYTHON cache entry: Debian's
# unless told otherwise, as the first python3 on PATH may lack the harness's packages).
# Usage: python=$(quenla_python BUILD)
quenla_python() {
  local python=${QUENLA_PYTHON:-}
  if [[ -z $python && -f $1/CMakeCache.txt ]]; then
    python=$(sed -n 's/^QUENLA_PYTHON:[A-Z]*=//p' "$1/CMakeCache.txt")
  fi
  if [[ -z $python ]]; then
    echo "$(basename "$0"): no QUENLA_PYTHON in the environment or in $1/CMakeCache.txt" >&2
    return 1
  fi
  echo "$python"
}
