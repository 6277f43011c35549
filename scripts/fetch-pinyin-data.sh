#!/usr/bin/env bash
# Fetches what the poems' pinyin needs, each npm package pinned by version and
# the registry's integrity value, into DEST/node_modules:
#   @pinyin-pro/data 1.3.1 (ISC)  the phrase table songci-builder reads
#                                 (json/complete.json and json/traditional.json)
#   pinyin-pro 3.29.5 (MIT)       the libraries the readings are compared with
#   pinyin 4.0.0 (MIT)            by tst_reading_agreement, run through node
# The builder needs complete.json (18.9 MB, 349,000 words with frequencies and
# every character's commonest reading), not modern.json (1.9 MB): that one has
# 59,000 words of today's language, lacks most words of verse (朝朝暮暮,
# 还乡) and 一, so it could neither segment the poems nor read their characters.
#   fetch-pinyin-data.sh DEST
set -euo pipefail

dest=${1:?usage: fetch-pinyin-data.sh DEST}
fetch="$(dirname "$0")/fetch-npm-package.sh"
export FETCH_NAME=fetch-pinyin-data
modules="$dest/node_modules"

"$fetch" @pinyin-pro/data 1.3.1 \
  'sha512-7SLDd8Q31U8lvZ6BtRFaZrTfQ4p01g+q/VFqpMRG0dAAsuBKMl59pAOsbLsRL2m3+SgW0zzztrQyAtHSvijMIQ==' \
  "$modules/@pinyin-pro/data" json/complete.json json/traditional.json package.json
# The libraries whole: each is one bundled file that needs no other package
# (pinyin's only dependency, commander, serves its command line).
"$fetch" pinyin-pro 3.29.5 \
  'sha512-Fk5YoRmtdHqJWqAuzYVG/NzvzeCbaG+ZEwbY6Nbps3QAIrvQQEtcm49frcyCM8i2b5najnzPDtYqrHRYTTiuwQ==' \
  "$modules/pinyin-pro"
"$fetch" pinyin 4.0.0 \
  'sha512-vHpV5K+vpp6XUUpZNGRDuHoN+1xcmieM3EWlH4QjSX2kkpG/gVOwpqwV9EOJ9x9c9UERFKeLml5XVSukE/PLgQ==' \
  "$modules/pinyin"
