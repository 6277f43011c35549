#pragma once
// Our own readings for classical verse where the phrase data, written for
// today's language, reads a character as modern prose would.

#include <QString>

#include <span>

namespace builder {

struct ReadingOverride
{
    enum class Kind {
        // A word: its readings, and it takes part in segmentation at least
        // as often as an everyday word.
        Phrase,
        // One character's reading when no word covers it.
        Character,
        // One character's reading when no word covers it and it ends a
        // clause (no character with a reading follows it).
        ClauseEnd,
    };
    Kind kind;
    QString text;
    // Space-separated, one tone-marked syllable per character.
    QString readings;
};

std::span<const ReadingOverride> readingOverrides();

} // namespace builder
