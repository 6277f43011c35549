#pragma once
// The handout's choice on paper: the print dialog's options get a page of
// ours with the checkbox the PDF dialog has, to print the searched term in
// black rather than red.

class QCheckBox;
class QPrintDialog;

// Adds the page (titled 讲义) to the dialog's options and returns its
// checkbox, owned by the dialog; read it once the dialog is accepted.
QCheckBox *addTermInBlackOption(QPrintDialog &dialog, bool checked = false);
