#!/usr/bin/env bash
# Regenerates the README's pictures in docs/: the main window with a searched
# term in red, then the poet's page, the anthology, the traditional script and
# the poem's PDF (pdftoppm, from poppler-utils),
# drawn by app/readme_screenshot.cpp in the tests' desktop session
# (tests/support/x-session.sh: Xvfb, a private session bus, an empty home).
#   scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target readme-screenshot database
mkdir -p docs
session="$(pwd)/tests/support/x-session.sh"
for shot in main-window: author-page:author anthology:anthology traditional:traditional tones:tones pinyin:pinyin \
    recite:recite; do
  out="$(pwd)/docs/${shot%%:*}.png"
  (cd "$build/run" && "$session" -- "../tools/readme-screenshot" "$out" ${shot#*:})
  echo "screenshot: $out"
done
# The same poem saved as a PDF, its page as a reader's viewer shows it.
pdf=$(mktemp --suffix=.pdf)
trap 'rm -f "$pdf"' EXIT
(cd "$build/run" && "$session" -- "../tools/readme-screenshot" "$pdf" pdf)
pdftoppm -r 60 -png -singlefile "$pdf" "$(pwd)/docs/pdf-page"
echo "screenshot: $(pwd)/docs/pdf-page.png"
