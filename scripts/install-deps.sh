#!/usr/bin/env bash
# Installs the Debian packages the build, the program, the tests and the
# benchmarks need, asking apt only for those that are missing. Run again after
# a failure, it asks for what is still missing.
set -euo pipefail

packages=(
  # the build
  build-essential cmake pkg-config clang libclang-rt-dev clang-format
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-webengine-dev qt6-speech-dev libgl-dev libsqlcipher-dev
  libfontconfig-dev
  # quicker builds: Ninja, a second build of the same sources from the cache,
  # a fast linker
  ninja-build ccache mold
  # llvm-symbolizer: Clang's sanitizers name the functions in their reports
  # with it, and the leak suppressions of the sanitizer run match those names
  llvm
  # traditional characters and pinyin: OpenCC, the Unihan readings
  libopencc-dev libopencc-data unicode-data libbz2-dev
  # the Middle Chinese readings: the tone marks, the tunes' patterns
  rime-data-zyenpheng
  # the benchmarks (Google Benchmark)
  libbenchmark-dev
  # the program at run time: speech, fonts for the poems
  qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  fonts-noto-cjk
  # Qt's own dialogs (print, preview, message box buttons) in Chinese
  qt6-translations-l10n
  # the corpus download
  nodejs npm openssl ca-certificates
  # the tests: the session they start the real program in
  # (tests/support/x-session.sh), driving it, watching its files
  xvfb xauth xdotool dbus-daemon at-spi2-core imagemagick libx11-dev libxcb1-dev
  sqlcipher strace inotify-tools desktop-file-utils appstream
  # reading back the PDF the program writes (pdftotext, pdftoppm)
  poppler-utils
  # the package and its check
  file lintian
  # the screen-reader tests: their Python client of the accessibility bus, and
  # the screen reader Orca itself (speaking through speech-dispatcher's dummy
  # module, which needs no sound card)
  python3-pyatspi orca
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm and node may come from outside Debian's packages on a developer machine.
if command -v npm >/dev/null 2>&1 && command -v node >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]+"${missing[@]}"}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root, or install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi

# apt's own messages stay on the terminal; after a failure we say what to check.
fail() {
  echo >&2
  echo "install-deps: $1 failed (apt's messages above)." >&2
  echo "install-deps: check that the machine reaches the mirrors in /etc/apt/sources.list" \
       "and /etc/apt/sources.list.d/ (proxy: /etc/apt/apt.conf.d/), that the clock is right" \
       "(signatures), and that no other apt or dpkg is running; then run the same command again." >&2
  exit 1
}

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A dpkg run cut off earlier would refuse every installation until finished.
dpkg --configure -a || fail "dpkg --configure -a (finishing an earlier installation)"
apt-get update -q || fail "apt-get update"
apt-get install -y -q --no-install-recommends "${missing[@]}" || fail "apt-get install ${missing[*]}"
