/*
 * Counts the tones of many poems into one pattern per tune and line structure, then compares a
 * single poem with such patterns. poemTones prepares each poem for derivePatterns, and judgePoem
 * takes patterns of the kind that yields. Both paths split the body with shapeOf and read tones
 * through tonePositions; the two agree on what a position is, so the k-th tone and the k-th
 * pattern mark refer to the same place. judgePoem picks the pattern, and judgeAgainst fills in
 * departures, marks and summary.
 */
#include "prosody/tune_pattern.h"

#include "collection/traditional_text.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace prosody {

int PoemShape::length() const
{
    int sum = 0;
    for (int clause : clauses)
        sum += clause;
    return sum;
}

QString PoemShape::key() const
{
    QStringList parts;
    for (int clause : clauses)
        parts.append(QString::number(clause));
    return parts.join(u',');
}

// Reverses key(), but all or nothing: one part that is not a positive number makes the whole shape
// empty. Empty parts are skipped, so "7,,5" reads as 7,5, while "7,0,5" gives no clauses.
PoemShape PoemShape::fromKey(QStringView key)
{
    PoemShape shape;
    for (QStringView part : key.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int clause = part.toInt(&ok);
        if (!ok || clause <= 0)
            return {};
        shape.clauses.append(clause);
    }
    return shape;
}

// A clause is a maximal run of positions, so the lengths add up to the number of tonePositions of
// the same text. "明月几时有，把酒问青天。" gives 5,5.
PoemShape shapeOf(QStringView body)
{
    PoemShape shape;
    int run = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        char32_t c = body.at(i).unicode();
        if (body.at(i).isHighSurrogate() && i + 1 < body.size() && body.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(body.at(i), body.at(i + 1));
            ++i;
        }
        if (takesPosition(c)) {
            ++run;
        } else if (run > 0) {
            // Reached only with a run open, so a full stop followed by a line break closes one
            // clause and adds no clause of length 0.
            shape.clauses.append(run);
            run = 0;
        }
    }
    if (run > 0)
        shape.clauses.append(run);
    return shape;
}

PoemTones poemTones(const QString &tune, const QString &body, const ToneTable &table)
{
    return poemTones(tune, body, collection::toTraditionalAligned(body), table);
}

PoemTones poemTones(const QString &tune, const QString &body, const QString &traditional, const ToneTable &table)
{
    PoemTones poem{tune, shapeOf(body), {}};
    for (const TonePosition &position : tonePositions(body, traditional, table))
        poem.tones.push_back(position.toneClass);
    return poem;
}

namespace {

QChar patternMarkOf(int level, int oblique, int poems)
{
    const int counted = level + oblique;
    // With 10 poems, 4 counted ones are too few (8 < 10) and 5 are enough. At 9 counted, 8 level
    // exceed 7.2 and give ○; at 10 counted, 8 level do not exceed 8.0 and give ⊙, because
    // agreement has to be above the share, not equal to it.
    if (counted == 0 || 2 * counted < poems)
        return kEitherMark;
    if (level > kAgreement * counted)
        return kLevelMark;
    if (oblique > kAgreement * counted)
        return kObliqueMark;
    return kEitherMark;
}

} // namespace

std::vector<TuneShapePattern> derivePatterns(const std::vector<PoemTones> &poems)
{
    // Ordered maps: the result is the same whatever order the poems come in.
    struct Tune
    {
        int poems = 0;
        std::map<int, int> byLength;
        std::map<QString, std::vector<const PoemTones *>> byShape;
    };
    std::map<QString, Tune> tunes;
    for (const PoemTones &poem : poems) {
        const int length = poem.shape.length();
        // Unequal lengths are refused because the counting below indexes tones by the shape's
        // positions; a poem with fewer tones would be read past its end.
        if (poem.tune.isEmpty() || length == 0 || qsizetype(length) != qsizetype(poem.tones.size()))
            continue;
        Tune &tune = tunes[poem.tune];
        ++tune.poems;
        ++tune.byLength[length];
        // Stores the address, not a copy, so poems must not change while the maps are in use.
        tune.byShape[poem.shape.key()].push_back(&poem);
    }

    std::vector<TuneShapePattern> result;
    for (const auto &[name, tune] : tunes) {
        const std::size_t first = result.size();
        for (const auto &[key, members] : tune.byShape) {
            // Rare shapes get no pattern, yet their poems stay in the length and tune totals. With
            // 12 poems of 7,5 and 4 of 5,7, only 7,5 is returned, with poems 12 and lengthPoems
            // 16.
            if (int(members.size()) < kLeastPoems)
                continue;
            const PoemShape shape = members.front()->shape;
            QString pattern;
            for (int position = 0; position < shape.length(); ++position) {
                int level = 0, oblique = 0;
                for (const PoemTones *poem : members) {
                    const ToneClass tone = poem->tones[std::size_t(position)];
                    if (tone == ToneClass::Level)
                        ++level;
                    else if (tone == ToneClass::Oblique || tone == ToneClass::Entering)
                        ++oblique;
                }
                pattern += patternMarkOf(level, oblique, int(members.size()));
            }
            result.push_back({name, shape, pattern, int(members.size()), tune.byLength.at(shape.length()), tune.poems});
        }
        // Sorts only this tune's part, leaving the tunes in name order. Stability keeps shapes
        // with equal counts in key order, so the result stays reproducible.
        std::stable_sort(result.begin() + qsizetype(first), result.end(),
                         [](const TuneShapePattern &a, const TuneShapePattern &b) { return a.poems > b.poems; });
    }
    return result;
}

namespace {

QString departureName(const Departure &departure)
{
    return QStringLiteral("第%1句第%2字当%3")
        .arg(departure.clause)
        .arg(departure.position)
        .arg(departure.required == kLevelMark ? QStringLiteral("平") : QStringLiteral("仄"));
}

int percent(int part, int whole)
{
    return whole > 0 ? int(std::lround(100.0 * part / whole)) : 0;
}

void judgeAgainst(PoemJudgement &judgement, const QString &body, const std::vector<TonePosition> &positions)
{
    const QString &pattern = judgement.against.pattern;
    const PoemShape own = shapeOf(body);
    judgement.positions = int(positions.size());

    // The clause and place of each position, by the poem's own clauses.
    int clause = 0, inClause = 0;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        ++inClause;
        // Moves on once the count exceeds the current clause. With clauses 7,5 the eighth position
        // makes inClause 8, which becomes 1 in the next clause, reported as clause 2, position 1.
        while (clause < own.clauses.size() && inClause > own.clauses.at(clause)) {
            inClause -= own.clauses.at(clause);
            ++clause;
        }
        const QChar required = k < std::size_t(pattern.size()) ? pattern.at(qsizetype(k)) : kEitherMark;
        const ToneClass tone = positions[k].toneClass;
        // Mixed and Unknown match neither side, and ⊙ is neither mark, so these cannot depart and
        // remain in kept.
        const bool departs = (required == kLevelMark && (tone == ToneClass::Oblique || tone == ToneClass::Entering))
                             || (required == kObliqueMark && tone == ToneClass::Level);
        if (departs)
            judgement.departures.push_back({clause + 1, inClause, positions[k].offset, required});
    }
    judgement.kept = judgement.positions - int(judgement.departures.size());

    judgement.patternMarks = alignedMarks(body, positions, [&](std::size_t k) {
        return k < std::size_t(pattern.size()) ? pattern.at(qsizetype(k)) : kEitherMark;
    });

    QString summary = QStringLiteral("合律 %1/%2").arg(judgement.kept).arg(judgement.positions);
    if (!judgement.departures.empty()) {
        QStringList named;
        for (const Departure &departure : judgement.departures) {
            if (named.size() == kMostDeparturesNamed)
                break;
            named.append(departureName(departure));
        }
        summary += u'；' + named.join(u'，');
        // The number is the total, not the remainder: 8 departures name six and then state 8.
        if (judgement.departures.size() > std::size_t(kMostDeparturesNamed))
            summary += QStringLiteral("等%1处").arg(judgement.departures.size());
    }
    // Appended, since judgePoem may already have written that the clauses break differently.
    judgement.summary += summary;
}

} // namespace

PoemJudgement judgePoem(const QString &body, const QString &tune, const std::vector<TuneShapePattern> &shapes,
                        const ToneTable &table)
{
    return judgePoem(body, collection::toTraditionalAligned(body), tune, shapes, table);
}

PoemJudgement judgePoem(const QString &body, const QString &traditional, const QString &tune,
                        const std::vector<TuneShapePattern> &shapes, const ToneTable &table)
{
    PoemJudgement judgement;
    // Only the poem's tune is trimmed; a stored tune name has to match the trimmed form exactly.
    const QString name = tune.trimmed();
    const PoemShape shape = shapeOf(body);
    const std::vector<TonePosition> positions = tonePositions(body, traditional, table);
    judgement.toneMarks
        = alignedMarks(body, positions, [&](std::size_t k) { return toneMark(positions[k].toneClass); });
    if (name.isEmpty()) {
        judgement.summary = QStringLiteral("未标词调，无从比对格律");
        return judgement;
    }
    if (shape.length() == 0) {
        judgement.summary = QStringLiteral("无字可比");
        return judgement;
    }

    std::vector<const TuneShapePattern *> own;
    for (const TuneShapePattern &candidate : shapes) {
        // A stored pattern that does not fit its own shape is ignored rather
        // than read past its end.
        if (candidate.tune == name && candidate.shape.length() == candidate.pattern.size()
            && candidate.shape.length() > 0)
            own.push_back(&candidate);
    }
    if (own.empty()) {
        judgement.verdict = PoemJudgement::Verdict::NoPattern;
        judgement.summary = QStringLiteral("%1尚无格律：同一体式的词不足%2首").arg(name).arg(kLeastPoems);
        return judgement;
    }

    // True when b has more poems; being strict, it keeps the earlier candidate on a tie.
    const auto most = [](const TuneShapePattern *a, const TuneShapePattern *b) { return a->poems < b->poems; };
    const TuneShapePattern *exact = nullptr;
    const TuneShapePattern *sameLength = nullptr;
    for (const TuneShapePattern *candidate : own) {
        if (candidate->shape == shape && (!exact || most(exact, candidate)))
            exact = candidate;
        if (candidate->shape.length() == shape.length() && (!sameLength || most(sameLength, candidate)))
            sameLength = candidate;
    }
    if (exact || sameLength) {
        judgement.verdict = exact ? PoemJudgement::Verdict::Judged : PoemJudgement::Verdict::OtherBreaks;
        // An exact shape wins even over a more common one of the same length: with 7,5 resting on
        // 12 poems and 5,7 on 40, a 7,5 poem is judged against 7,5.
        judgement.against = exact ? *exact : *sameLength;
        if (!exact)
            judgement.summary = QStringLiteral("断句与%1常见体式不同，按%2字体比对：").arg(name).arg(shape.length());
        judgeAgainst(judgement, body, positions);
        return judgement;
    }

    // The nearest length; between two as near, the one more poems have.
    const TuneShapePattern *nearest = nullptr;
    for (const TuneShapePattern *candidate : own) {
        if (!nearest)
            nearest = candidate;
        const int distance = std::abs(candidate->shape.length() - shape.length());
        const int best = std::abs(nearest->shape.length() - shape.length());
        // For a poem of 60 positions, lengths 58 with 40 poems and 62 with 90 are equally near,
        // and 62 is taken. lengthPoems decides because the summary speaks of length, not of
        // breaks.
        if (distance < best || (distance == best && candidate->lengthPoems > nearest->lengthPoems))
            nearest = candidate;
    }
    // No tone is compared here: departures and patternMarks stay empty, and kept and positions
    // stay 0.
    judgement.verdict = PoemJudgement::Verdict::UnusualLength;
    judgement.against = *nearest;
    const int share = percent(nearest->lengthPoems, nearest->tunePoems);
    // "多为" only where most of the tune's poems have that length.
    judgement.summary = QStringLiteral("%1%2%3字（占%4%），此首%5字")
                            .arg(name, share >= 50 ? QStringLiteral("多为") : QStringLiteral("常见"))
                            .arg(nearest->shape.length())
                            .arg(share)
                            .arg(shape.length());
    return judgement;
}

} // namespace prosody
