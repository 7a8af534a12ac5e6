#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when some are missing.
# Each file in scripts/packages/ lists packages, one a line; '#' starts a comment.
#
#   install-deps.sh [--print] [LIST...]   only the named lists (e.g. `core linux` for the Linux
#                                         program), all of them when none is named; --print
#                                         lists the packages instead of installing them
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
print=0
if [[ ${1:-} == --print ]]; then
  print=1
  shift
fi
lists=()
for name in "$@"; do
  [[ -f $here/packages/$name.txt ]] || { echo "install-deps: no package list $name" >&2; exit 1; }
  lists+=("$here/packages/$name.txt")
done
[[ ${#lists[@]} -gt 0 ]] || lists=("$here"/packages/*.txt)
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' -e '/^$/d' "${lists[@]}" | sort -u)
if [[ $print == 1 ]]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
# A package of another architecture (wine32:i386) needs that architecture known to dpkg first.
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
  [[ $arch == "$(dpkg --print-architecture)" ]] && continue
  dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
done
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
