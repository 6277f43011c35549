#include "app/pdf_export_dialog.h"
#include "ui_pdf_export_dialog.h"

#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>

PdfExportDialog::PdfExportDialog(const QString &suggestedFile, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PdfExportDialog>())
{
    ui->setupUi(this);
    ui->Buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存"));
    ui->Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(ui->Buttons, &QDialogButtonBox::accepted, this, &PdfExportDialog::accept);
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &PdfExportDialog::reject);

    auto *folders = new QFileSystemModel(this);
    folders->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    folders->setRootPath(QDir::rootPath());
    auto *completer = new QCompleter(folders, this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    ui->FileEdit->setCompleter(completer);

    ui->FileEdit->setText(QDir::toNativeSeparators(suggestedFile));
    // The name selected, its folder and ".pdf" kept: typing replaces the name.
    const QString name = QFileInfo(suggestedFile).completeBaseName();
    ui->FileEdit->setSelection(int(ui->FileEdit->text().size() - name.size() - 4), int(name.size()));
    ui->FileEdit->setFocus();
}

PdfExportDialog::~PdfExportDialog() = default;

QString PdfExportDialog::fileName() const
{
    QString file = QDir::cleanPath(QDir::fromNativeSeparators(ui->FileEdit->text().trimmed()));
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    return QFileInfo(file).absoluteFilePath();
}

void PdfExportDialog::accept()
{
    if (ui->FileEdit->text().trimmed().isEmpty())
        return;
    const QFileInfo chosen(fileName());
    if (chosen.isDir())
        return;
    if (chosen.exists()
        && QMessageBox::question(
               this, windowTitle(),
               QStringLiteral("%1 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(chosen.filePath())),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    QDialog::accept();
}
