#!/usr/bin/env bash
# Whole runs on an off-screen window, for the sanitized build: to their end with test pictures
# that enlarge and shrink, then with the bundled ones, and one stopped by a missing picture,
# which must end with the stop box's text and exit code 3. Any sanitizer report fails.
#
#   whole_runs.sh RENDERER PICTURE_WRITER ASSETS_DIR
set -euo pipefail
renderer=${1:?usage: whole_runs.sh RENDERER PICTURE_WRITER ASSETS_DIR}
writer=${2:?usage: whole_runs.sh RENDERER PICTURE_WRITER ASSETS_DIR}
assets=${3:?usage: whole_runs.sh RENDERER PICTURE_WRITER ASSETS_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "whole run, both pictures present"
"$writer" "$work"
(cd "$work" && "$renderer" full.ppm)

echo "whole run, the bundled pictures"
mkdir "$work/bundled"
cp "$assets/quenla1f.bmp" "$assets/quenla2f.bmp" "$work/bundled/"
(cd "$work/bundled" && "$renderer" bundled.ppm)

echo "whole run, second picture missing"
rm "$work/quenla2f.bmp"
set +e
message=$(cd "$work" && "$renderer" stopped.ppm)
status=$?
set -e
expected="Impossible d'ouvrir le fichier quenla2f.bmp."
if [[ $status -ne 3 || $message != "$expected" ]]; then
  echo "expected exit 3 and \"$expected\", got exit $status and \"$message\""
  exit 1
fi
echo "whole runs: no report"
