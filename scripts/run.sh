#!/usr/bin/env bash
# Starts the built program with the bundled pictures' folder as its current folder. With no
# display, plays one whole run on a virtual display instead and saves a screenshot of the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
program=$build/quenla
pictures=$root/assets

if [[ ! -x $program ]]; then
  echo "run.sh: $program is not built" >&2
  exit 1
fi
# The pictures' names as the tree defines them.
names=$build/application_names.sh
if [[ ! -f $names ]]; then
  echo "run.sh: $names is missing (configure the tree)" >&2
  exit 1
fi
source "$names"
for name in "${quenla_pictures[@]}"; do
  if [[ ! -f $pictures/$name ]]; then
    echo "run.sh: the bundled picture $pictures/$name is missing" >&2
    exit 1
  fi
done

if [[ -n ${DISPLAY:-} ]]; then
  cd "$pictures"
  exec "$program"
fi
source "$root/scripts/python.sh"
python=$(quenla_python "$build")
exec "$python" "$root/tests/e2e/play_once.py" "$program" "$build/tests/e2e/x11_probe" \
  "$pictures" "$build/run.png"
