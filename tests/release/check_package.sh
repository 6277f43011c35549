#!/usr/bin/env bash
# Builds the Debian package from a finished build, into a temporary folder,
# and checks it as a distribution would: its control fields, the files every
# package must carry, a stripped program and modules with their symbols kept apart, and
# Debian's own checker, lintian, which must report no error and no warning
# but the one overridden on purpose (the GBK instructions file).
#   check_package.sh BUILD_DIR VERSION
# Ends with 77 (skipped) where lintian is not installed.
set -euo pipefail
# Package names and file names in lintian's and tar's output are UTF-8.
export LC_ALL=C.UTF-8
build=${1:?usage: check_package.sh BUILD_DIR VERSION}
version=${2:?usage: check_package.sh BUILD_DIR VERSION}

if ! command -v lintian >/dev/null 2>&1; then
  echo "check_package: SKIPPED: lintian is not installed (make deps, or apt-get install lintian)"
  exit 77
fi

fail() { echo "check_package: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
deb="$work/out/vennali_${version}_amd64.deb"
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/out")"

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vennali ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version) is not the program's $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
# The library cache read once. Here and below no `producer | grep -q`: under
# pipefail it fails whenever grep stops reading before the producer has
# written its last line (SIGPIPE), which depends on where the line stands.
library_cache=$(ldconfig -p)
# The packages of the libraries the build linked, as this release names them
# (Debian 12 has SQLCipher in libsqlcipher0, Debian 13 in libsqlcipher1),
# found by the library scan.
library_package() {
  local file
  file=$(awk -v lib="$1" '$1 == lib && /x86-64/ {print $NF; exit}' <<<"$library_cache")
  [ -n "$file" ] || fail "no $1 on this machine"
  dpkg -S "$(readlink -f "$file")" 2>/dev/null | head -n1 | cut -d: -f1 | grep . \
    || fail "no package holds $(readlink -f "$file")"
}
linked=()
for lib in libQt6Widgets.so.6 libQt6Network.so.6 libQt6WebEngineWidgets.so.6 libQt6TextToSpeech.so.6 \
           libsqlcipher.so.0 libsqlcipher.so.1 libopencc.so.1.1; do
  if grep -q "^[[:space:]]*$lib " <<<"$library_cache"; then
    package=$(library_package "$lib") || exit 1
    linked+=("$package")
  fi
done
grep -Eqw 'libsqlcipher[0-9]+' <<<"${linked[*]}" || fail "no SQLCipher library on this machine: ${linked[*]}"
# And those named because the scan cannot see them.
for p in "${linked[@]}" \
         qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng fonts-noto-cjk libopencc-data \
         rime-data-zyenpheng qt6-translations-l10n; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "the description has no extended part: $description"

# The files a Debian package carries, beside the program's own.
dpkg-deb --contents "$deb" >"$work/contents"
for f in usr/bin/vennali usr/share/vennali/songci.idb "usr/share/vennali/使用说明.txt" \
         usr/share/doc/vennali/copyright usr/share/doc/vennali/changelog.gz \
         usr/share/man/man1/vennali.1.gz usr/share/lintian/overrides/vennali; do
  grep -q " \./$f\$" "$work/contents" || fail "the package lacks /$f"
done
dpkg-deb --extract "$deb" "$work/root"
# The modules the program loads, stripped, in its private library folder.
for m in libvennali_web.so libvennali_speech.so; do
  module=$(find "$work/root/usr/lib" -path "*/vennali/$m" | head -n 1)
  [ -n "$module" ] || fail "the package lacks $m in its private folder (usr/lib/vennali or the multiarch one)"
  if readelf --section-headers "$module" | grep -Eq '\.(symtab|debug_info) '; then fail "$m is not stripped"; fi
done
doc="$work/root/usr/share/doc/vennali"
newest=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$newest" = "$version" ] || fail "the changelog's newest entry is $newest, not $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" \
  || fail "the copyright file is not in the machine-readable format"
grep -q 'chinese-poetry' "$doc/copyright" || fail "the copyright file does not name the poems' source"
grep -q "<release version=\"$version\"" "$work/root/usr/share/metainfo/example.vennali.Vennali.metainfo.xml" \
  || fail "the AppStream metadata names another release than $version"
grep -q "^\.TH VENNALI 1 .*\"Vennali $version\"" <<<"$(zcat "$work/root/usr/share/man/man1/vennali.1.gz")" \
  || fail "the manual page names another version than $version"

# A stripped program, and stripped modules, each naming its symbols file
# beside the package, whose build id matches.
build_id() { readelf --notes "$1" | sed -n 's/.*Build ID: //p'; }
check_symbols() { # file-in-package symbols-file-name
  shipped="$work/root/$1"
  readelf --section-headers "$shipped" >"$work/sections"
  if grep -Eq '\.(symtab|debug_info) ' "$work/sections"; then fail "$1 is not stripped"; fi
  grep -q '\.gnu_debuglink ' "$work/sections" || fail "$1 names no debug symbols file"
  [ "$(readelf --string-dump=.gnu_debuglink "$shipped" | sed -n 's/.*\]  *//p' | head -n 1)" = "$2" ] \
    || fail "$1 names another symbols file than $2"
  symbols="$work/out/$2"
  [ -f "$symbols" ] || fail "no $2 beside the package"
  grep -q '\.debug_info ' <<<"$(readelf --section-headers "$symbols")" || fail "$2 holds no debug information"
  [ -n "$(build_id "$shipped")" ] && [ "$(build_id "$shipped")" = "$(build_id "$symbols")" ] \
    || fail "$2 does not belong to $1"
}
check_symbols usr/bin/vennali vennali.debug
modules=0
for module in "$work"/root/usr/lib/*/vennali/libvennali_*.so; do
  [ -f "$module" ] || continue
  name=$(basename "$module" .so)
  check_symbols "${module#"$work/root/"}" "$name.debug"
  modules=$((modules + 1))
done
[ "$modules" -eq 2 ] || fail "the package holds $modules modules, not the web and the speech module"

# Debian's checker. Overridden tags are listed as O:, so that an override
# matching nothing, or matching something else, shows too.
lintian --info --show-overrides "$deb" >"$work/lintian" 2>"$work/lintian.err" || true
if grep -Eq '^[EW]: ' "$work/lintian"; then
  grep -E '^[EW]: ' "$work/lintian" >&2
  fail "lintian reports the errors and warnings above"
fi
grep -Eq '^O: vennali: national-encoding \[usr/share/vennali/[^/]*\.txt\]$' "$work/lintian" \
  || { cat "$work/lintian" "$work/lintian.err" >&2; fail "lintian did not apply the GBK file's override"; }
if grep -Eq '(unused|mismatched)-override' "$work/lintian"; then
  grep -E '(unused|mismatched)-override' "$work/lintian" >&2
  fail "an override in the package matches nothing"
fi
echo "check_package: $(basename "$deb") passes lintian; $(grep -c '^[IO]: ' "$work/lintian" || true) info and override lines"
