#include "reader/pdf_text_map.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace reader {

namespace {

struct RadicalEquivalent
{
    char16_t radical;
    char16_t ideograph;
};

// Generated from Unicode's EquivalentUnifiedIdeograph.txt, ordered by radical.
constexpr RadicalEquivalent kEquivalents[] = {
#include "radical_equivalents.inc"
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The four hex digits at `at` as a number, or -1.
int codeAt(const QByteArray &pdf, qsizetype at)
{
    if (at < 0 || at + 4 > pdf.size())
        return -1;
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(pdf.at(at + i));
        if (digit < 0)
            return -1;
        code = code * 16 + digit;
    }
    return code;
}

QByteArray hexCode(int code)
{
    QByteArray hex(4, '0');
    for (int i = 0; i < 4; ++i)
        hex[i] = kHexDigits[(code >> (12 - 4 * i)) & 0xF];
    return hex;
}

// Replaces the four hex digits at `at` (inside "<....>") when they name a
// radical with an ideograph.
void correctCode(QByteArray &pdf, qsizetype at)
{
    const int code = codeAt(pdf, at);
    const char16_t ideograph = code < 0 ? 0 : unifiedIdeographFor(char16_t(code));
    if (ideograph)
        pdf.replace(at, 4, hexCode(ideograph));
}

// The offsets of the four-digit codes "<....>" of one map line, from `from`
// to `to`; codes of other widths (surrogate pairs, sources of other widths)
// are not counted.
QList<qsizetype> codesOfLine(const QByteArray &pdf, qsizetype from, qsizetype to)
{
    QList<qsizetype> codes;
    for (qsizetype open = pdf.indexOf('<', from); open >= 0 && open < to; open = pdf.indexOf('<', open + 1)) {
        if (open + 5 < to + 1 && pdf.at(open + 5) == '>')
            codes.append(open + 1);
    }
    return codes;
}

// A range "<first> <last> <target>" stands for last - first + 1 characters
// from target on, one after another; a radical among them has an ideograph
// elsewhere, so such a range is written out as an array, each code its own
// character: "<first> <last> [<..> <..> ...]". Returns where the target
// stands (6 bytes) and the array that replaces it, or nothing when the line
// is no such range or none of its characters is a radical.
struct Replacement
{
    qsizetype at = -1;
    qsizetype length = 0;
    QByteArray text;
};

Replacement rangeWrittenOut(const QByteArray &pdf, qsizetype from, qsizetype to)
{
    const qsizetype bracket = pdf.indexOf('[', from);
    if (bracket >= 0 && bracket < to)
        return {};
    const QList<qsizetype> codes = codesOfLine(pdf, from, to);
    if (codes.size() != 3)
        return {};
    const int first = codeAt(pdf, codes[0]);
    const int last = codeAt(pdf, codes[1]);
    const int target = codeAt(pdf, codes[2]);
    if (first < 0 || last < 0 || target < 0 || last <= first || target + (last - first) > 0xFFFF)
        return {};
    bool radical = false;
    QByteArray array = "[";
    for (int offset = 0; offset <= last - first; ++offset) {
        const char16_t ideograph = unifiedIdeographFor(char16_t(target + offset));
        radical = radical || ideograph;
        array += (offset ? " <" : "<") + hexCode(ideograph ? ideograph : target + offset) + '>';
    }
    if (!radical)
        return {};
    return {codes[2] - 1, 6, array + ']'};
}

// Corrects the codes of one map line in place: the targets after "[" (a
// range given as an array), or the last one; a range of more than one
// character with a single target is left to rangeWrittenOut.
void correctLine(QByteArray &pdf, qsizetype from, qsizetype to)
{
    const qsizetype bracket = pdf.indexOf('[', from);
    const bool array = bracket >= 0 && bracket < to;
    const QList<qsizetype> codes = codesOfLine(pdf, array ? bracket : from, to);
    if (array) {
        for (const qsizetype code : codes)
            correctCode(pdf, code);
    } else if (!codes.isEmpty() && (codes.size() != 3 || codeAt(pdf, codes[0]) == codeAt(pdf, codes[1]))) {
        correctCode(pdf, codes.last());
    }
}

// Calls `visit(from, to)` for each line of each section of `pdf` from `begin`
// to `end`; a section without its end is left alone. Stops when `visit`
// returns true.
template <typename Visit>
void forEachMapLine(const QByteArray &pdf, QByteArrayView begin, QByteArrayView end, Visit visit)
{
    for (qsizetype start = pdf.indexOf(begin); start >= 0; start = pdf.indexOf(begin, start)) {
        const qsizetype stop = pdf.indexOf(end, start);
        if (stop < 0)
            return;
        qsizetype line = start + begin.size();
        while (line < stop) {
            qsizetype next = pdf.indexOf('\n', line);
            if (next < 0 || next > stop)
                next = stop;
            if (visit(line, next))
                return;
            line = next + 1;
        }
        start = stop + end.size();
    }
}

void correctSections(QByteArray &pdf, QByteArrayView begin, QByteArrayView end)
{
    forEachMapLine(pdf, begin, end, [&pdf](qsizetype from, qsizetype to) {
        correctLine(pdf, from, to);
        return false;
    });
}

// The decimal number at `at` and where it ends, or -1.
std::pair<qint64, qsizetype> numberAt(const QByteArray &pdf, qsizetype at)
{
    qsizetype stop = at;
    while (stop < pdf.size() && pdf.at(stop) >= '0' && pdf.at(stop) <= '9')
        ++stop;
    if (stop == at || stop - at > 15)
        return {-1, at};
    return {pdf.mid(at, stop - at).toLongLong(), stop};
}

qsizetype skipBlanks(const QByteArray &pdf, qsizetype at)
{
    while (at < pdf.size() && (pdf.at(at) == ' ' || pdf.at(at) == '\n' || pdf.at(at) == '\r'))
        ++at;
    return at;
}

// After `delta` bytes were inserted (or removed, when negative) at `at`: the
// cross-reference table's offsets of the objects behind it, and the offset
// of the table itself, moved by as much. Entries are fixed-width
// ("0000001234 00000 n" and a two-byte line end), so the table keeps its size.
void shiftOffsets(QByteArray &pdf, qsizetype at, qsizetype delta)
{
    const qsizetype keyword = pdf.lastIndexOf("startxref");
    if (keyword < 0)
        return;
    const qsizetype numberStart = skipBlanks(pdf, keyword + 9);
    auto [table, numberEnd] = numberAt(pdf, numberStart);
    if (table < 0)
        return;
    if (table > at) {
        table += delta;
        pdf.replace(numberStart, numberEnd - numberStart, QByteArray::number(table));
    }
    if (!pdf.sliced(table).startsWith("xref"))
        return;
    qsizetype line = skipBlanks(pdf, table + 4);
    // Subsections: "first count", then count entries of 20 bytes.
    while (line < pdf.size() && pdf.at(line) >= '0' && pdf.at(line) <= '9') {
        const auto [first, firstEnd] = numberAt(pdf, line);
        const auto [count, countEnd] = numberAt(pdf, skipBlanks(pdf, firstEnd));
        if (first < 0 || count < 0)
            return;
        qsizetype entry = skipBlanks(pdf, countEnd);
        for (qint64 i = 0; i < count; ++i, entry += 20) {
            if (entry + 18 > pdf.size())
                return;
            const auto [offset, offsetEnd] = numberAt(pdf, entry);
            if (offset < 0 || offsetEnd != entry + 10)
                return;
            if (pdf.at(entry + 17) == 'n' && offset > at)
                pdf.replace(entry, 10, QByteArray::number(offset + delta).rightJustified(10, '0'));
        }
        line = skipBlanks(pdf, entry);
    }
}

// Replaces `length` bytes at `at` by `text` and moves the offsets of what
// follows by as much.
void replaceKeepingOffsets(QByteArray &pdf, qsizetype at, qsizetype length, const QByteArray &text)
{
    pdf.replace(at, length, text);
    shiftOffsets(pdf, at, text.size() - length);
}

// The /Length of the stream that holds `at`, after its content grew by
// `delta` bytes: written in its dictionary ("/Length 1234") or in an object
// of its own ("/Length 7 0 R").
void correctStreamLength(QByteArray &pdf, qsizetype at, qsizetype delta)
{
    const qsizetype keyword = pdf.lastIndexOf("stream", at);
    if (keyword < 0 || (keyword >= 3 && pdf.sliced(keyword - 3, 3) == "end"))
        return;
    const qsizetype object = pdf.lastIndexOf(" obj", keyword);
    qsizetype name = pdf.lastIndexOf("/Length", keyword);
    while (name >= 0 && name + 7 < keyword && pdf.at(name + 7) != ' ' && pdf.at(name + 7) != '\n')
        name = pdf.lastIndexOf("/Length", name - 1);
    if (name < 0 || name < object)
        return;
    const qsizetype valueStart = skipBlanks(pdf, name + 7);
    const auto [value, valueEnd] = numberAt(pdf, valueStart);
    if (value < 0)
        return;
    const auto [generation, generationEnd] = numberAt(pdf, skipBlanks(pdf, valueEnd));
    const qsizetype reference = skipBlanks(pdf, generationEnd);
    if (generation >= 0 && reference < keyword && pdf.at(reference) == 'R') {
        const QByteArray header = '\n' + QByteArray::number(value) + ' ' + QByteArray::number(generation) + " obj";
        const qsizetype lengthObject = pdf.indexOf(header);
        if (lengthObject < 0)
            return;
        const qsizetype start = skipBlanks(pdf, lengthObject + header.size());
        const auto [length, lengthEnd] = numberAt(pdf, start);
        if (length >= 0)
            replaceKeepingOffsets(pdf, start, lengthEnd - start, QByteArray::number(length + delta));
        return;
    }
    replaceKeepingOffsets(pdf, valueStart, valueEnd - valueStart, QByteArray::number(value + delta));
}

// The first range that must be written out as an array, or none.
Replacement nextRangeToWriteOut(const QByteArray &pdf)
{
    Replacement found;
    forEachMapLine(pdf, "beginbfrange", "endbfrange", [&](qsizetype from, qsizetype to) {
        found = rangeWrittenOut(pdf, from, to);
        return found.at >= 0;
    });
    return found;
}

} // namespace

char16_t unifiedIdeographFor(char16_t radical)
{
    const auto found = std::lower_bound(std::begin(kEquivalents), std::end(kEquivalents), radical,
                                        [](const RadicalEquivalent &entry, char16_t c) { return entry.radical < c; });
    return found != std::end(kEquivalents) && found->radical == radical ? found->ideograph : 0;
}

QByteArray withIdeographsInTextMaps(QByteArray pdf)
{
    correctSections(pdf, "beginbfrange", "endbfrange");
    correctSections(pdf, "beginbfchar", "endbfchar");
    // Each range written out makes its map longer: the stream's length and
    // the offsets of the objects behind it follow.
    for (Replacement range = nextRangeToWriteOut(pdf); range.at >= 0; range = nextRangeToWriteOut(pdf)) {
        const qsizetype delta = range.text.size() - range.length;
        replaceKeepingOffsets(pdf, range.at, range.length, range.text);
        correctStreamLength(pdf, range.at, delta);
    }
    return pdf;
}

} // namespace reader
