// songci-builder CORPUS_DIR OUTPUT_FILE [PINYIN_DATA_DIR UNIHAN_READINGS]
// Builds the encrypted poem database songci.idb from the unpacked Song ci
// corpus of chinese-poetry; with the unpacked @pinyin-pro/data package and the
// Unicode Han database's Unihan_Readings.txt.bz2, every poem's pinyin too.

#include "collection/collection_file.h"
#include "collection/poem_readings.h"
#include "tools/anthology.h"
#include "tools/biographies.h"
#include "tools/corpus.h"
#include "tools/corpus_folder.h"
#include "tools/poem_database.h"
#include "tools/reading_dictionary.h"
#include "tools/staged_file.h"
#include "tools/unihan_readings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <numeric>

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

int build(const QString &corpusFolder, const QString &output, const QString &pinyinFolder, const QString &unihanFile)
{
    QElapsedTimer clock;
    clock.start();

    // Reserve the temporary file first: a missing output folder should fail
    // before a minute of reading.
    builder::StagedFile staged(output);

    const builder::CorpusContents corpus
        = builder::readCorpusFolder(corpusFolder, [](const QString &fileName, qsizetype poems) {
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

    builder::ReadingTables readings;
    if (!pinyinFolder.isEmpty()) {
        readings = readingTables(rows, pinyinFolder, unihanFile);
        say(stdout, QStringLiteral("worked out the pinyin of %1 poems, %2 characters")
                        .arg(readings.rows.size())
                        .arg(readings.characters.toUcs4().size()));
    } else {
        say(stderr, QStringLiteral("warning: no pinyin data given: the poems have no readings"));
    }

    say(stdout, QStringLiteral("writing %1 poems").arg(rows.size()));
    builder::writePoemDatabase(staged.path(), collection::kCollectionKey, rows, biographies.rows, anthology, readings);
    staged.commit();
    say(stdout, QStringLiteral("wrote %1 poems to %2 in %3 s")
                    .arg(rows.size())
                    .arg(staged.destination())
                    .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 5) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR OUTPUT_FILE [PINYIN_DATA_DIR UNIHAN_READINGS]\n", kProgramName);
        return 2;
    }
    try {
        return build(arguments.at(1), arguments.at(2), arguments.value(3), arguments.value(4));
    } catch (const std::exception &error) {
        say(stderr, QString::fromStdString(error.what()));
        return 1;
    }
}
