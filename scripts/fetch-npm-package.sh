#!/usr/bin/env bash
# Fetches one npm package through npm's own cache (npm pack), checks the
# tarball against the registry's integrity value pinned by the caller, and
# unpacks it, or only some of its paths, into a folder.
#   fetch-npm-package.sh NAME VERSION INTEGRITY DEST [PATH...]
# Without PATHs the whole package goes to DEST; with them each PATH of the
# package goes to DEST/<last part of PATH>. A second call with the same
# version finds DEST complete and does nothing.
set -euo pipefail

package=${1:?usage: fetch-npm-package.sh NAME VERSION INTEGRITY DEST [PATH...]}
version=${2:?version}
integrity=${3:?integrity}
dest=${4:?destination}
shift 4
me=$(basename "$0")
[ -n "${FETCH_NAME:-}" ] && me=$FETCH_NAME

stamp="$dest/.complete-$version"
if [ -f "$stamp" ]; then
  echo "$me: $package@$version already unpacked in $dest"
  exit 0
fi

command -v npm >/dev/null 2>&1 || {
  echo "$me: npm not found; scripts/install-deps.sh installs it (Debian package npm)" >&2
  exit 1
}

mkdir -p "$(dirname "$dest")"
work=$(mktemp -d "$(dirname "$dest")/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "$me: fetching $package@$version from $(npm config get registry 2>/dev/null || echo 'the npm registry')"
# npm's own messages go to the terminal: when the registry cannot be reached
# or its certificate is refused, they say so.
if ! (cd "$work" && npm pack --loglevel=warn "$package@$version" >/dev/null); then
  echo >&2
  echo "$me: npm could not fetch $package@$version (npm's messages above)." >&2
  echo "$me: check that this machine reaches the registry ($(npm config get registry 2>/dev/null))," \
       "any proxy settings (npm config get proxy / https-proxy, HTTPS_PROXY), and that the" \
       "certificate authorities are installed (package ca-certificates) and the clock is right;" \
       "then run the same command again." >&2
  exit 1
fi
# npm names a scoped package's tarball without its "@" and with "-" for "/".
tarball="$work/$(echo "${package#@}" | tr / -)-$version.tgz"
[ -f "$tarball" ] || { echo "$me: npm pack produced no $tarball" >&2; exit 1; }

actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$integrity" ]; then
  echo "$me: integrity mismatch for $package@$version" >&2
  echo "  expected $integrity" >&2
  echo "  got      $actual" >&2
  exit 1
fi

members=()
for path in "$@"; do members+=("package/$path"); done
tar -xzf "$tarball" -C "$work" "${members[@]}" \
  || { echo "$me: cannot unpack $tarball (tar's message above; is the disk full?)" >&2; exit 1; }
if [ $# -eq 0 ]; then
  rm -rf "$dest"
  mv "$work/package" "$dest"
else
  mkdir -p "$dest"
  for path in "$@"; do
    rm -rf "$dest/$(basename "$path")"
    mv "$work/package/$path" "$dest/"
  done
fi
touch "$stamp"
echo "$me: unpacked $package@$version into $dest"
