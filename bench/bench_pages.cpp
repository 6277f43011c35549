// A long poem exported as a PDF against showing it in the pane with its term
// coloured, without and with the painting a reader waits for too, in the same
// run.
#include "reader/pane_pages.h"
#include "reader/poem_text.h"
#include "reader/term_highlighter.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// As long as the longest tune (莺啼序, some 240 characters) and then some.
QString longBody()
{
    const QString lines[] = {
        QStringLiteral("残寒正欺病酒，掩沉香绣户。燕来晚、飞入西城，似说春事迟暮。"),
        QStringLiteral("画船载、清明过却，晴烟冉冉吴宫树。念羁情游荡，随风化为轻絮。"),
        QStringLiteral("十载西湖，傍柳系马，趁娇尘软雾。溯红渐、招入仙溪，锦儿偷寄幽素。"),
        QStringLiteral("倚银屏、春宽梦窄，断红湿、歌纨金缕。暝堤空，轻把斜阳，总还鸥鹭。"),
    };
    QStringList body;
    for (int stanza = 0; stanza < 3; ++stanza)
        body.append(QStringList(std::begin(lines), std::end(lines)).join(QString()));
    return body.join(QStringLiteral("\r\n"));
}

void showPoem(QTextEdit &pane, const QString &text)
{
    pane.clear();
    pane.setPlainText(text);
    reader::replaceAndColour(pane, QStringLiteral("西湖"), QStringLiteral("西湖"));
}

} // namespace

class PagesBenchmark : public QObject
{
    Q_OBJECT
private slots:
    void showLongPoem();
    void showAndPaintLongPoem();
    void exportLongPoemAsPdf();
};

void PagesBenchmark::showLongPoem()
{
    QTextEdit pane;
    pane.setReadOnly(true);
    const QString text
        = reader::composePoemText(QStringLiteral("莺啼序·残寒正欺病酒"), QStringLiteral("吴文英"), longBody());
    QBENCHMARK
    {
        showPoem(pane, text);
    }
}

// What a reader waits for when a poem is shown: its text set, coloured, laid
// out and painted in a pane of the window's designed size.
void PagesBenchmark::showAndPaintLongPoem()
{
    QTextEdit pane;
    pane.setReadOnly(true);
    pane.resize(521, 465);
    pane.show();
    const QString text
        = reader::composePoemText(QStringLiteral("莺啼序·残寒正欺病酒"), QStringLiteral("吴文英"), longBody());
    QBENCHMARK
    {
        showPoem(pane, text);
        pane.grab();
    }
}

void PagesBenchmark::exportLongPoemAsPdf()
{
    QTextEdit pane;
    pane.setReadOnly(true);
    showPoem(pane,
             reader::composePoemText(QStringLiteral("莺啼序·残寒正欺病酒"), QStringLiteral("吴文英"), longBody()));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("poem.pdf"));
    QBENCHMARK
    {
        QVERIFY(!reader::writePdf(*pane.document(), file, QStringLiteral("莺啼序")));
    }
}

QTEST_MAIN(PagesBenchmark)
#include "bench_pages.moc"
