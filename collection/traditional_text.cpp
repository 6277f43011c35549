#include "collection/traditional_text.h"

#include <QStringList>

#include <opencc.h>

#include <memory>

namespace collection {

namespace {

class Converter
{
public:
    Converter()
        : m_handle(opencc_open(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP))
    {
    }
    ~Converter()
    {
        if (isOpen())
            opencc_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool isOpen() const { return m_handle != reinterpret_cast<opencc_t>(-1); }

    QString convert(const QString &text) const
    {
        if (!isOpen())
            return text;
        const QByteArray utf8 = text.toUtf8();
        const std::unique_ptr<char, decltype(&opencc_convert_utf8_free)> converted(
            opencc_convert_utf8(m_handle, utf8.constData(), std::size_t(utf8.size())), &opencc_convert_utf8_free);
        if (!converted)
            return text;
        return QString::fromUtf8(converted.get());
    }

private:
    opencc_t m_handle;
};

const Converter &converter()
{
    static const Converter instance;
    return instance;
}

bool needsConversion(const QString &text)
{
    // Latin text, digits and punctuation of ASCII are never converted; they
    // also spare a pinyin search from loading the dictionaries.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return true;
    }
    return false;
}

} // namespace

QString toSimplified(const QString &text)
{
    if (!needsConversion(text))
        return text;
    // OpenCC stops at a NUL character; the pieces around it are converted
    // one by one so nothing after it is lost.
    if (text.contains(QChar(0))) {
        QStringList pieces = text.split(QChar(0));
        for (QString &piece : pieces)
            piece = toSimplified(piece);
        return pieces.join(QChar(0));
    }
    return converter().convert(text);
}

bool simplifiedConversionAvailable()
{
    return converter().isOpen();
}

} // namespace collection
