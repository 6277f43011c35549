#!/usr/bin/env bash
# What it buys: a second clone in another folder takes the sanitizer tree's
# compiles from ccache instead of compiling them again (of a second clone's
# 311 compiles, 307 came from the cache; the sanitizer tree's build took 41 s
# where an empty cache takes 2 min 17 s, 14 December 2026). CMake hands Clang
# a precompiled header as
#   -Xclang -include-pch -Xclang <header>.pch -Xclang -include -Xclang <header>
# with absolute paths, which ccache hashes as they stand, so no compile in one
# clone would ever hit another clone's. Clang's driver takes the same header
# as "-include <header>", finding <header>.pch beside it; that form ccache
# reads as a precompiled header (hashing <header>.pch.sum) and takes relative
# to the project.
#
# How it fails: loudly. A compile that names a precompiled header in any
# other form (CMake changed its spelling) stops with this script's message
# instead of passing unchanged and missing the cache in every other clone;
# scripts/cache-check.sh measures the hits themselves.
#
# Runs one Clang compile: the command follows, ccache first.
set -euo pipefail
args=()
while [ $# -gt 0 ]; do
  if [ $# -ge 8 ] && [ "$1" = -Xclang ] && [ "$2" = -include-pch ] &&
     [ "$3" = -Xclang ] && [ "$5" = -Xclang ] && [ "$6" = -include ] &&
     [ "$7" = -Xclang ] && [ "$4" = "$8.pch" ]; then
    args+=(-Winvalid-pch -include "$8")
    shift 8
  else
    case $1 in
      -include-pch | *.pch | *.gch)
        echo "ccache_clang_pch.sh: a precompiled header in a form this script does not know" \
             "(at \"$1\"); it would miss ccache in every other clone. Teach the script the form." \
             "The command: $*" >&2
        exit 1 ;;
    esac
    args+=("$1")
    shift
  fi
done
exec "${args[@]}"
