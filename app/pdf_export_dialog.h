#pragma once
// Where the PDF of the shown poem goes: a path to edit, completed from the
// folders that exist. Qt's own file dialog keeps its history in a settings
// file of the user's; this program writes no file but the PDF asked for.

#include <QDialog>

#include <memory>

namespace Ui {
class PdfExportDialog;
}

class PdfExportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PdfExportDialog(const QString &suggestedFile, QWidget *parent = nullptr);
    ~PdfExportDialog() override;

    // The chosen file, absolute, ending in ".pdf".
    QString fileName() const;

    void accept() override;

private:
    std::unique_ptr<Ui::PdfExportDialog> ui;
};
