// What accessibility::announce() leaves for assistive technology to find.
// Before Qt 6.8 that is a notification in the source's window, which a
// screen reader speaks as it shows (what Orca makes of it, tst_orca_listens
// hears); from Qt 6.8 on an announcement event, which only a listening bus
// receives, so there only what must not change is checked.
#include "base/accessibility.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The texts of the notifications shown in the window.
QStringList notifications(QWidget &window)
{
    QStringList texts;
    for (QWidget *child : window.findChildren<QWidget *>()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child);
        if (iface && iface->role() == QAccessible::Notification && child->isVisible())
            texts << iface->text(QAccessible::Name);
    }
    return texts;
}

} // namespace

class AnnounceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theLastTextShowsInTheSourcesWindow_data();
    void theLastTextShowsInTheSourcesWindow();
    void theFocusedControlKeepsItsOwnDescription();
};

void AnnounceTest::initTestCase()
{
    accessibility::installInterfaces();
}

void AnnounceTest::theLastTextShowsInTheSourcesWindow_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("one") << QStringList{QStringLiteral("共 52 首，声声慢")}
                         << QStringList{QStringLiteral("共 52 首，声声慢")};
    // One notification, however many texts: none piles up.
    QTest::newRow("one after another") << QStringList{QStringLiteral("繁体显示"), QStringLiteral("简体显示")}
                                       << QStringList{QStringLiteral("简体显示")};
    QTest::newRow("the same twice") << QStringList{QStringLiteral("未找到 xyz"), QStringLiteral("未找到 xyz")}
                                    << QStringList{QStringLiteral("未找到 xyz")};
    QTest::newRow("nothing to say") << QStringList{QString()} << QStringList{};
}

void AnnounceTest::theLastTextShowsInTheSourcesWindow()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QSKIP("Qt 6.8 announces with an event, not a notification");
#endif
    QFETCH(QStringList, texts);
    QFETCH(QStringList, shown);
    QWidget window;
    auto *source = new QLabel(QStringLiteral("共 52 首"), &window);
    window.show();
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const QString &text : std::as_const(texts))
        accessibility::announce(*source, text);

    QCOMPARE(notifications(window), shown);
    QCOMPARE(notifications(other), QStringList{});
    // It takes neither the focus nor a click.
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (child != source) {
            QCOMPARE(child->focusPolicy(), Qt::NoFocus);
            QVERIFY(child->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
    }
}

void AnnounceTest::theFocusedControlKeepsItsOwnDescription()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QLineEdit(&window);
    box->setAccessibleDescription(QStringLiteral("汉字、繁体或拼音"));
    auto *line = new QLabel(&window);
    layout->addWidget(box);
    layout->addWidget(line);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setFocus();

    accessibility::announce(*line, QStringLiteral("共 52 首"));
    accessibility::announce(*box, QStringLiteral("未找到 xyz"));

    // Read again whenever the focus comes back, the box's hint is its own.
    QCOMPARE(box->accessibleDescription(), QStringLiteral("汉字、繁体或拼音"));
    QCOMPARE(line->accessibleDescription(), QString());
}

QTEST_MAIN(AnnounceTest)
#include "tst_announce.moc"
