#pragma once
// The text the reading pane shows for a poet.

#include "collection/author_pages.h"

#include <QString>

namespace reader {

// As a poem's text is laid out: indent and the poet's name, "共收词 N 首", an
// empty line, then each paragraph of the biography indented on a line of its
// own; a poet without one gets the line "暂无<name>的生平介绍。" in their place.
// Lines end in "\r\n"; the ends of the whole text are trimmed of blanks and
// control characters (the ideographic indent stays).
QString composeAuthorPageText(const collection::AuthorPage &page);

} // namespace reader
