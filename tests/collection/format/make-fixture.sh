#!/bin/sh
# Writes a one-poem songci.idb with the sqlcipher command line of the machine
# it runs on, as another reader's tools would: the program's key, table shi,
# GBK text. The committed files were made with it on Debian 12 (SQLCipher 3.4)
# and Debian 13 (SQLCipher 4.6), which is what the collection's format test
# opens them for.
#   make-fixture.sh OUTPUT [PRAGMA...]   extra pragmas go right after the key
set -eu
output=$1
shift
rm -f "$output"
{
  echo "PRAGMA key='mirv2031460K';"
  for pragma in "$@"; do echo "PRAGMA $pragma;"; done
  echo "create table shi (id integer primary key, title text, zz text, nr text, sort text);"
  echo "insert into shi values (1, '如梦令', '李清照', '昨夜雨疏风骤，浓睡不消残酒。', '如梦令');"
} | iconv -f UTF-8 -t GBK | sqlcipher "$output" >/dev/null
