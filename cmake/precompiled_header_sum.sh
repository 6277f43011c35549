#!/usr/bin/env bash
# Runs one compile of a precompiled-header target (the command follows), and
# after one that wrote a precompiled header writes <header>.sum beside it: a
# checksum of every file the header was made from, read from the compiler's
# dependency list. ccache (pch_external_checksum) hashes that small file for
# each compile using the header, instead of the header itself: some 200 MB,
# and different in every clone, since it records the folder it was made in,
# while the files it was made from are the same.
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
# The dependency list: "target: file file \" lines; its first word is the target.
sed -e 's/\\$//' "$depfile" | tr -s ' \t' '\n\n' | sed -e '1,/:$/d' -e '/^$/d' |
  while IFS= read -r file; do
    sha256sum <"$file"
  done | sha256sum >"$output.sum.new"
mv "$output.sum.new" "$output.sum"
