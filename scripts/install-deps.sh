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
# A bare name means the machine's own architecture (or none: Architecture: all), NAME:ARCH that
# one. dpkg answers a bare name once for each architecture it knows the package in: the instance
# meant is picked out of those lines.
native=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} arch=$native
  [[ $1 != *:* ]] || arch=${1#*:}
  dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null |
    grep -qxE "($arch|all) install ok installed"
}
# A bare name that an installed package provides counts as installed too: Node.js's own build
# provides npm and conflicts with Debian's, so asking for Debian's would remove the provider.
provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null | sed -n 's/^ii *|//p' |
  tr ',' '\n' | sed -e 's/(.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' || true)
missing=()
for pkg in "${wanted[@]}"; do
  [[ $pkg != *:* ]] && grep -qxF "$pkg" <<<"$provided" && continue
  installed "$pkg" || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
# A package of another architecture (wine32:i386) needs that architecture known to dpkg first.
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
  [[ $arch == "$native" ]] && continue
  dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
done
# Another apt or dpkg holding the lock (an unattended upgrade, a second make) is waited for, up
# to a bound, rather than failed on.
lock_wait=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock_wait[@]}" update -qq
$sudo apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
