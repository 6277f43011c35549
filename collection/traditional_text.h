#pragma once
// Traditional and variant characters to the simplified ones the collection is
// written in (OpenCC, configuration t2s), so that 蘇軾 finds what 苏轼 finds.
// OpenCC and its dictionaries are loaded on the first conversion, never at
// start-up.

#include <QString>

namespace collection {

// The text with traditional and variant characters replaced by simplified
// ones. Text without any (simplified text, Latin letters) comes back as it is;
// so does all text when OpenCC cannot be loaded or fails on it.
QString toSimplified(const QString &text);

// Whether OpenCC was loaded; false when its configuration is missing (then
// toSimplified changes nothing). Loads it when not yet tried.
bool simplifiedConversionAvailable();

} // namespace collection
