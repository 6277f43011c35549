#include "tools/biographies.h"

#include "tools/corpus.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace builder {

namespace {

const QString kWorksHeading = QStringLiteral("主要作品有");

// A text member that may be absent or null (then a null QString).
QString optionalText(const QJsonObject &entry, QLatin1StringView key, const QString &where)
{
    const QJsonValue value = entry.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw BuildError(QStringLiteral("%1: \"%2\" is not a string").arg(where, key));
    return value.toString();
}

qsizetype skipSpacesBackward(const QString &text, qsizetype pos)
{
    while (pos > 0 && text.at(pos - 1).isSpace())
        --pos;
    return pos;
}

qsizetype skipSpacesForward(const QString &text, qsizetype pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    return pos;
}

bool isQuery(QChar c)
{
    return c == u'?' || c == u'？';
}

// Whether the dashes text[from, to) join two years: "1187--1269", "(?--960)",
// "1030?--约 1106".
bool joinsYears(const QString &text, qsizetype from, qsizetype to)
{
    const qsizetype before = skipSpacesBackward(text, from);
    const qsizetype after = skipSpacesForward(text, to);
    if (before == 0 || after == text.size())
        return false;
    const QChar last = text.at(before - 1);
    const QChar next = text.at(after);
    return (last.isDigit() || isQuery(last)) && (next.isDigit() || isQuery(next) || next == u'约');
}

// The texts the file joined with "--" (two or more dashes), in order.
QStringList splitJoinedTexts(const QString &description)
{
    QStringList texts;
    qsizetype start = 0;
    qsizetype pos = 0;
    while ((pos = description.indexOf(QLatin1String("--"), pos)) >= 0) {
        qsizetype end = pos;
        while (end < description.size() && description.at(end) == u'-')
            ++end;
        if (!joinsYears(description, pos, end)) {
            texts.append(description.mid(start, pos - start));
            start = end;
        }
        pos = end;
    }
    texts.append(description.mid(start));
    return texts;
}

// The text without a leading "NAME：" or "NAME:".
QString withoutNamePrefix(const QString &text, const QString &name)
{
    if (name.isEmpty() || !text.startsWith(name))
        return text;
    const qsizetype colon = skipSpacesForward(text, name.size());
    if (colon == text.size() || (text.at(colon) != u'：' && text.at(colon) != u':'))
        return text;
    return text.mid(colon + 1);
}

// "主要作品有：" with no list after it: a heading over nothing.
bool isBareWorksHeading(const QString &paragraph)
{
    if (!paragraph.startsWith(kWorksHeading))
        return false;
    const QString rest = paragraph.mid(kWorksHeading.size()).trimmed();
    return rest.isEmpty() || rest == u"：" || rest == u":";
}

QStringList paragraphsOf(const QString &name, const QString &description)
{
    QStringList paragraphs;
    const auto add = [&](const QString &text) {
        const QString paragraph = text.trimmed();
        if (!paragraph.isEmpty() && !isBareWorksHeading(paragraph))
            paragraphs.append(paragraph);
    };
    for (const QString &joined : splitJoinedTexts(description)) {
        const QString text = withoutNamePrefix(joined.trimmed(), name);
        // The list of works begins a paragraph of its own.
        const qsizetype works = text.indexOf(kWorksHeading, 1);
        if (works > 0) {
            add(text.left(works));
            add(text.mid(works));
        } else {
            add(text);
        }
    }
    return paragraphs;
}

qsizetype codePoints(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

} // namespace

std::vector<AuthorEntry> parseAuthors(const QByteArray &json, const QString &sourceName)
{
    const QJsonArray array = parseJsonArray(json, sourceName);
    std::vector<AuthorEntry> entries;
    entries.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Counted from 1, as a person looking into the file would.
        const QString where = QStringLiteral("%1: author %2").arg(sourceName).arg(i + 1);
        const QJsonValue value = array.at(i);
        if (!value.isObject())
            throw BuildError(QStringLiteral("%1: not a JSON object").arg(where));
        const QJsonObject object = value.toObject();
        const QJsonValue name = object.value(QLatin1StringView("name"));
        if (name.isUndefined())
            throw BuildError(QStringLiteral("%1: missing \"name\"").arg(where));
        if (!name.isString())
            throw BuildError(QStringLiteral("%1: \"name\" is not a string").arg(where));
        entries.push_back({name.toString(), optionalText(object, QLatin1StringView("description"), where),
                           optionalText(object, QLatin1StringView("short_description"), where)});
    }
    return entries;
}

namespace {

// Han characters and the punctuation set among them (ideographic and
// full-width forms).
bool isCjk(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0x00A0);
}

} // namespace

QString withoutSpacesBetweenCjk(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (!isBlank(text.at(i))) {
            result.append(text.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isBlank(text.at(end)))
            ++end;
        const QStringView before = QStringView(result);
        const bool cjkBefore = !before.isEmpty()
                               && isCjk(before.size() >= 2 && before.back().isLowSurrogate()
                                            ? QChar::surrogateToUcs4(before.at(before.size() - 2), before.back())
                                            : before.back().unicode());
        const bool cjkAfter = end < text.size()
                              && isCjk(end + 1 < text.size() && text.at(end).isHighSurrogate()
                                           ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
                                           : text.at(end).unicode());
        if (!(cjkBefore && cjkAfter))
            result.append(QStringView(text).sliced(i, end - i));
        i = end;
    }
    return result;
}

QStringList cleanBiography(const QString &name, const QString &description, const QString &shortDescription)
{
    QStringList paragraphs = paragraphsOf(name, description);
    if (paragraphs.isEmpty())
        paragraphs = paragraphsOf(name, shortDescription);
    for (QString &paragraph : paragraphs)
        paragraph = withoutSpacesBetweenCjk(normalizeRhythmic(paragraph));
    return paragraphs;
}

Biographies biographyRows(const std::vector<AuthorEntry> &entries)
{
    QHash<QString, int> entriesNamed;
    for (const AuthorEntry &entry : entries)
        ++entriesNamed[entry.name];

    Biographies biographies;
    for (const AuthorEntry &entry : entries) {
        if (entry.name.trimmed().isEmpty())
            continue;
        const QStringList paragraphs = cleanBiography(entry.name, entry.description, entry.shortDescription);
        if (paragraphs.isEmpty())
            continue;
        if (codePoints(entry.name) == 1 || entriesNamed.value(entry.name) > 1)
            ++biographies.ambiguous;
        else
            biographies.rows.push_back({entry.name, paragraphs.join(u'\n')});
    }
    return biographies;
}

} // namespace builder
