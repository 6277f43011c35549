#!/usr/bin/env bash
# Fetches the Song ci corpus (npm package chinese-poetry@2.0.1, MIT), checks
# the tarball against the registry's integrity value, and unpacks only the
# folder the database builder reads.
#   fetch-corpus.sh DEST   ->  DEST/songci/*.json
set -euo pipefail

dest=${1:?usage: fetch-corpus.sh DEST}
# The registry's integrity value for this version, pinned so that a changed
# tarball is refused rather than built into the database.
FETCH_NAME=fetch-corpus "$(dirname "$0")/fetch-npm-package.sh" chinese-poetry 2.0.1 \
  'sha512-KtYARvV7CWNtax0na9+Jn6PlhGgSoid7PWyDzXI4KsCEm2odZcqEQyval5koaLygZnM/EQ3lfJ//25K8p3uHNg==' \
  "$dest" dist/songci
echo "fetch-corpus: $(ls "$dest/songci" | wc -l) files in $dest/songci"
