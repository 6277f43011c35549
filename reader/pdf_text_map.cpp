#include "reader/pdf_text_map.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <iterator>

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

// Replaces the four hex digits at `at` (inside "<....>") when they name a
// radical with an ideograph.
void correctCode(QByteArray &pdf, qsizetype at)
{
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(pdf.at(at + i));
        if (digit < 0)
            return;
        code = code * 16 + digit;
    }
    const char16_t ideograph = unifiedIdeographFor(char16_t(code));
    if (!ideograph)
        return;
    for (int i = 0; i < 4; ++i)
        pdf[at + i] = kHexDigits[(ideograph >> (12 - 4 * i)) & 0xF];
}

// The hex codes "<....>" of one map line from `from` to `to`: the targets
// are those after "[" (a range given as an array), or the last one.
void correctLine(QByteArray &pdf, qsizetype from, qsizetype to)
{
    const qsizetype bracket = pdf.indexOf('[', from);
    const bool array = bracket >= 0 && bracket < to;
    qsizetype lastCode = -1;
    for (qsizetype open = pdf.indexOf('<', array ? bracket : from); open >= 0 && open < to;
         open = pdf.indexOf('<', open + 1)) {
        // Only codes of exactly four digits: surrogate pairs and sources
        // of other widths are left alone.
        if (open + 5 < to + 1 && pdf.at(open + 5) == '>') {
            if (array)
                correctCode(pdf, open + 1);
            else
                lastCode = open + 1;
        }
    }
    if (!array && lastCode >= 0)
        correctCode(pdf, lastCode);
}

void correctSections(QByteArray &pdf, QByteArrayView begin, QByteArrayView end)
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
            correctLine(pdf, line, next);
            line = next + 1;
        }
        start = stop + end.size();
    }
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
    return pdf;
}

} // namespace reader
