# What the zip and the installer of the Windows program ship, and how they are staged; sourced by
# scripts/windows-dist.sh and scripts/windows-installer.sh. The files' times are
# SOURCE_DATE_EPOCH (the last commit's by default), so that the same files give the same bytes.

# windows_list_files BUILD WHO: sets windows_files to what ships, the pictures as the configured
# tree BUILD names them, or fails naming WHO.
windows_list_files() {
  local names=$1/application_names.sh
  [[ -f $names ]] || { echo "$2: $names is missing (make windows)" >&2; return 1; }
  source "$names"
  windows_files=(quenla.exe "${quenla_pictures[@]}" LICENSE.txt README.txt)
}

# windows_version BUILD: the version of the configured tree BUILD, or a failure naming WHO.
windows_version() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
  [[ -n $version ]] || { echo "$2: no configured build in $1 (make windows)" >&2; return 1; }
  echo "$version"
}

# windows_stage BUILD FOLDER WHO: copies the files from BUILD into FOLDER and gives them and
# FOLDER the time SOURCE_DATE_EPOCH; windows_files names them after.
windows_stage() {
  local build=$1 folder=$2 who=$3 file epoch
  windows_list_files "$build" "$who" || return 1
  for file in "${windows_files[@]}"; do
    [[ -f $build/$file ]] || { echo "$who: $build/$file is missing (make windows)" >&2; return 1; }
  done
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "${BASH_SOURCE[0]}")" log -1 --format=%ct 2>/dev/null || echo 0)}
  mkdir -p "$folder"
  for file in "${windows_files[@]}"; do
    cp "$build/$file" "$folder/"
  done
  touch -d "@$epoch" "$folder" "${windows_files[@]/#/$folder/}"
}
