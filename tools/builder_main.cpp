// songci-builder CORPUS_DIR OUTPUT_FILE [TONE_DICTIONARY REPORT_FILE]
// Builds the encrypted poem database songci.idb from the unpacked Song ci
// corpus of chinese-poetry. With the Middle Chinese readings
// (zyenpheng.dict.yaml) it also counts the tunes' patterns and writes the
// poems whose length fits none of their tune's patterns to REPORT_FILE.

#include "collection/collection_file.h"
#include "tools/anthology.h"
#include "tools/biographies.h"
#include "tools/corpus.h"
#include "tools/corpus_folder.h"
#include "tools/poem_database.h"
#include "tools/staged_file.h"
#include "tools/tune_patterns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

int build(const QString &corpusFolder, const QString &output, const QString &toneDictionary, const QString &reportFile)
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

    builder::TunePatterns patterns;
    if (!toneDictionary.isEmpty()) {
        QElapsedTimer tones;
        tones.start();
        QString error;
        const std::optional<prosody::ToneTable> table = prosody::ToneTable::load(toneDictionary, &error);
        if (!table)
            throw builder::BuildError(error);
        patterns = builder::deriveTunePatterns(rows, *table);
        say(stdout, QStringLiteral("read %1 characters' tones from %2; %3 patterns of tunes in %4 s; of their "
                                   "tunes' %5 poems %6 have a pattern's shape, %7 its length with other clause "
                                   "breaks, %8 neither")
                        .arg(table->characterCount())
                        .arg(toneDictionary)
                        .arg(patterns.patterns.size())
                        .arg(double(tones.elapsed()) / 1000.0, 0, 'f', 1)
                        .arg(patterns.judgedPoems + patterns.otherBreaks + patterns.unusualLength)
                        .arg(patterns.judgedPoems)
                        .arg(patterns.otherBreaks)
                        .arg(patterns.unusualLength));
        QFile report(reportFile);
        if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || report.write(patterns.report.toUtf8()) != patterns.report.toUtf8().size())
            throw builder::BuildError(QStringLiteral("cannot write %1: %2").arg(reportFile, report.errorString()));
    }

    say(stdout, QStringLiteral("writing %1 poems").arg(rows.size()));
    builder::writePoemDatabase(staged.path(), collection::kCollectionKey, rows, biographies.rows, anthology,
                               patterns.patterns);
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
        std::fprintf(stderr, "usage: %s CORPUS_DIR OUTPUT_FILE [TONE_DICTIONARY REPORT_FILE]\n", kProgramName);
        return 2;
    }
    try {
        return build(arguments.at(1), arguments.at(2), arguments.value(3), arguments.value(4));
    } catch (const std::exception &error) {
        say(stderr, QString::fromStdString(error.what()));
        return 1;
    }
}
