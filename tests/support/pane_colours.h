#pragma once
// What the reading pane shows in red, as a reader would point it out.

#include <QStringList>

class QTextDocument;

namespace support {

// The texts of `document` shown in red, in order; adjacent red runs are one.
QStringList redTexts(const QTextDocument &document);

} // namespace support
