// readme-screenshot OUTPUT.png [VIEW]
// Shows the main window as a person would use it — a text search for 明月 and
// a poem with the term in red — and saves a picture of it. VIEW continues from
// there: "author" (the poet's page), "anthology" (宋词三百首 in its order, the
// window enlarged), "traditional" (the same search in traditional script),
// "pdf" (the poem saved as a PDF file, OUTPUT then being that file).
// Run it from the folder holding songci.idb, under a display
// (scripts/screenshot.sh uses Xvfb).

#include "app/appearance.h"
#include "app/tangshi.h"
#include "app/vennali_application.h"
#include "base/process.h"
#include "reader/pane_pages.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QStringList views{QString(),
                            QStringLiteral("author"),
                            QStringLiteral("anthology"),
                            QStringLiteral("traditional"),
                            QStringLiteral("pdf"),
                            QStringLiteral("tones"),
                            QStringLiteral("pinyin"),
                            QStringLiteral("recite")};
    const QString view = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if ((argc != 2 && argc != 3) || !views.contains(view)) {
        std::fprintf(stderr,
                     "usage: readme-screenshot OUTPUT.png [author|anthology|traditional|pdf|tones|pinyin|recite]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    prepareProcess();
    VennaliApplication app(argc, argv);
    applyLook(app);
    applyWindowIcon(app);

    Tftangshi window;
    window.show();
    // The controls by the names the window's design gives them.
    auto *r2 = window.findChild<QRadioButton *>(QStringLiteral("r2"));
    auto *eso = window.findChild<QLineEdit *>(QStringLiteral("eso"));
    auto *DBGridEh1 = window.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
    if (!r2 || !eso || !DBGridEh1) {
        std::fprintf(stderr, "readme-screenshot: the main window lacks r2, eso or DBGridEh1\n");
        return 1;
    }
    r2->setChecked(true);
    eso->setText(QStringLiteral("明月"));
    window.Button1Click();

    // The best-known poem with the term, when the search found it.
    const auto &list = window.listQuery();
    int row = 0;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.data(list.index(r, 1)).toString() == QStringLiteral("水调歌头·明月几时有")) {
            row = r;
            break;
        }
    }
    DBGridEh1->setCurrentIndex(list.index(row, 1));
    DBGridEh1->scrollTo(DBGridEh1->currentIndex());
    window.DBGridEh1CellClick(DBGridEh1->currentIndex());
    if (view == QStringLiteral("author")) {
        window.AuthorPageClick();
    } else if (view == QStringLiteral("anthology")) {
        window.resize(1100, 720);
        window.AnthologyClick();
    } else if (view == QStringLiteral("traditional")) {
        window.setTraditional(true);
    } else if (view == QStringLiteral("tones")) {
        window.resize(1100, 820);
        window.setToneMarks(true);
    } else if (view == QStringLiteral("pinyin")) {
        window.resize(1100, 820);
        window.setPinyin(true);
    } else if (view == QStringLiteral("recite")) {
        window.setRecitation(true);
        window.revealNextLine();
        window.revealNextLine();
    }

    int status = 1;
    QTimer::singleShot(1500, &window, [&] {
        if (view == QStringLiteral("pdf")) {
            status = !reader::writePdf(*window.pageDocument(), output, QStringLiteral("水调歌头·明月几时有")) ? 0 : 1;
        } else {
            status = window.grab().save(output) ? 0 : 1;
        }
        if (status != 0)
            std::fprintf(stderr, "readme-screenshot: cannot write %s\n", argv[1]);
        app.quit();
    });
    app.exec();
    return status;
}
