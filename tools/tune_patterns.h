#pragma once
// The tunes' patterns counted from the poems being written, and the list of
// poems whose length none of their tune's patterns has (a text for whoever
// checks the corpus for lost or added characters).

#include "prosody/tone_table.h"
#include "prosody/tune_pattern.h"
#include "tools/corpus.h"

#include <QString>

#include <vector>

namespace builder {

struct TunePatterns
{
    std::vector<prosody::TuneShapePattern> patterns;
    // Poems of a tune that has patterns, by how their shape compares.
    int judgedPoems = 0;
    int otherBreaks = 0;   // a pattern's length, other clause breaks
    int unusualLength = 0; // no pattern's length
    QString report;
};

TunePatterns deriveTunePatterns(const std::vector<PoemRow> &rows, const prosody::ToneTable &table);

} // namespace builder
