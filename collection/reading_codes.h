#pragma once
// The stored forms of the collection's readings (tables reading_default and
// reading, see poem_readings.h), shared by the builder that writes them and
// the program that reads them. Nothing here reads the collection.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace collection {

// Each character's reading alone, as table reading_default holds it.
using DefaultReadings = QHash<char32_t, QString>;

// A list of readings: a byte for each run of up to four entries without a
// reading, one or two bytes for each syllable of readingSyllables() (the
// commonest take one), and for a reading the table lacks, its UTF-8 (up to 255
// bytes; a longer one is cut).
QByteArray encodeReadings(const QStringList &readings);
// The readings again; none when the bytes are not such a list.
std::optional<QStringList> decodeReadings(QByteArrayView bytes);

// A field's readings where they differ from the characters' own: for each,
// the number of characters since the previous one (LEB128), then its reading
// as encodeReadings() writes one. readings has one entry per code point of
// text.
QByteArray encodeReadingExceptions(QStringView text, const QStringList &readings, const DefaultReadings &defaults);

// The characters' own readings laid out for reading poem after poem: an
// index into the distinct readings for each BMP character, the few others in
// a hash.
class DefaultReadingTable
{
public:
    explicit DefaultReadingTable(const DefaultReadings &defaults);

    const QString &operator[](char32_t c) const
    {
        if (c <= 0xFFFF)
            return m_distinct.at(m_bmp[c]);
        const auto found = m_others.constFind(c);
        return found == m_others.cend() ? m_distinct.front() : *found;
    }

private:
    // The first is the empty reading of every character without one.
    QStringList m_distinct{QString()};
    std::vector<quint16> m_bmp = std::vector<quint16>(0x10000, 0);
    DefaultReadings m_others;
};

// The field's readings again, one per code point of text; none when the bytes
// are not such a list or point past the text.
std::optional<QStringList> applyReadingExceptions(QStringView text, QByteArrayView exceptions,
                                                  const DefaultReadingTable &defaults);
std::optional<QStringList> applyReadingExceptions(QStringView text, QByteArrayView exceptions,
                                                  const DefaultReadings &defaults);

// The tone-marked syllables, commonest first.
const QStringList &readingSyllables();

} // namespace collection
