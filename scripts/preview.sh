#!/usr/bin/env bash
# Makes the README's pictures again: docs/window.png, the real program's window as it first shows
# under a window manager (openbox, on a virtual display); docs/preview.webp, an animated preview of
# a whole run at the pace it plays on screen, and docs/window-after-run.png, both from the
# off-screen renderer; docs/web.png, the page in headless Chromium after a run (from the web
# build's page folder, the second argument).
# Usage: preview.sh [BUILD] [WEB_SITE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build}")
web_build=$(realpath -m "${2:-build-web/site}")
# A run's length on screen (4.5 to 4.8 s on Xvfb here: 9,502 frames on the real window with
# their pacing count), and one frame in this many kept: about 20 pictures a second.
run_seconds=${RUN_SECONDS:-4.7}
every=${FRAME_EVERY:-95}
renderer=$build/tests/quenla_render_frames
for built in "$build/quenla" "$renderer"; do
  [[ -x $built ]] || { echo "preview: $built is not built" >&2; exit 1; }
done
[[ -f $web_build/quenla.wasm ]] || { echo "preview: $web_build is not built (make web)" >&2; exit 1; }
source "$root/scripts/python.sh"
python=$(quenla_python "$build")
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
(cd "$root/assets" && "$renderer" "$frames" "$every")
mkdir -p "$root/docs"
"$python" "$root/scripts/window_shot.py" "$build/quenla" "$root/assets" "$root/docs/window.png"
"$python" "$root/scripts/make_preview.py" "$frames" "$run_seconds" \
  "$root/docs/preview.webp" "$root/docs/window-after-run.png"
"$python" "$root/scripts/web_shot.py" "$web_build" "$root/docs/web.png"
