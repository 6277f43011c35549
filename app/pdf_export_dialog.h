#pragma once
// Where the PDF of the shown poem goes: a path to edit, completed from the
// folders that exist, or a folder chosen from a tree. Qt's own file dialog
// keeps its history in a settings file of the user's (QtProject.conf), its
// widget form too; this program writes no file but the PDF asked for, so the
// folder is chosen in a dialog of ours.
//
// A path that cannot be written (no such folder, a file where the folder
// should be, a folder that refuses files, or the writer's own failure) keeps
// the dialog open with the reason under the path, so the reader corrects it
// instead of typing it again.

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class PdfExportDialog;
}

class PdfExportDialog : public QDialog
{
    Q_OBJECT
public:
    // Writes the PDF to the file; the reason when it could not.
    using Writer = std::function<std::optional<QString>(const QString &file)>;

    explicit PdfExportDialog(const QString &suggestedFile, QWidget *parent = nullptr);
    ~PdfExportDialog() override;

    // The chosen file, absolute, ending in ".pdf".
    QString fileName() const;
    // Whether the searched term is printed in black rather than red.
    bool termInBlack() const;
    void setTermInBlack(bool black);

    // With a writer, the dialog writes the file on 保存 and closes only when
    // that worked; without one it closes once the path looks writable.
    void setWriter(Writer writer);

    // What the status line says after a PDF was saved.
    static QString savedMessage(const QString &file);

    void accept() override;

    // The folder chooser of the browse button: the folders under the root,
    // the given one selected. Returns the chosen folder, nothing on cancel.
    // Public for tests, which answer it.
    static std::optional<QString> chooseFolder(QWidget *parent, const QString &startFolder);

private:
    void browse();
    void showProblem(const QString &problem);

    std::unique_ptr<Ui::PdfExportDialog> ui;
    Writer m_writer;
};
