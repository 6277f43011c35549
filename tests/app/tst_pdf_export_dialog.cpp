// The PDF dialog keeps a bad path open with the reason, writes through its
// writer, browses folders in a dialog of ours that leaves no settings file;
// and Qt's own dialogs the program shows speak Chinese, whatever the locale.

#include "app/pdf_export_dialog.h"
#include "app/print_options.h"
#include "app/vennali_application.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <QTreeView>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Runs `answer` on the next modal dialog to open, once it is shown.
void whenModal(std::function<void(QWidget &)> answer)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(*modal);
    });
    timer->start();
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QStringList texts(const QList<QAbstractButton *> &buttons)
{
    QStringList result;
    for (const QAbstractButton *button : buttons)
        result << button->text();
    return result;
}

} // namespace

class PdfExportDialogTest : public QObject
{
    Q_OBJECT
public:
    explicit PdfExportDialogTest(QString home)
        : m_home(std::move(home))
    {
    }

private slots:
    void init();
    void badPathKeepsTheDialogOpen_data();
    void badPathKeepsTheDialogOpen();
    void savedThroughTheWriter();
    void overwriteIsAskedInChinese();
    void browseKeepsTheNameAndWritesNoSettings();
    void termInBlackIsAChoice();
    void qtDialogsSpeakChinese();
    void printDialogOffersTermInBlack();

private:
    QTemporaryDir m_dir;
    QString m_home;
};

void PdfExportDialogTest::init()
{
    QVERIFY(m_dir.isValid());
}

void PdfExportDialogTest::badPathKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("writerFails");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no such folder") << u"no/such/词.pdf"_s << false << u"不存在"_s;
    QTest::newRow("a file where the folder is") << u"plain.txt/词.pdf"_s << false << u"不是文件夹"_s;
    QTest::newRow("a folder without a name") << u"."_s << false << u"是文件夹"_s;
    QTest::newRow("empty") << u" "_s << false << u"请输入"_s;
    QTest::newRow("the writer fails") << u"词.pdf"_s << true << u"无法保存"_s;
}

void PdfExportDialogTest::badPathKeepsTheDialogOpen()
{
    QFETCH(QString, path);
    QFETCH(bool, writerFails);
    QFETCH(QString, problem);
    QFile plain(m_dir.filePath(u"plain.txt"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    PdfExportDialog dialog(m_dir.filePath(u"词.pdf"_s));
    int writes = 0;
    dialog.setWriter([&](const QString &) -> std::optional<QString> {
        ++writes;
        return writerFails ? std::optional<QString>(u"磁盘已满"_s) : std::nullopt;
    });
    dialog.show();
    auto *edit = dialog.findChild<QLineEdit *>(u"FileEdit"_s);
    edit->setText(path.trimmed().isEmpty() || path == u"."_s ? (path == u"."_s ? m_dir.path() : path)
                                                             : m_dir.filePath(path));
    dialog.findChild<QDialogButtonBox *>(u"Buttons"_s)->button(QDialogButtonBox::Save)->click();

    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    const auto *label = dialog.findChild<QLabel *>(u"ProblemLabel"_s);
    QVERIFY(label->isVisible());
    QVERIFY2(label->text().contains(problem), qPrintable(label->text()));
    QCOMPARE(writes, writerFails ? 1 : 0);
    // The path stays to be corrected, not typed again.
    QVERIFY(!edit->text().trimmed().isEmpty() || path.trimmed().isEmpty());
}

void PdfExportDialogTest::savedThroughTheWriter()
{
    const QString file = m_dir.filePath(u"水调歌头.pdf"_s);
    PdfExportDialog dialog(file);
    QString written;
    dialog.setWriter([&](const QString &chosen) -> std::optional<QString> {
        written = chosen;
        return std::nullopt;
    });
    dialog.show();
    dialog.findChild<QDialogButtonBox *>(u"Buttons"_s)->button(QDialogButtonBox::Save)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(written, file);
    QCOMPARE(dialog.fileName(), file);
    QCOMPARE(PdfExportDialog::savedMessage(file), u"已保存 PDF："_s + file);
}

void PdfExportDialogTest::overwriteIsAskedInChinese()
{
    const QString file = m_dir.filePath(u"已有.pdf"_s);
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    PdfExportDialog dialog(file);
    bool written = false;
    dialog.setWriter([&](const QString &) -> std::optional<QString> {
        written = true;
        return std::nullopt;
    });
    dialog.show();
    QStringList buttons;
    whenModal([&](QWidget &modal) {
        auto *box = qobject_cast<QMessageBox *>(&modal);
        QVERIFY(box);
        buttons = texts(box->buttons());
        box->button(QMessageBox::No)->click();
    });
    dialog.accept();
    QCOMPARE(buttons.size(), 2);
    for (const QString &text : buttons)
        QVERIFY2(!text.contains(u"Yes"_s) && !text.contains(u"No"_s), qPrintable(buttons.join(u',')));
    QVERIFY2(buttons.join(u',').contains(u"是"_s), qPrintable(buttons.join(u',')));
    QVERIFY(!written);
    QVERIFY(dialog.isVisible());
}

void PdfExportDialogTest::browseKeepsTheNameAndWritesNoSettings()
{
    const QStringList before = filesUnder(m_home);
    QVERIFY(QDir(m_dir.path()).mkpath(u"讲义"_s));
    PdfExportDialog dialog(m_dir.filePath(u"水调歌头.pdf"_s));
    dialog.show();
    whenModal([&](QWidget &chooser) {
        QCOMPARE(chooser.objectName(), u"FolderChooser"_s);
        auto *tree = chooser.findChild<QTreeView *>(u"FolderTree"_s);
        auto *model = qobject_cast<QFileSystemModel *>(tree->model());
        // It opens on the path's folder.
        QCOMPARE(model->filePath(tree->currentIndex()), m_dir.path());
        tree->setCurrentIndex(model->index(m_dir.filePath(u"讲义"_s)));
        chooser.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    dialog.findChild<QPushButton *>(u"BrowseButton"_s)->click();
    QCOMPARE(dialog.fileName(), m_dir.filePath(u"讲义/水调歌头.pdf"_s));

    // Cancelled, the path stays.
    whenModal([](QWidget &chooser) { qobject_cast<QDialog *>(&chooser)->reject(); });
    dialog.findChild<QPushButton *>(u"BrowseButton"_s)->click();
    QCOMPARE(dialog.fileName(), m_dir.filePath(u"讲义/水调歌头.pdf"_s));
    QCOMPARE(filesUnder(m_home), before);
}

void PdfExportDialogTest::termInBlackIsAChoice()
{
    PdfExportDialog dialog(m_dir.filePath(u"a.pdf"_s));
    QVERIFY(!dialog.termInBlack());
    dialog.findChild<QCheckBox *>(u"TermBlackBox"_s)->click();
    QVERIFY(dialog.termInBlack());
    dialog.setTermInBlack(false);
    QVERIFY(!dialog.findChild<QCheckBox *>(u"TermBlackBox"_s)->isChecked());
}

// Qt's translations are installed by the application object itself.
void PdfExportDialogTest::qtDialogsSpeakChinese()
{
    QMessageBox box(QMessageBox::Question, u"t"_s, u"q"_s, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"取消"_s);
    QVERIFY2(box.button(QMessageBox::Yes)->text().startsWith(u"是"_s),
             qPrintable(box.button(QMessageBox::Yes)->text()));

    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    QStringList actions;
    for (const QAction *action : preview.findChildren<QAction *>()) {
        if (!action->text().isEmpty())
            actions << action->text();
    }
    const QStringList english{u"Print"_s, u"Zoom in"_s, u"Zoom out"_s, u"Next page"_s, u"Page setup"_s};
    for (const QString &word : english)
        QVERIFY2(!actions.contains(word), qPrintable(actions.join(u',')));
    QVERIFY2(actions.contains(u"打印"_s), qPrintable(actions.join(u',')));

    QPrintDialog print(&printer);
    QStringList buttons;
    for (const QPushButton *button : print.findChildren<QPushButton *>())
        buttons << button->text();
    QVERIFY2(!buttons.join(u',').contains(u"Options"_s) && !buttons.join(u',').contains(u"Cancel"_s),
             qPrintable(buttons.join(u',')));
}

void PdfExportDialogTest::printDialogOffersTermInBlack()
{
    QPrinter printer;
    QPrintDialog print(&printer);
    QCheckBox *box = addTermInBlackOption(print, true);
    QVERIFY(box->isChecked());
    QCOMPARE(box->window(), &print);
    // A page of the dialog's options, named.
    bool named = false;
    for (const QTabWidget *tabs : print.findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i)
            named = named || tabs->tabText(i) == u"讲义"_s;
    }
    QVERIFY(named);
}

int main(int argc, char **argv)
{
    // A home of its own, so that a settings file written by a dialog shows.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toLocal8Bit());
    // Another language than the program's: its Chinese must not depend on it.
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en_US");
    VennaliApplication app(argc, argv);
    PdfExportDialogTest test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pdf_export_dialog.moc"
