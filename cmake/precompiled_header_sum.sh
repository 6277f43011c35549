#!/usr/bin/env bash
# What it buys: ccache can cache the compiles that use a precompiled header
# at all, and a second clone hits them. ccache (pch_external_checksum) hashes
# <header>.sum, written here, for each compile that uses the header, instead
# of the header itself: 160 to 220 MB, and different in every clone, since it
# records the folder it was made in, while the files it was made from are
# the same.
#
# How it fails: loudly. A dependency list it cannot read, or a file in it that
# cannot be read, fails the header's compile with the reason; a .sum that is
# missing makes ccache refuse the compiles that use the header (counted as
# "could not use precompiled header" in ccache -s, and seen by
# scripts/cache-check.sh).
#
# Runs one compile of a precompiled-header target (the command follows), and
# after one that wrote a precompiled header writes <header>.sum beside it: a
# checksum of every file the header was made from, read from the compiler's
# dependency list (-MF).
set -euo pipefail
"$@"
output=
depfile=
while [ $# -gt 0 ]; do
  case $1 in
    -o) output=$2; shift ;;
    -MF) depfile=$2; shift ;;
  esac
  shift
done
case $output in
  *.gch | *.pch) ;;
  *) exit 0 ;;
esac
if [ -z "$depfile" ]; then
  echo "precompiled_header_sum.sh: no dependency list (-MF) for $output" >&2
  exit 1
fi
# The dependency list is make's syntax: "target: file file \", continued
# lines ending in a backslash, a space within a name written "\ " and a
# dollar "$$". read without -r takes the backslashes as make does.
words=()
read -d '' -a words <"$depfile" || true
files=()
seen_target=0
for word in "${words[@]}"; do
  if [ $seen_target = 0 ]; then
    case $word in *:) seen_target=1 ;; esac
    continue
  fi
  files+=("${word//\$\$/\$}")
done
if [ ${#files[@]} -eq 0 ]; then
  echo "precompiled_header_sum.sh: no files in $depfile" >&2
  exit 1
fi
# One sha256sum for all the files (some 560 for the widgets' header; one a
# file took 2.8 s, on the path of every build since all compiles wait for
# the header), each line written as if the file had been read from standard
# input: "<sum>  -" (a name with a backslash or a line break has its line
# begin with a backslash). A file it cannot read fails it, and so this.
sha256sum -- "${files[@]}" | sed -e 's/^\\//' -e 's/ .*/  -/' | sha256sum >"$output.sum.new"
mv "$output.sum.new" "$output.sum"
