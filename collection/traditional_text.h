#pragma once
// Between the two scripts with OpenCC. Traditional and variant characters
// become the simplified ones the collection is written in (configuration
// t2s), so that 蘇軾 finds what 苏轼 finds; and the collection's simplified
// text is shown in traditional characters when the reader asks for them
// (configuration s2t). Each direction loads OpenCC and its dictionaries on its
// first conversion, never at start-up.

#include <QString>
#include <QStringList>

namespace collection {

// The text with traditional and variant characters replaced by simplified
// ones. Text without any (simplified text, Latin letters) comes back as it is;
// so does all text when OpenCC cannot be loaded or fails on it.
QString toSimplified(const QString &text);

// Whether OpenCC was loaded; false when its configuration is missing (then
// toSimplified changes nothing). Loads it when not yet tried.
bool simplifiedConversionAvailable();

// The text with simplified characters replaced by traditional ones, each
// phrase choosing its own (头发 → 頭髮, 发现 → 發現). Latin text comes back as
// it is; so does all text when OpenCC cannot be loaded or fails on it. The
// result may be longer or shorter than the text where OpenCC maps a phrase to
// one of another length or a character to one beyond the BMP.
QString toTraditional(const QString &text);

// Every text as toTraditional converts it alone, in one call to OpenCC: no
// phrase reaches from one text into the next. For converting many short texts
// (a list's titles) at once.
QStringList toTraditional(const QStringList &texts);

// toTraditional with every character kept in its place: the result has as many
// UTF-16 units as the text, and the unit at a position is the conversion of
// the one at that position (or that unit itself), so what was found at a
// position of the simplified text is at the same position of the result. Each
// line is converted as a whole, so its phrases choose their characters. On a
// line whose conversion would change its length, a character whose own
// conversion has another length stays as it is, and the runs between such
// characters are converted as wholes (character by character where a run
// still changes its length).
QString toTraditionalAligned(const QString &text);

// Whether OpenCC's conversion to traditional characters was loaded; false
// when its configuration is missing (then toTraditional changes nothing).
// Loads it when not yet tried.
bool traditionalConversionAvailable();

} // namespace collection
