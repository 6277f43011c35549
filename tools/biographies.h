#pragma once
// The poets' biographies of chinese-poetry's author.song.json, made fit to be
// read: the entries parsed, each biography cleaned into paragraphs, and the
// names that cannot be told apart left without one. No file system and no
// database here.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace builder {

inline const QString kAuthorFileName = QStringLiteral("author.song.json");

// One entry of the author file. A text that is absent or null is a null
// QString.
struct AuthorEntry
{
    QString name;
    QString description;
    QString shortDescription;
};

// A JSON array of objects, each with the string "name" and the strings (or
// null) "description" and "short_description"; other members are ignored.
// Throws BuildError naming sourceName and the entry.
std::vector<AuthorEntry> parseAuthors(const QByteArray &json, const QString &sourceName);

// The biography as paragraphs to show, nothing added to the text:
// - the file joins two biographies of one poet with "--" (often an empty one,
//   or both empty: "--"); each becomes a paragraph of its own, and an empty
//   one is dropped. A "--" between years, as in "（1187--1269）", stays.
// - a biography that opens with the poet's name and a colon ("苏轼：") loses
//   them: the page shows the name above it.
// - a list of works run on after a biography ("…传世。主要作品有：…") starts a
//   paragraph of its own; the heading alone, with no list after it, is dropped.
// - a text cut off in mid-sentence is kept as it is.
// - a tune and its title are written apart with U+00B7, as the list writes
//   them.
// - white space between two Chinese characters (or their punctuation), which
//   the file has where a line of its source was broken ("因 反对", "艺术
//   造诣"), is left out; a space beside a digit or Latin letter stays.
// The short description, where the file has one, is an earlier and shorter
// cut of the description's text; it is used only when the description gives
// no paragraph. Null or blank texts count as absent.
QStringList cleanBiography(const QString &name, const QString &description, const QString &shortDescription);

// The text without the white space that stands between two Chinese
// characters or their full-width punctuation.
QString withoutSpacesBetweenCjk(const QString &text);

struct AuthorRow
{
    QString zz;
    // The paragraphs, each on a line of its own ('\n').
    QString biography;

    friend bool operator==(const AuthorRow &, const AuthorRow &) = default;
};

struct Biographies
{
    // In file order, only poets with a biography.
    std::vector<AuthorRow> rows;
    // Biographies left out: their name is one character or given more than
    // once.
    int ambiguous = 0;
};

// The rows of table author. A name must name one poet to carry a biography:
// the file gives some names more than once, for different poets (eight
// entries "李", two "赵士"), and some are a surname alone, what remains of a
// name whose rare character was lost on the way into the corpus. The poems
// carry the same damaged names, so the poems under "李" are by several poets,
// and nothing tells which of them a biography is about; one shown there would
// be attached to poems it may not be about. These names get none.
Biographies biographyRows(const std::vector<AuthorEntry> &entries);

} // namespace builder
