#pragma once
// Qt's PDF writer tells readers which character each glyph stands for (the
// font's ToUnicode map) by looking the glyph up in the font's own character
// map and taking the lowest character found. CJK fonts such as Noto CJK draw
// a radical and the ideograph it equals with one glyph, and the radicals
// (U+2E80..U+2FDF) come first: a PDF of 水调歌头 would copy, search and read
// aloud as ⽔调歌头. The map is written uncompressed, each character as four
// hex digits, so it can be corrected in place, byte for byte.

#include <QByteArray>

namespace reader {

// The ideograph a CJK radical stands for (Unicode's equivalent unified
// ideograph), or 0 for a character that is no radical or has none.
char16_t unifiedIdeographFor(char16_t radical);

// `pdf` with every radical in its ToUnicode maps (the targets of their
// bfrange and bfchar entries) replaced by its ideograph. A range given by its
// first target ("<0001> <0002> <2F54>": ⽔ and ⽕) stands for characters one
// after another, which their ideographs (水 and 火) are not; it is written out
// as an array of its targets, and the stream's /Length and the offsets in the
// cross-reference table are moved by the bytes it adds. Nothing else changes.
QByteArray withIdeographsInTextMaps(QByteArray pdf);

} // namespace reader
