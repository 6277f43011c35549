// songci-builder CORPUS_DIR OUTPUT_FILE [--tones DICTIONARY --shape-report FILE]
//                [--pinyin PINYIN_DATA_DIR --unihan UNIHAN_READINGS]
// Builds the encrypted poem database songci.idb from the unpacked Song ci
// corpus of chinese-poetry. With the Middle Chinese readings
// (zyenpheng.dict.yaml) it also counts the tunes' patterns and writes the
// poems whose length fits none of their tune's patterns to the report; with
// the unpacked @pinyin-pro/data package and the Unicode Han database's
// Unihan_Readings.txt.bz2, every poem's pinyin too.

#include "collection/collection_file.h"
#include "collection/poem_readings.h"
#include "tools/anthology.h"
#include "tools/biographies.h"
#include "tools/corpus.h"
#include "tools/corpus_folder.h"
#include "tools/poem_database.h"
#include "tools/reading_dictionary.h"
#include "tools/staged_file.h"
#include "tools/tune_patterns.h"
#include "tools/unihan_readings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <numeric>
#include <optional>

namespace {

constexpr const char *kProgramName = "songci-builder";

void say(std::FILE *stream, const QString &line)
{
    std::fprintf(stream, "%s: %s\n", kProgramName, line.toLocal8Bit().constData());
    std::fflush(stream);
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw builder::BuildError(QStringLiteral("cannot read %1: %2 (scripts/fetch-pinyin-data.sh fetches it)")
                                      .arg(fileName, file.errorString()));
    return file.readAll();
}

builder::ReadingTables readingTables(const std::vector<builder::PoemRow> &rows, const QString &dataFolder,
                                     const QString &unihanFile)
{
    const QDir folder(dataFolder);
    const QString complete = folder.filePath(QStringLiteral("complete.json"));
    const builder::ReadingDictionary dictionary(readFile(complete),
                                                readFile(folder.filePath(QStringLiteral("traditional.json"))),
                                                builder::mandarinReadings(builder::readBzip2File(unihanFile)),
                                                complete);

    // Each character of the collection with its reading alone, in the order
    // first met.
    collection::DefaultReadings defaults;
    QStringList readings;
    builder::ReadingTables tables;
    for (const builder::PoemRow &row : rows) {
        for (const QString *field : {&row.title, &row.zz, &row.nr}) {
            for (const char32_t c : field->toUcs4()) {
                if (defaults.contains(c))
                    continue;
                const QString reading = dictionary.readingAlone(c);
                defaults.insert(c, reading);
                if (!reading.isEmpty()) {
                    tables.characters += QString::fromUcs4(&c, 1);
                    readings.append(reading);
                }
            }
        }
    }
    defaults.removeIf([](const auto &entry) { return entry.value().isEmpty(); });
    tables.readings = collection::encodeReadings(readings);

    tables.rows.reserve(rows.size());
    for (const builder::PoemRow &row : rows) {
        const auto exceptions = [&](const QString &text) {
            return collection::encodeReadingExceptions(text, dictionary.readingsOf(text), defaults);
        };
        tables.rows.push_back({row.id, exceptions(row.title), exceptions(row.zz), exceptions(row.nr)});
    }
    return tables;
}

struct BuildInputs
{
    QString corpusFolder;
    QString output;
    QString toneDictionary;
    QString shapeReport;
    QString pinyinFolder;
    QString unihanFile;
};

int build(const BuildInputs &inputs)
{
    QElapsedTimer clock;
    clock.start();

    // Reserve the temporary file first: a missing output folder should fail
    // before a minute of reading.
    builder::StagedFile staged(inputs.output);

    const builder::CorpusContents corpus
        = builder::readCorpusFolder(inputs.corpusFolder, [](const QString &fileName, qsizetype poems) {
              say(stdout, QStringLiteral("read %1: %2 poems").arg(fileName).arg(poems));
          });

    std::vector<int> skipped;
    const std::vector<builder::PoemRow> rows = builder::assembleRows(corpus.selection, corpus.files, &skipped);
    say(stdout, QStringLiteral("%1 corpus poems already in the selection, left out")
                    .arg(std::accumulate(skipped.begin(), skipped.end(), 0)));

    builder::Biographies biographies;
    if (corpus.authors) {
        biographies = builder::biographyRows(*corpus.authors);
        say(stdout, QStringLiteral("read %1: %2 poets, %3 biographies; %4 left out, their names naming no single poet")
                        .arg(builder::kAuthorFileName)
                        .arg(corpus.authors->size())
                        .arg(biographies.rows.size())
                        .arg(biographies.ambiguous));
    } else {
        say(stderr,
            QStringLiteral("warning: %1 is missing: the poets have no biographies").arg(builder::kAuthorFileName));
    }
    const std::vector<builder::AnthologyRow> anthology = builder::anthologyRows(corpus.selection);

    builder::TunePatterns patterns;
    if (!inputs.toneDictionary.isEmpty()) {
        QElapsedTimer tones;
        tones.start();
        QString error;
        const std::optional<prosody::ToneTable> table = prosody::ToneTable::load(inputs.toneDictionary, &error);
        if (!table)
            throw builder::BuildError(error);
        patterns = builder::deriveTunePatterns(rows, *table);
        say(stdout, QStringLiteral("read %1 characters' tones from %2; %3 patterns of tunes in %4 s; of their "
                                   "tunes' %5 poems %6 have a pattern's shape, %7 its length with other clause "
                                   "breaks, %8 neither")
                        .arg(table->characterCount())
                        .arg(inputs.toneDictionary)
                        .arg(patterns.patterns.size())
                        .arg(double(tones.elapsed()) / 1000.0, 0, 'f', 1)
                        .arg(patterns.judgedPoems + patterns.otherBreaks + patterns.unusualLength)
                        .arg(patterns.judgedPoems)
                        .arg(patterns.otherBreaks)
                        .arg(patterns.unusualLength));
        QFile report(inputs.shapeReport);
        if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || report.write(patterns.report.toUtf8()) != patterns.report.toUtf8().size())
            throw builder::BuildError(
                QStringLiteral("cannot write %1: %2").arg(inputs.shapeReport, report.errorString()));
    }

    builder::ReadingTables readings;
    if (!inputs.pinyinFolder.isEmpty()) {
        readings = readingTables(rows, inputs.pinyinFolder, inputs.unihanFile);
        say(stdout, QStringLiteral("worked out the pinyin of %1 poems, %2 characters")
                        .arg(readings.rows.size())
                        .arg(readings.characters.toUcs4().size()));
    } else {
        say(stderr, QStringLiteral("warning: no pinyin data given: the poems have no readings"));
    }

    say(stdout, QStringLiteral("writing %1 poems").arg(rows.size()));
    builder::writePoemDatabase(staged.path(), collection::kCollectionKey, rows, biographies.rows, anthology,
                               patterns.patterns, readings);
    staged.commit();
    say(stdout, QStringLiteral("wrote %1 poems to %2 in %3 s")
                    .arg(rows.size())
                    .arg(staged.destination())
                    .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
    return 0;
}

// The inputs from the command line; nothing when it is not of the usage's
// form. Each option takes one value, and the tones and the pinyin each come
// with their second file.
std::optional<BuildInputs> parseArguments(const QStringList &arguments)
{
    QStringList positional;
    QHash<QString, QString> options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (!argument.startsWith(QStringLiteral("--"))) {
            positional.append(argument);
            continue;
        }
        static const QStringList known{QStringLiteral("--tones"), QStringLiteral("--shape-report"),
                                       QStringLiteral("--pinyin"), QStringLiteral("--unihan")};
        if (!known.contains(argument) || i + 1 >= arguments.size() || options.contains(argument))
            return std::nullopt;
        options.insert(argument, arguments[++i]);
    }
    const bool tones = options.contains(QStringLiteral("--tones"));
    const bool pinyin = options.contains(QStringLiteral("--pinyin"));
    if (positional.size() != 2 || tones != options.contains(QStringLiteral("--shape-report"))
        || pinyin != options.contains(QStringLiteral("--unihan")))
        return std::nullopt;
    return BuildInputs{positional[0],
                       positional[1],
                       options.value(QStringLiteral("--tones")),
                       options.value(QStringLiteral("--shape-report")),
                       options.value(QStringLiteral("--pinyin")),
                       options.value(QStringLiteral("--unihan"))};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::optional<BuildInputs> inputs = parseArguments(QCoreApplication::arguments());
    if (!inputs) {
        std::fprintf(stderr,
                     "usage: %s CORPUS_DIR OUTPUT_FILE [--tones DICTIONARY --shape-report FILE] "
                     "[--pinyin PINYIN_DATA_DIR --unihan UNIHAN_READINGS]\n",
                     kProgramName);
        return 2;
    }
    try {
        return build(*inputs);
    } catch (const std::exception &error) {
        say(stderr, QString::fromStdString(error.what()));
        return 1;
    }
}
