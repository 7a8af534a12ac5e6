#!/usr/bin/env bash
# Packs a built tree's Linux install as a Debian package: BUILD/quenla_<version>_<arch>.deb.
set -euo pipefail
build=$(realpath -m "${1:-build}")
(cd "$build" && cpack -G DEB)
ls "$build"/quenla_*.deb
