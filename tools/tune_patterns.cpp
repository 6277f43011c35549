#include "tools/tune_patterns.h"

#include "collection/traditional_text.h"

#include <QHash>
#include <QStringList>

namespace builder {

TunePatterns deriveTunePatterns(const std::vector<PoemRow> &rows, const prosody::ToneTable &table)
{
    TunePatterns result;
    // All bodies to traditional characters in one call to OpenCC: a quarter
    // of the time of converting each line on its own. A body whose
    // conversion changes its length is converted position by position.
    QStringList bodies;
    bodies.reserve(qsizetype(rows.size()));
    for (const PoemRow &row : rows)
        bodies.append(row.nr);
    const QStringList traditional = collection::toTraditional(bodies);
    std::vector<prosody::PoemTones> poems;
    poems.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const qsizetype k = qsizetype(i);
        const bool aligned = traditional.size() == bodies.size() && traditional.at(k).size() == bodies.at(k).size();
        poems.push_back(prosody::poemTones(rows[i].sort, rows[i].nr,
                                           aligned ? traditional.at(k) : collection::toTraditionalAligned(rows[i].nr),
                                           table));
    }
    result.patterns = prosody::derivePatterns(poems);

    QHash<QString, std::vector<prosody::TuneShapePattern>> byTune;
    for (const prosody::TuneShapePattern &pattern : result.patterns)
        byTune[pattern.tune].push_back(pattern);

    QStringList lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto shapes = byTune.constFind(poems[i].tune);
        if (shapes == byTune.cend() || poems[i].shape.length() == 0)
            continue;
        bool sameShape = false, sameLength = false;
        for (const prosody::TuneShapePattern &pattern : *shapes) {
            sameShape = sameShape || pattern.shape == poems[i].shape;
            sameLength = sameLength || pattern.shape.length() == poems[i].shape.length();
        }
        if (sameShape) {
            ++result.judgedPoems;
        } else if (sameLength) {
            ++result.otherBreaks;
        } else {
            ++result.unusualLength;
            const prosody::PoemJudgement judgement = prosody::judgePoem(rows[i].nr, rows[i].sort, *shapes, table);
            lines.append(
                QStringLiteral("%1\t%2\t%3\t%4").arg(rows[i].id).arg(rows[i].title, rows[i].zz, judgement.summary));
        }
    }
    QStringList tunes = byTune.keys();
    result.report = QStringLiteral("# Poems whose length none of their tune's patterns has (a pattern rests on at "
                                   "least %1 poems of one shape)\n"
                                   "# %2 patterns of %3 tunes; of the %4 poems of those tunes, %5 have a pattern's "
                                   "shape, %6 a pattern's length with other clause breaks, %7 neither (listed)\n"
                                   "# id\ttitle\tauthor\twhat the reader is told\n")
                        .arg(prosody::kLeastPoems)
                        .arg(result.patterns.size())
                        .arg(tunes.size())
                        .arg(result.judgedPoems + result.otherBreaks + result.unusualLength)
                        .arg(result.judgedPoems)
                        .arg(result.otherBreaks)
                        .arg(result.unusualLength)
                    + lines.join(u'\n') + u'\n';
    return result;
}

} // namespace builder
