#include "app/pdf_export_dialog.h"
#include "ui_pdf_export_dialog.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Why a PDF cannot be written to the file, checked before trying: the
// folder must exist, be a folder and accept new files.
std::optional<QString> folderProblem(const QFileInfo &file)
{
    if (file.isDir())
        return QStringLiteral("%1 是文件夹，请在后面加上文件名。").arg(QDir::toNativeSeparators(file.filePath()));
    const QFileInfo folder(file.absolutePath());
    const QString shown = QDir::toNativeSeparators(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("文件夹 %1 不存在。").arg(shown);
    if (!folder.isDir())
        return QStringLiteral("%1 不是文件夹。").arg(shown);
    if (!folder.isWritable())
        return QStringLiteral("不能在文件夹 %1 中保存文件。").arg(shown);
    return std::nullopt;
}

} // namespace

PdfExportDialog::PdfExportDialog(const QString &suggestedFile, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PdfExportDialog>())
{
    ui->setupUi(this);
    ui->Buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存"));
    ui->Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(ui->Buttons, &QDialogButtonBox::accepted, this, &PdfExportDialog::accept);
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &PdfExportDialog::reject);
    connect(ui->BrowseButton, &QPushButton::clicked, this, &PdfExportDialog::browse);
    ui->ProblemLabel->hide();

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

bool PdfExportDialog::termInBlack() const
{
    return ui->TermBlackBox->isChecked();
}

void PdfExportDialog::setTermInBlack(bool black)
{
    ui->TermBlackBox->setChecked(black);
}

void PdfExportDialog::setWriter(Writer writer)
{
    m_writer = std::move(writer);
}

QString PdfExportDialog::savedMessage(const QString &file)
{
    return QStringLiteral("已保存 PDF：%1").arg(QDir::toNativeSeparators(file));
}

void PdfExportDialog::showProblem(const QString &problem)
{
    ui->ProblemLabel->setText(problem);
    ui->ProblemLabel->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) {
        ui->FileEdit->setFocus();
        ui->FileEdit->selectAll();
    }
}

void PdfExportDialog::accept()
{
    if (ui->FileEdit->text().trimmed().isEmpty()) {
        showProblem(QStringLiteral("请输入 PDF 文件的路径。"));
        return;
    }
    const QFileInfo chosen(fileName());
    // fileName() adds ".pdf", so a folder typed as the path is checked as typed.
    const QFileInfo typed(QDir::cleanPath(QDir::fromNativeSeparators(ui->FileEdit->text().trimmed())));
    if (const std::optional<QString> problem = folderProblem(typed.isDir() ? typed : chosen)) {
        showProblem(*problem);
        return;
    }
    if (chosen.exists()
        && QMessageBox::question(
               this, windowTitle(),
               QStringLiteral("%1 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(chosen.filePath())),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    if (m_writer) {
        if (const std::optional<QString> reason = m_writer(chosen.filePath())) {
            showProblem(QStringLiteral("无法保存 %1：%2").arg(QDir::toNativeSeparators(chosen.filePath()), *reason));
            return;
        }
    }
    showProblem(QString());
    QDialog::accept();
}

void PdfExportDialog::browse()
{
    const QFileInfo current(fileName());
    const std::optional<QString> folder = chooseFolder(this, current.absolutePath());
    if (!folder)
        return;
    ui->FileEdit->setText(QDir::toNativeSeparators(QDir(*folder).filePath(current.fileName())));
    showProblem(QString());
    ui->FileEdit->setFocus();
}

std::optional<QString> PdfExportDialog::chooseFolder(QWidget *parent, const QString &startFolder)
{
    QDialog chooser(parent);
    chooser.setObjectName(QStringLiteral("FolderChooser"));
    chooser.setWindowTitle(QStringLiteral("选择文件夹"));
    chooser.resize(420, 360);

    auto *model = new QFileSystemModel(&chooser);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(QDir::rootPath());
    auto *tree = new QTreeView(&chooser);
    tree->setObjectName(QStringLiteral("FolderTree"));
    tree->setAccessibleName(QStringLiteral("文件夹"));
    tree->setModel(model);
    for (int column = 1; column < model->columnCount(); ++column)
        tree->hideColumn(column);
    tree->header()->hide();
    tree->setRootIndex(model->index(QDir::rootPath()));
    // The start folder, or the nearest folder above it that exists.
    QDir start(startFolder);
    while (!start.exists() && start.cdUp()) {
    }
    const QModelIndex startIndex = model->index(start.absolutePath());
    tree->setCurrentIndex(startIndex);
    tree->scrollTo(startIndex);
    tree->expand(startIndex);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &chooser);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("选择"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &chooser, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &chooser, &QDialog::reject);
    QObject::connect(tree, &QTreeView::activated, &chooser, &QDialog::accept);

    auto *layout = new QVBoxLayout(&chooser);
    layout->addWidget(tree);
    layout->addWidget(buttons);
    tree->setFocus();

    if (chooser.exec() != QDialog::Accepted || !tree->currentIndex().isValid())
        return std::nullopt;
    return model->filePath(tree->currentIndex());
}
