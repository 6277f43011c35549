#pragma once
// Turning the Unicode Han database's reading fields into the program's compact
// reading list: one line per character, "XXXX syllable+tone ...", where the
// syllable is lower-case ASCII with 'v' for ü and the tone is 1 to 4, or 0 for
// none. Only characters of the Basic Multilingual Plane are kept; the program
// stores its text as GBK, which holds no other Han characters.

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace builder {

class ReadingsError : public std::runtime_error
{
public:
    explicit ReadingsError(const QString &message);
};

// One reading as Unihan writes it ("lǜ", "zhuó", "ê̄") in the program's form
// ("lv4", "zhuo2", "e1"); empty when it holds anything but letters and marks.
QByteArray normalizeReading(const QString &reading);

// Reads the text of Unihan_Readings.txt and returns the reading list. Uses
// kHanyuPinyin, kXHC1983 and kMandarin; every distinct reading of a character
// counts. Throws ReadingsError when the text does not look like that file
// (too few characters with readings), naming `source`.
QByteArray compactReadings(const QByteArray &unihanText, const QString &source);

// Unpacks a .bz2 file; throws ReadingsError naming the file when it cannot be
// read or is not a complete bzip2 stream.
QByteArray readBzip2File(const QString &fileName);

} // namespace builder
