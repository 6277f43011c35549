#pragma once
// The reading pane in traditional characters. The poem is stored, shown and
// coloured in simplified characters; this converts what the pane shows in
// place. Showing it simplified again is showing the poem again.

class QTextDocument;
class QTextEdit;

namespace reader {

// Replaces each character of the document that has a traditional form by
// it, in place: every character keeps its position and its format, so the red
// of a term coloured on the simplified text is on the same characters after.
// Each paragraph is converted as a whole, so its phrases choose their
// characters (collection::toTraditionalAligned). One undo step.
void convertToTraditional(QTextDocument &document);

// The pane's document converted as above, its selection and scroll position
// kept as they were.
void showPaneInTraditional(QTextEdit &pane);

} // namespace reader
