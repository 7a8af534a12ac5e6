#!/usr/bin/env bash
# A home of its own for a Wine session: in a new prefix, Wine links the user's Desktop,
# Documents, Pictures and the like to folders of $HOME (to $HOME itself where there are none),
# so a Windows program under test would write and delete in the host's home. Prints the
# `export` lines that put HOME and the XDG folders in FOLDER, and makes each link of PREFIX's
# user folders that leads out of the prefix and out of FOLDER (a prefix made under another home)
# an empty folder, before any Windows program of the session starts.
#
#   eval "$(wine-home.sh FOLDER PREFIX)"
set -euo pipefail
usage="usage: wine-home.sh FOLDER PREFIX"
home=$(realpath -m "${1:?$usage}")
prefix=$(realpath -m "${2:?$usage}")
[[ $home != *[\"\\\$\`]* ]] || { echo "wine-home: $home holds a character a shell quotes" >&2; exit 1; }
mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/.run"
chmod 700 "$home/.run"
if [[ -d $prefix/drive_c/users ]]; then
  for link in "$prefix"/drive_c/users/*/*; do
    [[ -L $link ]] || continue
    target=$(realpath -m "$link")
    [[ $target == "$prefix"/* || $target == "$home" || $target == "$home"/* ]] && continue
    rm "$link"
    mkdir "$link"
  done
fi
echo "export HOME=\"$home\""
echo "export XDG_CONFIG_HOME=\"$home/.config\""
echo "export XDG_DATA_HOME=\"$home/.local/share\""
echo "export XDG_STATE_HOME=\"$home/.local/state\""
echo "export XDG_CACHE_HOME=\"$home/.cache\""
echo "export XDG_RUNTIME_DIR=\"$home/.run\""
