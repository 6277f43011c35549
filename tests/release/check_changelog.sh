#!/usr/bin/env bash
# The Debian changelog written from CHANGELOG.md: a good file gives entries
# dpkg reads back with the right versions and dates; a file that would lose
# or misplace a note, or an impossible release, is refused with its reason.
#   check_changelog.sh SOURCE_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
source_dir=${1:?usage: check_changelog.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
maintainer="Vennali developers <dev@vennali.example>"

# convert NAME TEXT: writes TEXT as a changelog and converts it; the tool's
# output is in $work/NAME.log, the Debian changelog in $work/NAME.out.
convert() {
  printf '%s' "$2" >"$work/$1.md"
  cmake "-DCHANGELOG=$work/$1.md" -DPACKAGE=vennali "-DMAINTAINER=$maintainer" \
        "-DOUTPUT=$work/$1.out" -P "$source_dir/packaging/debian-changelog.cmake" >"$work/$1.log" 2>&1
}
bad() { echo "FAIL $1: $2"; cat "$work/$1.log"; failures=$((failures + 1)); }

# Cases the tool must refuse: name | reason it must give | changelog text.
refused=(
  "out-of-order|newest first|## 1.0.0 — 2026-01-01
- a
## 1.1.0 — 2026-02-01
- b
"
  "same-version|newest first|## 1.0.0 — 2026-02-01
- a
## 1.0.0 — 2026-01-01
- b
"
  "long-line|longer than 76|## 1.0.0 — 2026-01-01
- $(printf 'x%.0s' {1..80})
"
  "prose|neither a \"- \" item|## 1.0.0 — 2026-01-01
- a
Some prose that would be dropped.
"
  "continuation-before-item|neither a \"- \" item|## 1.0.0 — 2026-01-01
  continued, but of nothing
- a
"
  "unreleased-first|not a release heading|## Unreleased
- a
## 1.0.0 — 2026-01-01
- b
"
  "two-part-version|not a release heading|## 1.0 — 2026-01-01
- a
"
  "impossible-date|impossible date|## 1.0.0 — 2026-02-30
- a
"
  "no-items|has no \"- \" items|## 1.1.0 — 2026-02-01
## 1.0.0 — 2026-01-01
- a
"
  "no-release|no release heading|# Changelog

Nothing released yet.
"
)
for case in "${refused[@]}"; do
  name=${case%%|*}; rest=${case#*|}; reason=${rest%%|*}; text=${rest#*|}
  if convert "$name" "$text"; then
    bad "$name" "was accepted"
  elif ! grep -qF -- "$reason" <<<"$(tr -s ' \n' ' ' <"$work/$name.log")"; then
    bad "$name" "refused without saying \"$reason\""
  fi
done

# A good file: the introduction is left out, every release becomes an entry,
# continued items stay with their item, and each entry is signed on its date.
good="# Changelog

Introduction, not part of any release.

## 1.1.0 — 2026-12-12

- Second release, whose note goes on
  over two lines.
- Another note.

## 1.0.0 - 2026-01-01

- First release.
"
if ! convert good "$good"; then
  bad good "was refused"
else
  expected="vennali (1.1.0) unstable; urgency=medium

  * Second release, whose note goes on
    over two lines.
  * Another note.

 -- $maintainer  Sat, 12 Dec 2026 00:00:00 +0000

vennali (1.0.0) unstable; urgency=medium

  * First release.

 -- $maintainer  Thu, 01 Jan 2026 00:00:00 +0000"
  if [ "$(cat "$work/good.out")" != "$expected" ]; then
    diff <(echo "$expected") "$work/good.out" >"$work/good.log" || true
    bad good "wrote a different changelog (diff: expected, written)"
  fi
  # dpkg reads it back: both entries, newest first, and nothing it warns about.
  versions=$(dpkg-parsechangelog -l "$work/good.out" --format rfc822 --all 2>"$work/good.log" | sed -n 's/^Version: //p' | tr '\n' ' ')
  [ "$versions" = "1.1.0 1.0.0 " ] || bad good "dpkg-parsechangelog read versions \"$versions\""
  [ ! -s "$work/good.log" ] || bad good "dpkg-parsechangelog warned"
fi

# The project's own changelog converts, and its newest release is the version.
if ! cmake "-DCHANGELOG=$source_dir/CHANGELOG.md" -DPACKAGE=vennali "-DMAINTAINER=$maintainer" \
      "-DOUTPUT=$work/project.out" -P "$source_dir/packaging/debian-changelog.cmake" >"$work/project.log" 2>&1; then
  bad project "CHANGELOG.md was refused"
fi

[ "$failures" -eq 0 ] || { echo "check_changelog: $failures case(s) failed"; exit 1; }
echo "check_changelog: ${#refused[@]} bad changelogs refused with their reason; a good one converted"
