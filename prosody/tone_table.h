#pragma once
// The Middle Chinese tones of Han characters, from the Guangyun readings of
// rime-data-zyenpheng (zyenpheng.dict.yaml), read once into memory. Its
// romanization writes the tone into the spelling: -x 上声; -h 去声, and -d for
// the rhymes that exist only in 去声 (世 sjed, 太 thad); -p/-t/-k 入声; every
// other ending 平声. The file lists traditional characters; the collection is
// simplified, so a character is looked up as its traditional form, and as
// itself only where the file lacks that form.

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace prosody {

enum class Tone { Level, Rising, Departing, Entering };

// What a reader of a pattern needs of a character: 平, 仄 (上 or 去), 入 (also
// 仄, but worth telling apart, as Mandarin reads many in its level tones), or
// readings of different tones that the weights do not settle.
enum class ToneClass { Unknown, Level, Oblique, Entering, Mixed };

struct Reading
{
    QString spelling;
    Tone tone = Tone::Level;
    // The file's weight in percent; 100 where it gives none, as it does for
    // the usual reading.
    int weight = 100;

    friend bool operator==(const Reading &, const Reading &) = default;
};

struct CharacterTone
{
    ToneClass toneClass = ToneClass::Unknown;
    std::vector<Reading> readings;

    // One line per reading: "tsjit 入声", with the weight where the file
    // gives one ("ghangh 去声 5%"); "无中古音" for a character without any.
    QString tooltip() const;
};

// The tone a zyenpheng spelling writes.
Tone toneOfSpelling(QStringView spelling);
QString toneName(Tone tone);

// A reading's tone settles the class when its share of the weights is at
// least this: 看 (khan 10%, khanh) is 仄, 重 (dryung, dryungh 10%, dryungx)
// is Mixed. 入 is told apart from 上/去 by the same share.
inline constexpr double kDominantShare = 0.8;
ToneClass settleClass(const std::vector<Reading> &readings);

// Where Debian installs the file (a build may point elsewhere, see
// VENNALI_TONE_DICTIONARY).
QString defaultToneDictionaryPath();

class ToneTable
{
public:
    // Reads the file; on a missing, unreadable or damaged file nothing and a
    // one-line reason in error (never an exception). Also loads OpenCC's
    // conversion to traditional characters, which finds the form the file
    // lists for a simplified character.
    static std::optional<ToneTable> load(const QString &path, QString *error);

    // A simplified (or traditional) character, looked up as its traditional
    // form as OpenCC gives it for the character alone.
    CharacterTone lookup(char32_t character) const;
    // The same with the traditional form given, as converting a whole line
    // chooses it (乾坤 against 干戈).
    CharacterTone lookup(char32_t character, char32_t traditional) const;

    // Characters of the file with at least one reading.
    qsizetype characterCount() const { return m_readings.size(); }
    // The file's own readings of one character, without any conversion.
    const std::vector<Reading> *readingsOf(char32_t character) const;

private:
    QHash<char32_t, std::vector<Reading>> m_readings;
};

// A pattern book's marks: ○ 平, ● 仄 (上/去), ◆ 入, ◐ readings of both, and a
// full-width space for what has no tone (punctuation, Latin, an unknown
// character), so a line of marks lines up under a line of CJK text.
inline constexpr QChar kLevelMark = QChar(0x25CB);
inline constexpr QChar kObliqueMark = QChar(0x25CF);
inline constexpr QChar kEnteringMark = QChar(0x25C6);
inline constexpr QChar kMixedMark = QChar(0x25D0);
inline constexpr QChar kEitherMark = QChar(0x2299);
inline constexpr QChar kNoMark = QChar(0x3000);

QChar toneMark(ToneClass toneClass);

// Whether a character takes a position of a pattern: a Han character, or the
// corpus's □ for one lost in transmission.
bool takesPosition(char32_t character);

// One mark per code point of the text: a character's tone mark, a full-width
// space for anything else, and line breaks ("\n", "\r") kept as they are so a
// whole body gives its lines of marks. Each line is converted to traditional
// characters as a whole (toTraditionalAligned), so its phrases choose the
// forms looked up.
QString toneMarks(const QString &text, const ToneTable &table);

// What the reader is shown of each character: its mark and, on hovering,
// its readings; both empty for what takes no position.
struct CharacterNote
{
    QChar mark;
    QString note;
};
// One entry per code point of the text, the whole text converted to
// traditional characters once, as toneMarks does.
QList<CharacterNote> characterNotes(const QString &text, const ToneTable &table);
// The same with the text's traditional form already converted (see
// tonePositions), so a pane that also judges the poem converts it once.
QList<CharacterNote> characterNotes(const QString &text, const QString &traditional, const ToneTable &table);

struct TonePosition
{
    qsizetype offset = 0; // into the text, in UTF-16 units
    char32_t character = 0;
    ToneClass toneClass = ToneClass::Unknown;
};

// Every position (takesPosition) of the text with its tone class, in order.
std::vector<TonePosition> tonePositions(const QString &text, const ToneTable &table);
// The same with the text's traditional form already converted, aligned to it
// unit by unit (collection::toTraditionalAligned, or a conversion of the same
// length); of another length, each character is looked up as it is written.
std::vector<TonePosition> tonePositions(const QString &text, const QString &traditional, const ToneTable &table);

// A line of marks for the text as toneMarks lays it out: markAt(k) for the
// k-th position, line breaks kept, a full-width space for the rest. positions
// are tonePositions(text, …), so the conversion is done once for both the
// tone marks and a pattern's.
template <typename MarkAt>
QString alignedMarks(const QString &text, const std::vector<TonePosition> &positions, MarkAt markAt)
{
    QString marks;
    marks.reserve(text.size());
    std::size_t k = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
            continue;
        if (k < positions.size() && positions[k].offset == i)
            marks += markAt(k++);
        else if (c == u'\n' || c == u'\r')
            marks += c;
        else
            marks += kNoMark;
    }
    return marks;
}

} // namespace prosody
