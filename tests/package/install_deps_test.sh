#!/usr/bin/env bash
# scripts/install-deps.sh on a machine that knows three architectures, with dpkg and apt-get
# stood in for: a package installed for the machine's architecture (or for none) is not asked
# for again, whatever other architectures hold; one installed for another architecture only is;
# NAME:ARCH is looked up for ARCH alone; a bare name another installed package provides is not
# asked for; and apt-get waits for a lock another apt holds.
#
# Usage: install_deps_test.sh SOURCE_DIR
set -euo pipefail
deps="$1/scripts/install-deps.sh"
fail() {
  echo "install-deps: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# dpkg-query answers from $work/installed: lines "NAME ARCH", one per installed instance.
# Asked for no name, it lists what $work/provided holds: lines "ii |NAME, NAME".
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
name=$(eval echo "\${$#}")
case $name in -f*) cat "$STUB_PROVIDED"; exit 0 ;; esac
found=$(awk -v n="$name" '$1 == n { print $2 " install ok installed" }' "$STUB_INSTALLED")
[ -n "$found" ] || { echo "dpkg-query: no packages found matching $name" >&2; exit 1; }
echo "$found"
STUB
cat >"$work/bin/dpkg" <<'STUB'
#!/bin/sh
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) printf 'i386\narm64\n' ;;
  *) echo "dpkg $*" >>"$STUB_CALLS" ;;
esac
STUB
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"$STUB_CALLS"\n' "$tool" >"$work/bin/$tool"
done
chmod +x "$work/bin"/*
export STUB_INSTALLED="$work/installed" STUB_CALLS="$work/calls" STUB_PROVIDED="$work/provided"
: >"$work/provided"

# Every listed package, installed for the architecture it names, the machine's one for a bare
# name, and for arm64 as well: Architecture: all packages answer "all".
everything=$(bash "$deps" --print)
while read -r pkg; do
  case $pkg in
    *:*) echo "${pkg%%:*} ${pkg#*:}" ;;
    fonts-*|python3-*) echo "$pkg all" ;;
    *) printf '%s amd64\n%s arm64\n' "$pkg" "$pkg" ;;
  esac
done <<<"$everything" >"$work/all"
cp "$work/all" "$work/installed"
: >"$work/calls"
PATH="$work/bin:$PATH" bash "$deps" >/dev/null || fail "failed with everything installed"
[[ ! -s $work/calls ]] || fail "everything installed, yet it called: $(cat "$work/calls")"

# Then a bare name installed for arm64 only, and an arm64 package installed for amd64 only.
bare=libfltk1.3-dev
foreign=libx11-dev:arm64
grep -qxF "$bare" <<<"$everything" && grep -qxF "$foreign" <<<"$everything" ||
  fail "the lists no longer name $bare and $foreign"
grep -vxE "($bare amd64|${foreign%%:*} arm64)" "$work/installed" >"$work/partly"
mv "$work/partly" "$work/installed"
: >"$work/calls"
PATH="$work/bin:$PATH" bash "$deps" >/dev/null || fail "failed with two packages missing"
install=$(grep ' install ' "$work/calls" || true)
[[ $install == *" $bare "* || $install == *" $bare" ]] || fail "did not install $bare: $install"
[[ $install == *" $foreign"* ]] || fail "did not install $foreign: $install"
[[ $(wc -w <<<"${install#*--no-install-recommends}") -eq 2 ]] ||
  fail "installed more than the two missing packages: $install"
grep -v '^sudo ' "$work/calls" | grep '^apt-get ' | grep -qv 'DPkg::Lock::Timeout=' &&
  fail "an apt-get call does not wait for the lock: $(cat "$work/calls")"
grep -q '^dpkg --add-architecture' "$work/calls" &&
  fail "added an architecture dpkg knows already: $(cat "$work/calls")"

# A package another installed one provides (npm, by Node.js's own build) is not asked for.
provided=npm
grep -qxF "$provided" <<<"$everything" || fail "the lists no longer name $provided"
grep -vxE "$provided (amd64|arm64)" "$work/all" >"$work/installed"
echo "ii |nodejs-dev, $provided (= 1.0)" >"$work/provided"
: >"$work/calls"
PATH="$work/bin:$PATH" bash "$deps" >/dev/null || fail "failed with $provided provided"
[[ ! -s $work/calls ]] || fail "$provided is provided, yet it called: $(cat "$work/calls")"
echo "install-deps: nothing asked for when all is installed or provided; exactly the two missing ones otherwise"
