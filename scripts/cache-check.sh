#!/usr/bin/env bash
# Whether a second clone, in another folder, takes its compiles from ccache:
# the check that the cross-clone pieces of the build still work (the header
# checksums of cmake/precompiled_header_sum.sh, the Clang launcher
# cmake/ccache_clang_pch.sh, the one-file compiles that name their sources
# from the project root, Qt Test's definitions without the folder paths, the
# debug prefix map). Each of them fails by missing the cache in every other
# clone, which no build or test notices; this check does.
#
#   scripts/cache-check.sh [--threshold PERCENT] [--keep]
#
# Clones the repository's HEAD twice into a temporary folder (a/ and
# b-second/, different paths of different lengths), configures each tree as
# make does (the main tree with the default compiler, the sanitizer tree with
# clang++, one file per layer), without the corpus, and builds a/ and then
# b-second/ with the same ccache as every other build. Fails when fewer than
# PERCENT (default 90) of either tree's compiles in b-second/ came from the
# cache. The counts come from a ccache stats log of those builds alone, so
# other builds on the machine do not blur them. Takes the time of two cached
# builds of both trees (some 5 minutes on the 2-core development machine;
# more on a first run, when a/ fills the cache); not part of make test.
set -euo pipefail

threshold=90
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --threshold) threshold=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: scripts/cache-check.sh [--threshold PERCENT] [--keep]" >&2; exit 2 ;;
  esac
done

command -v ccache >/dev/null || { echo "cache-check: ccache is not installed (scripts/install-deps.sh)" >&2; exit 1; }
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
work=$(mktemp -d "${TMPDIR:-/tmp}/vennali-cache-check.XXXXXX")
if [ $keep = 0 ]; then
  trap 'rm -rf "$work"' EXIT
fi
generator=()
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
jobs=$(nproc)

# build CLONE TREE [cmake options...]: configures and builds one tree of a
# clone, its ccache counters in $work/TREE-CLONE.stats.
build() {
  local clone=$1 tree=$2
  shift 2
  cmake -S "$work/$clone" -B "$work/$clone/$tree" "${generator[@]}" "$@" >"$work/$tree-$clone.configure.log" 2>&1 ||
    { cat "$work/$tree-$clone.configure.log" >&2; echo "cache-check: configuring $clone/$tree failed" >&2; exit 1; }
  CCACHE_STATSLOG="$work/$tree-$clone.stats" cmake --build "$work/$clone/$tree" -j "$jobs" \
    >"$work/$tree-$clone.build.log" 2>&1 ||
    { tail -40 "$work/$tree-$clone.build.log" >&2; echo "cache-check: building $clone/$tree failed" >&2; exit 1; }
}

# The share of compiles a stats log counts as cache hits: "hits compiles".
# Each compile is a "# source" line and its counters; calls that compile
# nothing (links, preprocessing alone) are left out.
hits() {
  awk '
    function close_record() {
      if (open && !other) { compiles++; if (hit) hits++ }
      open = 1; hit = 0; other = 0
    }
    /^#/ { close_record(); next }
    /_cache_hit$/ { hit = 1 }
    /^called_for_(link|preprocessing)$|^no_input_file$/ { other = 1 }
    END { if (open) close_record(); print hits + 0, compiles + 0 }
  ' "$1"
}

main_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
sanitize_options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DVENNALI_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
  -DVENNALI_LAYERS_AS_ONE_FILE=ON -DVENNALI_BUILD_BENCH=OFF -DVENNALI_BUILD_FUZZERS=OFF
  -DVENNALI_BUILD_PROGRAM_SESSION_TESTS=OFF)

status=0
for clone in a b-second; do
  git clone --quiet --no-hardlinks "$repo" "$work/$clone"
done
for clone in a b-second; do
  started=$SECONDS
  build "$clone" build "${main_options[@]}"
  build "$clone" build-sanitize "${sanitize_options[@]}"
  echo "cache-check: $clone built in $((SECONDS - started)) s"
done
for tree in build build-sanitize; do
  read -r hit compiles < <(hits "$work/$tree-b-second.stats")
  if [ "$compiles" -eq 0 ]; then
    echo "cache-check: $tree: no compiles went through ccache" >&2
    status=1
    continue
  fi
  percent=$((100 * hit / compiles))
  echo "cache-check: $tree of the second clone: $hit of $compiles compiles from the cache ($percent%)"
  if [ "$percent" -lt "$threshold" ]; then
    echo "cache-check: $tree: below $threshold%; the misses:" >&2
    awk '/^#/ { source = $2 } /^cache_miss$|could_not_use/ { print "  " source ": " $0 }' \
      "$work/$tree-b-second.stats" >&2
    status=1
  fi
done
exit $status
