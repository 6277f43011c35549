#!/usr/bin/env bash
# Runs one Clang compile (the command follows, ccache first). CMake hands
# Clang a precompiled header as
#   -Xclang -include-pch -Xclang <header>.pch -Xclang -include -Xclang <header>
# with absolute paths, which ccache hashes as they stand, so no compile in one
# clone would ever hit another clone's. Clang's driver takes the same header
# as "-include <header>", finding <header>.pch beside it; that form ccache
# reads as a precompiled header (hashing <header>.pch.sum) and takes relative
# to the project. Any other form passes unchanged: it builds alike, and only
# misses the cache between clones.
set -euo pipefail
args=()
while [ $# -gt 0 ]; do
  if [ $# -ge 8 ] && [ "$1" = -Xclang ] && [ "$2" = -include-pch ] &&
     [ "$3" = -Xclang ] && [ "$5" = -Xclang ] && [ "$6" = -include ] &&
     [ "$7" = -Xclang ] && [ "$4" = "$8.pch" ]; then
    args+=(-Winvalid-pch -include "$8")
    shift 8
  else
    args+=("$1")
    shift
  fi
done
exec "${args[@]}"
