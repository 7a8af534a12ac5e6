#!/usr/bin/env bash
# A whole run of the page in headless Chromium against the Linux program's whole run, in turns in
# one sitting, medians and ranges; the page's yields, ready time and gzipped size beside
# (bench/web_bench.py says how each is measured, and the goals).
# Usage: web-bench.sh [WEB_SITE] [NATIVE_BUILD] [ROUNDS] (WEB_SITE: the page's folder of the web
# tree)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web_build=$(realpath -m "${1:-build-web/site}")
native_build=$(realpath -m "${2:-build}")
rounds=${3:-${ROUNDS:-7}}
source "$root/scripts/python.sh"
python=$(quenla_python "$native_build")
exec "$python" "$root/bench/web_bench.py" "$web_build" "$native_build" "$rounds"
