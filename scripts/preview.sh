#!/usr/bin/env bash
# Makes the README's pictures again from the off-screen renderer: docs/preview.webp, an animated
# preview of a whole run at the pace it plays on screen, and docs/window-after-run.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build}")
# A run's length on screen (4.5 to 4.8 s on Xvfb here: 9,502 frames on the real window with
# their pacing count), and one frame in this many kept: about 20 pictures a second.
run_seconds=${RUN_SECONDS:-4.7}
every=${FRAME_EVERY:-95}
renderer=$build/tests/quenla_render_frames
[[ -x $renderer ]] || { echo "preview: $renderer is not built" >&2; exit 1; }
source "$root/scripts/python.sh"
python=$(quenla_python "$build")
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
(cd "$root/assets" && "$renderer" "$frames" "$every")
mkdir -p "$root/docs"
"$python" "$root/scripts/make_preview.py" "$frames" "$run_seconds" \
  "$root/docs/preview.webp" "$root/docs/window-after-run.png"
