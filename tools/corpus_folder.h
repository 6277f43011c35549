#pragma once
// Reading the unpacked corpus folder: the selection file, the ci.song.*.json
// files in their order and the poets' biographies.

#include "tools/biographies.h"
#include "tools/corpus.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace builder {

inline const QString kSelectionFileName = QStringLiteral("宋词三百首.json");

struct CorpusContents
{
    std::vector<Poem> selection;
    std::vector<CorpusFile> files;
    // The author file's entries; none when the folder has no author file.
    std::optional<std::vector<AuthorEntry>> authors;
};

// Called after each file is read, with its name and poem count.
using ReadProgress = std::function<void(const QString &fileName, qsizetype poems)>;

// Throws BuildError when the folder, the selection file or every ci.song file
// is missing, or when any of them or the author file cannot be read or parsed.
// A missing author file is no error: the poems are all there without it.
CorpusContents readCorpusFolder(const QString &folder, const ReadProgress &progress = {});

} // namespace builder
