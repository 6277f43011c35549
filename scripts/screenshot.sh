#!/usr/bin/env bash
# Regenerates docs/main-window.png: the main window with a searched term in red,
# drawn by app/readme_screenshot.cpp in the tests' desktop session
# (tests/support/x-session.sh: Xvfb, a private session bus, an empty home).
#   scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target readme-screenshot database
mkdir -p docs
out="$(pwd)/docs/main-window.png"
session="$(pwd)/tests/support/x-session.sh"
(cd "$build/run" && "$session" -- "../tools/readme-screenshot" "$out")
echo "screenshot: $out"
