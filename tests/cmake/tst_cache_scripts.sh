#!/usr/bin/env bash
# tst_cache_scripts.sh CMAKE_DIR
# The two scripts that keep the compiles with a precompiled header in ccache:
# the header's checksum is taken over every file its dependency list names,
# spaces and dollars in names included, and a header in a form the Clang
# launcher does not know stops the compile instead of passing unnoticed.
set -uo pipefail
cmake_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- precompiled_header_sum.sh
mkdir -p "$work/with space"
echo one >"$work/with space/a.h"
echo two >"$work/plain.h"
echo three >"$work/with space/b\$c.h"
escaped=${work// /\\ }
printf '%s\n' "${escaped}/with\\ space/x.gch: ${escaped}/with\\ space/a.h \\" \
  " ${escaped}/plain.h ${escaped}/with\\ space/b\$\$c.h" >"$work/x.d"
expected=$(for file in "$work/with space/a.h" "$work/plain.h" "$work/with space/b\$c.h"; do
  sha256sum <"$file"
done | sha256sum)
if ! bash "$cmake_dir/precompiled_header_sum.sh" true -o "$work/with space/x.gch" -MF "$work/x.d"; then
  fail "the checksum of a header whose files have spaces in their names was not written"
elif [ "$(cat "$work/with space/x.gch.sum")" != "$expected" ]; then
  fail "the checksum does not cover the files the dependency list names"
fi
# GCC's own layout: the target alone on the first line, each file on a line
# of its own.
printf '%s\n' "$work/g.gch: \\" " $work/plain.h \\" " $work/plain.h" >"$work/g.d"
expected=$(for file in "$work/plain.h" "$work/plain.h"; do sha256sum <"$file"; done | sha256sum)
if ! bash "$cmake_dir/precompiled_header_sum.sh" true -o "$work/g.gch" -MF "$work/g.d" ||
   [ "$(cat "$work/g.gch.sum")" != "$expected" ]; then
  fail "the checksum of a list laid out as GCC writes it does not cover its files"
fi
# A file the list names that is not there fails the header's compile.
printf '%s\n' "$work/y.gch: $work/missing.h $work/plain.h" >"$work/y.d"
if bash "$cmake_dir/precompiled_header_sum.sh" true -o "$work/y.gch" -MF "$work/y.d" 2>/dev/null; then
  fail "a missing file passed"
fi
# A compile that writes no header is only run.
if ! bash "$cmake_dir/precompiled_header_sum.sh" true -o "$work/z.o" -MF "$work/none.d"; then
  fail "a compile without a header failed"
fi

# --- ccache_clang_pch.sh, with printf as the compiler: one argument a line.
launch() {
  bash "$cmake_dir/ccache_clang_pch.sh" printf '%s\n' "$@"
}
got=$(launch -c a.cpp -Xclang -include-pch -Xclang /p/cmake_pch.hxx.pch -Xclang -include -Xclang /p/cmake_pch.hxx -o a.o)
want=$(printf '%s\n' -c a.cpp -Winvalid-pch -include /p/cmake_pch.hxx -o a.o)
[ "$got" = "$want" ] || fail "CMake's form was not rewritten: $got"
got=$(launch -c b.cpp -o b.o)
[ "$got" = "$(printf '%s\n' -c b.cpp -o b.o)" ] || fail "a compile without a header was changed: $got"
# Forms it does not know: the driver's own, and a header and .pch that differ.
for form in "-include-pch /p/h.pch" \
            "-Xclang -include-pch -Xclang /p/h.pch -Xclang -include -Xclang /p/other" \
            "-Xclang -include-pch -Xclang /p/h.pch"; do
  # shellcheck disable=SC2086
  if launch -c c.cpp $form -o c.o >/dev/null 2>"$work/err"; then
    fail "the unknown form \"$form\" passed"
  elif ! grep -q "does not know" "$work/err"; then
    fail "the unknown form \"$form\" failed without saying why"
  fi
done

if [ $failures -gt 0 ]; then
  exit 1
fi
echo "cache scripts: every case passed"
