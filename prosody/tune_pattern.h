#pragma once
// A tune's pattern of level and oblique tones, counted from the collection's
// own poems, and how one poem keeps it.
//
// A poem's shape is its line structure: the number of positions (Han
// characters, and □ for a lost one) of each clause, a clause ending at any
// punctuation, space or line break. Stanza breaks are not part of it: the
// corpus does not mark them consistently, and a stanza ends with a clause
// anyway. Poems of one tune and one shape share their positions, so their
// tones can be counted position by position.

#include "prosody/tone_table.h"

#include <QList>
#include <QString>

#include <vector>

namespace prosody {

struct PoemShape
{
    QList<int> clauses;

    int length() const;
    // "7,7,5,5,5,5,5,5", as the collection stores it.
    QString key() const;
    static PoemShape fromKey(QStringView key);

    friend bool operator==(const PoemShape &, const PoemShape &) = default;
};

PoemShape shapeOf(QStringView body);

// One poem as the derivation counts it.
struct PoemTones
{
    QString tune;
    PoemShape shape;
    std::vector<ToneClass> tones; // one per position
};

PoemTones poemTones(const QString &tune, const QString &body, const ToneTable &table);
// The same with the body's traditional form already converted (see
// tonePositions), for converting many bodies in one call.
PoemTones poemTones(const QString &tune, const QString &body, const QString &traditional, const ToneTable &table);

// The rule: a shape of a tune gets a pattern when at least kLeastPoems of the
// tune's poems have it. At each position a 平 (Level) counts for 平, a 上/去
// (Oblique) or 入 (Entering) for 仄; a character whose readings differ
// (Mixed) or that has none (Unknown, □) does not count either way. The
// position is ○ when more than kAgreement of the counted characters are 平, ●
// when more than kAgreement are 仄, otherwise ⊙; also ⊙ when fewer than half
// of the shape's poems could be counted there.
inline constexpr int kLeastPoems = 10;
inline constexpr double kAgreement = 0.8;

struct TuneShapePattern
{
    QString tune;
    PoemShape shape;
    QString pattern;     // one of ○ ● ⊙ per position
    int poems = 0;       // of this tune with this shape
    int lengthPoems = 0; // of this tune with this shape's length, any breaks
    int tunePoems = 0;   // of this tune in all

    friend bool operator==(const TuneShapePattern &, const TuneShapePattern &) = default;
};

// Every shape of every tune that rests on enough poems, ordered by tune, then
// by the number of poems (most first). Poems without tune or positions are
// left out.
std::vector<TuneShapePattern> derivePatterns(const std::vector<PoemTones> &poems);

struct Departure
{
    int clause = 0;       // 1-based, over the whole poem
    int position = 0;     // 1-based within the clause
    qsizetype offset = 0; // into the body, in UTF-16 units
    QChar required;       // ○ or ●
};

struct PoemJudgement
{
    enum class Verdict {
        NoText,        // no tune or no position to judge
        NoPattern,     // the tune has no shape resting on enough poems
        Judged,        // the poem has one of the tune's shapes
        OtherBreaks,   // its length is a shape's, its clauses break otherwise
        UnusualLength, // its length is none of the shapes' lengths
    };
    Verdict verdict = Verdict::NoText;
    // The poem's own tone marks, as toneMarks gives them (also when it is
    // not judged), so a pane showing both converts the text once.
    QString toneMarks;
    // The pattern aligned to the body as toneMarks aligns its marks; empty
    // unless the poem was judged (Judged, OtherBreaks).
    QString patternMarks;
    std::vector<Departure> departures;
    int kept = 0;
    int positions = 0;
    // The pattern it was judged against, or the nearest one.
    TuneShapePattern against;
    QString summary;
};

// More departures than this are named by the first ones and their count.
inline constexpr int kMostDeparturesNamed = 6;

// A 平 where the pattern asks ● or a 仄/入 where it asks ○ is a departure;
// ⊙, and characters of Mixed or Unknown tone, are kept. shapes: the tune's
// patterns as readTuneShapes returns them (others are ignored).
PoemJudgement judgePoem(const QString &body, const QString &tune, const std::vector<TuneShapePattern> &shapes,
                        const ToneTable &table);
// The same with the body's traditional form already converted (see
// tonePositions).
PoemJudgement judgePoem(const QString &body, const QString &traditional, const QString &tune,
                        const std::vector<TuneShapePattern> &shapes, const ToneTable &table);

} // namespace prosody
