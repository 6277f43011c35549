/*
 * Turns a tab-separated pronunciation dictionary into an in-memory table of readings per
 * character, and texts into tone marks, tooltips and per-position tone classes. ToneTable::load
 * has to succeed first; lookups do not change the table it returns. A lookup finds the readings by
 * traditional form, and settleClass weighs them into one class. The text functions walk a text by
 * code point beside its traditional form, relying on both having the same UTF-16 length so that
 * one offset serves both.
 */
#include "prosody/tone_table.h"

#include "collection/traditional_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace prosody {

namespace {

// Fewer characters than this: not the file Debian ships (21,303 characters
// in the releases we know), most likely cut short.
constexpr qsizetype kLeastCharacters = 20000;
// More lines than this share of the entries that are no "character, tab,
// spelling": not a dictionary of this romanization.
constexpr double kMostMalformedShare = 0.01;

bool isSpelling(QStringView text)
{
    // Needed because all_of is true of an empty range. Capitals, digits and spaces are refused, so
    // two spellings separated by a space do not pass.
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || c == u'\''; });
}

int weightOf(QStringView field)
{
    // "5%"; an absolute weight, which this file does not use, counts as a
    // usual reading.
    if (!field.endsWith(u'%'))
        return 100;
    // A percentage that is not a whole number falls back to 100 like a missing one, and the rest
    // is held within 0 to 100: "5%" gives 5, "150%" gives 100, "x%" gives 100.
    bool ok = false;
    const int percent = field.chopped(1).toInt(&ok);
    return ok ? std::clamp(percent, 0, 100) : 100;
}

// Keeps spellings unique within a character: a repeated one keeps the larger weight instead of
// adding a second entry, which settleClass would count twice. With 5 stored and 100 arriving, one
// reading of 100 remains.
void addReading(std::vector<Reading> &into, Reading reading)
{
    const auto same
        = std::find_if(into.begin(), into.end(), [&](const Reading &r) { return r.spelling == reading.spelling; });
    if (same == into.end())
        into.push_back(std::move(reading));
    else
        same->weight = std::max(same->weight, reading.weight);
}

// Requires i to be inside the text. An unpaired surrogate comes back as its own value, below
// 0x10000, so callers step over one unit for it.
char32_t codePointAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

QString fromCodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

Tone toneOfSpelling(QStringView spelling)
{
    if (spelling.isEmpty())
        return Tone::Level;
    switch (spelling.back().unicode()) {
    case u'x':
        return Tone::Rising;
    case u'h':
    case u'd':
        return Tone::Departing;
    case u'p':
    case u't':
    case u'k':
        return Tone::Entering;
    default:
        return Tone::Level;
    }
}

QString toneName(Tone tone)
{
    switch (tone) {
    case Tone::Level:
        return QStringLiteral("平声");
    case Tone::Rising:
        return QStringLiteral("上声");
    case Tone::Departing:
        return QStringLiteral("去声");
    case Tone::Entering:
        return QStringLiteral("入声");
    }
    return {};
}

// Compares shares of the summed weights, not numbers of readings. Level 10 beside departing 100
// leaves 100/110, about 0.91, not level, hence Oblique; level 100, departing 10 and rising 100
// leave 110/210, about 0.52, so no share reaches the threshold, hence Mixed.
ToneClass settleClass(const std::vector<Reading> &readings)
{
    if (readings.empty())
        return ToneClass::Unknown;
    double level = 0, entering = 0, total = 0;
    // When every weight is 0 the readings count equally. Otherwise total would be 0, and the first
    // comparison, 0 >= 0, would make such a character Entering.
    const bool allZero = std::all_of(readings.begin(), readings.end(), [](const Reading &r) { return r.weight == 0; });
    for (const Reading &reading : readings) {
        const double weight = allZero ? 1.0 : reading.weight;
        total += weight;
        if (reading.tone == Tone::Level)
            level += weight;
        else if (reading.tone == Tone::Entering)
            entering += weight;
    }
    // Has to come before the Oblique test, whose non-level share includes the entering readings.
    // Entering 100 with departing 50 gives 0.67 here and falls through to Oblique.
    if (entering >= kDominantShare * total)
        return ToneClass::Entering;
    if (level >= kDominantShare * total)
        return ToneClass::Level;
    if (total - level >= kDominantShare * total)
        return ToneClass::Oblique;
    return ToneClass::Mixed;
}

QString CharacterTone::tooltip() const
{
    if (readings.empty())
        return QStringLiteral("无中古音");
    QStringList lines;
    for (const Reading &reading : readings) {
        QString line = reading.spelling + u' ' + toneName(reading.tone);
        if (reading.weight != 100)
            line += QStringLiteral(" %1%").arg(reading.weight);
        lines.append(line);
    }
    return lines.join(u'\n');
}

QString defaultToneDictionaryPath()
{
    return QStringLiteral(VENNALI_TONE_DICTIONARY);
}

std::optional<ToneTable> ToneTable::load(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("没有声调数据 %1（Debian 软件包 rime-data-zyenpheng）").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("声调数据 %1 无法读取：%2").arg(path, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());

    ToneTable table;
    // The entries follow the header's closing "...".
    const qsizetype headerEnd = text.indexOf(QStringLiteral("\n...\n"));
    if (headerEnd < 0)
        return fail(QStringLiteral("声调数据 %1 已损坏：没有词典的表头").arg(path));
    qsizetype entries = 0, malformed = 0;
    // The 5 skips the marker itself, two line breaks and three dots. Lines and fields are views
    // into text, which must stay alive and unchanged through the loop.
    for (QStringView line : QStringView(text).sliced(headerEnd + 5).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ++entries;
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() < 2 || fields.at(0).isEmpty()) {
            ++malformed;
            continue;
        }
        // Counts code points, so that a character stored as a surrogate pair is not taken for a
        // phrase. Phrases have already raised entries and enlarge the base of the malformed share.
        const QList<uint> characters = fields.at(0).toUcs4();
        // Phrases (several characters, several spellings) add nothing to
        // what the characters' own entries say.
        if (characters.size() != 1)
            continue;
        const QStringView spelling = fields.at(1);
        if (!isSpelling(spelling)) {
            ++malformed;
            continue;
        }
        // Operator [] creates the character's list on first use, so it runs only after the
        // spelling has passed; every key in the table thus has at least one reading.
        addReading(table.m_readings[char32_t(characters.front())],
                   Reading{spelling.toString(), toneOfSpelling(spelling),
                           fields.size() > 2 ? weightOf(fields.at(2)) : 100});
    }
    // Of 30,000 entries, 200 malformed lines pass and 400 do not; too few distinct characters fail
    // even when no line is malformed.
    if (table.m_readings.size() < kLeastCharacters || malformed > kMostMalformedShare * double(entries))
        return fail(QStringLiteral("声调数据 %1 已损坏：读到 %2 个字、%3 行无法解读")
                        .arg(path)
                        .arg(table.m_readings.size())
                        .arg(malformed));

    // Loaded now, after the file, so that the first marks shown do not wait
    // for OpenCC's dictionaries; without them each character is looked up as
    // it is written.
    collection::traditionalConversionAvailable();
    return table;
}

const std::vector<Reading> *ToneTable::readingsOf(char32_t character) const
{
    const auto it = m_readings.constFind(character);
    return it == m_readings.cend() ? nullptr : &*it;
}

CharacterTone ToneTable::lookup(char32_t character) const
{
    // One conversion of one character: a tooltip's worth. Marks of a text
    // convert each line once instead (tonePositions).
    const QList<uint> traditional = collection::toTraditional(fromCodePoint(character)).toUcs4();
    // A conversion that yields anything but exactly one code point is discarded, and the character
    // stands in for its own traditional form.
    return lookup(character, traditional.size() == 1 ? char32_t(traditional.front()) : character);
}

CharacterTone ToneTable::lookup(char32_t character, char32_t traditional) const
{
    // The traditional form's readings where the file has it; the simplified
    // character's own only otherwise, since as a traditional character it is
    // often another word (听 "to laugh", ngionx, for 聽 theng).
    const std::vector<Reading> *readings = readingsOf(traditional);
    if (!readings)
        readings = readingsOf(character);
    if (!readings)
        return {};
    return {settleClass(*readings), *readings};
}

QChar toneMark(ToneClass toneClass)
{
    switch (toneClass) {
    case ToneClass::Level:
        return kLevelMark;
    case ToneClass::Oblique:
        return kObliqueMark;
    case ToneClass::Entering:
        return kEnteringMark;
    case ToneClass::Mixed:
        return kMixedMark;
    case ToneClass::Unknown:
        break;
    }
    return kNoMark;
}

bool takesPosition(char32_t character)
{
    return character == U'\u25A1' || QChar::script(character) == QChar::Script_Han;
}

namespace {

// Calls visit(offset, code point, its tone class or nullopt) for every code
// point.
template <typename Visit>
void walkTones(const QString &text, const QString &traditional, const ToneTable &table, Visit visit)
{
    // Equal length is the only sign used that offsets agree in both strings. When it fails, each
    // character is its own traditional form, so no index is read past the end of the converted
    // text.
    const bool aligned = traditional.size() == text.size();
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        const qsizetype width = c > 0xFFFF ? 2 : 1;
        if (!takesPosition(c)) {
            // No class at all differs from Unknown: a Han character absent from the table still
            // takes a position, with class Unknown, whereas punctuation takes none.
            visit(i, c, std::optional<ToneClass>());
        } else {
            const char32_t t = aligned ? codePointAt(traditional, i) : c;
            visit(i, c, std::optional<ToneClass>(table.lookup(c, t).toneClass));
        }
        i += width;
    }
}

} // namespace

QString toneMarks(const QString &text, const ToneTable &table)
{
    const std::vector<TonePosition> positions = tonePositions(text, table);
    return alignedMarks(text, positions, [&](std::size_t k) { return toneMark(positions[k].toneClass); });
}

std::vector<TonePosition> tonePositions(const QString &text, const ToneTable &table)
{
    return tonePositions(text, collection::toTraditionalAligned(text), table);
}

std::vector<TonePosition> tonePositions(const QString &text, const QString &traditional, const ToneTable &table)
{
    std::vector<TonePosition> positions;
    walkTones(text, traditional, table, [&](qsizetype offset, char32_t c, std::optional<ToneClass> tone) {
        if (tone)
            positions.push_back({offset, c, *tone});
    });
    return positions;
}

QList<CharacterNote> characterNotes(const QString &text, const ToneTable &table)
{
    return characterNotes(text, collection::toTraditionalAligned(text), table);
}

QList<CharacterNote> characterNotes(const QString &text, const QString &traditional, const ToneTable &table)
{
    const bool aligned = traditional.size() == text.size();
    QList<CharacterNote> notes;
    notes.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        CharacterNote note;
        if (takesPosition(c)) {
            const CharacterTone tone = table.lookup(c, aligned ? codePointAt(traditional, i) : c);
            note.mark = toneMark(tone.toneClass);
            note.note = tone.tooltip();
        }
        // Appended also for what takes no position, so an entry's index counts code points, not
        // UTF-16 units: a two-unit character followed by a comma gives two entries, not three.
        notes.append(note);
        i += c > 0xFFFF ? 2 : 1;
    }
    return notes;
}

} // namespace prosody
