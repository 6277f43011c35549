#pragma once
// Working out the pinyin of a text for the collection's readings: the words of
// @pinyin-pro/data's phrase table (readings and frequencies) segment each
// clause into its likeliest words; a character no word covers takes its
// commonest reading; our overrides for verse come before both (see
// reading_overrides.h).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace builder {

class ReadingDictionary
{
public:
    // completeJson: the package's json/complete.json, {"word": ["reading
    // reading", frequency, ...], ...}; traditionalJson: its
    // json/traditional.json, {"萬": "万", ...}, so that words written in
    // traditional characters are found; fallback: a reading for characters
    // the table lacks (mandarinReadings()). Throws BuildError naming source
    // when the table is no such JSON or is too small to be the whole table.
    ReadingDictionary(const QByteArray &completeJson, const QByteArray &traditionalJson,
                      QHash<char32_t, QString> fallback, const QString &source);

    // One entry per code point of text: its tone-marked reading, or empty for
    // a character without one.
    QStringList readingsOf(QStringView text) const;

    // The reading of c alone, as readingsOf() gives it where no word covers
    // it and nothing around it changes it; empty when it has none.
    QString readingAlone(char32_t c) const;

    // For a test's own small table.
    static ReadingDictionary fromWords(const QHash<QString, std::pair<QString, double>> &words,
                                       QHash<char32_t, QString> fallback = {});

private:
    struct Word
    {
        QStringList readings;
        double logFrequency = 0;
    };
    ReadingDictionary() = default;
    void addWord(const QString &text, const QString &readings, double frequency);
    void applyOverrides();
    bool hasReading(char32_t c) const;
    void readRun(const std::vector<char32_t> &run, QStringList &out) const;

    QHash<QString, Word> m_words;
    QHash<char32_t, char32_t> m_simplified;
    QHash<char32_t, QString> m_fallback;
    QHash<char32_t, QString> m_characterOverrides;
    QHash<char32_t, QString> m_clauseEndOverrides;
    int m_longestWord = 1;
};

// The first kMandarin reading (the commonest) of every character in the text
// of the Unicode Han database's Unihan_Readings.txt.
QHash<char32_t, QString> mandarinReadings(const QByteArray &unihanText);

} // namespace builder
