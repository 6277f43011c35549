/*
 * Runs the rotating link label against a local HTTP server. Tfz waits on timer2, fetches the list,
 * and with two or more pairs lets Timer1 step the label through the captions. The tests shorten
 * these waits and then watch the label, linkUrl(), the memo, both timers and the signals
 * linksLoaded and fetchFailed. Server and window live in the same thread, so each wait has to go
 * through the event loop, or neither would make progress.
 */
#include "base/gbk_text.h"
#include "base/web_endpoints.h"
#include "http_test_server.h"
#include "promo/link_list_download.h"
#include "promo/zhua.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

const QString kInitialCaption = QStringLiteral("欢迎使用");
const QString kListPath = QStringLiteral("/en/tangshi.php");

// Waits of 10 and 30 ms replace the 5000 and 8000 ms checked in defaultsAsShipped(), so several
// steps fit into a fraction of a second. The fetch timeout stays long unless a test is about it.
promo::RotatorTiming quickTiming(std::chrono::milliseconds fetchTimeout = 5s)
{
    return promo::RotatorTiming{10ms, 30ms, fetchTimeout};
}

QTimer *timerOf(const Tfz &fz, const char *name)
{
    // The object names are part of what the tests rely on: the result is null when no timer has
    // that name, and the callers use it directly.
    return fz.findChild<QTimer *>(QLatin1String(name));
}

QString memoOf(const Tfz &fz)
{
    return fz.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
}

bool anyMessageBox()
{
    // The list includes hidden windows, so a message box counts even when it is not on screen.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; });
}

// A body of exactly `size` bytes: the list, then blanks that trimming removes.
QByteArray paddedList(const QByteArray &list, qsizetype size)
{
    // The list must not be longer than `size`. "A|u1|B|u2" has 9 bytes, so a size of 20 adds 11
    // blanks.
    return list + QByteArray(size - list.size(), ' ');
}

// What the client meets. Refuse is done with an address on which nothing listens, the others by
// the server itself.
enum class ServerMode { Answer, Quiet, HangUp, Refuse };

} // namespace

// Test rows and recorded signal arguments carry these types inside a QVariant. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ServerMode)
Q_DECLARE_METATYPE(promo::FetchError)

class TestRotator : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAsShipped();
    void rotatesCaptions_data();
    void rotatesCaptions();
    void fewerThanTwoPairsKeepTheLabel_data();
    void fewerThanTwoPairsKeepTheLabel();
    void failureIsSilentAndFinal_data();
    void failureIsSilentAndFinal();
    void unansweredFetchTimesOutWithoutFreezing();
    void closingDuringTheFetch();
    void requestAsTheServerExpects();
};

void TestRotator::defaultsAsShipped()
{
    QWidget mainWindow;
    QLabel label(kInitialCaption, &mainWindow);
    mainWindow.show();
    // The empty braces take the timing's own defaults, which are the subject here. No event loop
    // runs in this test, so timer2 does not fire and the empty URL is not fetched.
    Tfz fz(&label, {}, QUrl(), &mainWindow);

    QCOMPARE(timerOf(fz, "timer2")->interval(), 5000);
    QVERIFY(timerOf(fz, "timer2")->isActive());
    QVERIFY(timerOf(fz, "timer2")->isSingleShot());
    QCOMPARE(timerOf(fz, "Timer1")->interval(), 8000);
    // The rotation timer is idle until a list has arrived, while the link already leads to the
    // home page.
    QVERIFY(!timerOf(fz, "Timer1")->isActive());
    QCOMPARE(fz.linkUrl(), web::homePageUrlWithoutSlash());
    QCOMPARE(fz.windowTitle(), QStringLiteral("fz"));
    QCOMPARE(fz.size(), QSize(451, 249));
    // Owned by the main window, yet never part of it on screen.
    QVERIFY(fz.isWindow());
    QVERIFY(!fz.isVisible());
}

void TestRotator::rotatesCaptions_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("urls");

    QTest::newRow("three pairs cycle") << QByteArray("A|u1|B|u2|C|u3") << QStringList{"A", "B", "C", "A"}
                                       << QStringList{"u1", "u2", "u3", "u1"};
    // The items A, B, u1, C, u2 pair up as A with B and u1 with C. The second caption is therefore
    // the text "u1" with the address "C", and the last item is dropped.
    QTest::newRow("blank splits the first caption")
        << QByteArray("A B|u1|C|u2") << QStringList{"A", "u1", "A", "u1"} << QStringList{"B", "C", "B", "C"};
    QTest::newRow("GBK captions with 0x7C trail bytes")
        << gbk::encode(u"東坡|http://a.example/1|遼|http://a.example/2") << QStringList{"東坡", "遼", "東坡", "遼"}
        << QStringList{"http://a.example/1", "http://a.example/2", "http://a.example/1", "http://a.example/2"};
    // Goes with the width check in rotatesCaptions(), where the label starts out 202 pixels wide.
    QTest::newRow("caption longer than the label")
        << gbk::encode(u"软件主页：www.a-rather-long-host-name.example|u1|B|u2")
        << QStringList{"软件主页：www.a-rather-long-host-name.example", "B"} << QStringList{"u1", "u2"};
    // The limit itself is still accepted, and trimming removes the padding, so the items are those
    // of the short list. One byte more is a failure, see failureIsSilentAndFinal_data().
    QTest::newRow("body of exactly the size limit")
        << paddedList("A|u1|B|u2", promo::kMaxLinkListBytes) << QStringList{"A", "B", "A", "B"}
        << QStringList{"u1", "u2", "u1", "u2"};
}

void TestRotator::rotatesCaptions()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, urls);

    HttpTestServer server;
    QVERIFY(server.listen());
    server.answer(200, body);
    QLabel label(kInitialCaption);
    // The status bar's label: a fixed place and a designed size.
    label.resize(202, 16);
    Tfz fz(&label, quickTiming(), server.url(kListPath));

    // What the user would see right after the fetch, before the first step.
    QString labelAtLoad;
    QString linkAtLoad;
    // Read inside the signal, because the first step may already have changed both by the time the
    // test looks again.
    connect(&fz, &Tfz::linksLoaded, &fz, [&] {
        labelAtLoad = label.text();
        linkAtLoad = fz.linkUrl();
    });
    // Connected after the window's own handler, so this sees each step done.
    QStringList shownCaptions, shownMemos, shownUrls, cutCaptions;
    connect(timerOf(fz, "Timer1"), &QTimer::timeout, &fz, [&] {
        // sizeHint() is the width that the current text needs; a narrower label would cut it off.
        if (label.width() < label.sizeHint().width())
            cutCaptions << label.text();
        shownCaptions << label.text();
        shownMemos << memoOf(fz);
        shownUrls << fz.linkUrl();
    });

    // More steps than asked for may have run when the wait ends, so the comparisons below take
    // just the first ones.
    QTRY_VERIFY(shownCaptions.size() >= captions.size());
    QCOMPARE(labelAtLoad, kInitialCaption);
    QCOMPARE(linkAtLoad, web::homePageUrlWithoutSlash());
    QCOMPARE(shownCaptions.mid(0, captions.size()), captions);
    QCOMPARE(shownUrls.mid(0, urls.size()), urls);
    QStringList memos;
    // The memo shows caption and address joined without a separator: "A" and "u1" give "Au1".
    for (qsizetype i = 0; i < captions.size(); ++i)
        memos << captions[i] + urls[i];
    QCOMPARE(shownMemos.mid(0, memos.size()), memos);
    // Every caption is shown whole.
    QCOMPARE(cutCaptions, QStringList());
    QVERIFY(!timerOf(fz, "timer2")->isActive());
    // Several steps have run by now, yet the list was fetched once: rotating does not load it
    // again.
    QCOMPARE(server.requests().size(), 1);
}

void TestRotator::fewerThanTwoPairsKeepTheLabel_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qsizetype>("pairs");

    QTest::newRow("one pair") << QByteArray("A|u1") << qsizetype(1);
    // Three items make one pair. The odd "B" has no address and does not help to reach the two
    // pairs that rotation needs.
    QTest::newRow("one pair and an odd item") << QByteArray("A|u1|B") << qsizetype(1);
    QTest::newRow("single item") << QByteArray("A") << qsizetype(0);
    QTest::newRow("empty body") << QByteArray() << qsizetype(0);
}

void TestRotator::fewerThanTwoPairsKeepTheLabel()
{
    QFETCH(QByteArray, body);
    QFETCH(qsizetype, pairs);

    HttpTestServer server;
    QVERIFY(server.listen());
    server.answer(200, body);
    QLabel label(kInitialCaption);
    Tfz fz(&label, quickTiming(), server.url(kListPath));
    QSignalSpy loaded(&fz, &Tfz::linksLoaded);
    QSignalSpy failed(&fz, &Tfz::fetchFailed);

    QTRY_COMPARE(loaded.size(), 1);
    // The signal carries the number of pairs. An empty but complete answer is a success with 0
    // pairs, not a failure.
    QCOMPARE(loaded.at(0).at(0).value<qsizetype>(), pairs);
    QVERIFY(!timerOf(fz, "Timer1")->isActive());
    QVERIFY(!timerOf(fz, "timer2")->isActive());
    // Several rotation intervals later still nothing has moved.
    QTest::qWait(150);
    QCOMPARE(label.text(), kInitialCaption);
    QCOMPARE(fz.linkUrl(), web::homePageUrlWithoutSlash());
    // The memo is filled by a rotation step, so an empty one shows that none has run.
    QCOMPARE(memoOf(fz), QString());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(server.requests().size(), 1);
}

void TestRotator::failureIsSilentAndFinal_data()
{
    QTest::addColumn<ServerMode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("announceLength");
    QTest::addColumn<QByteArray>("extraHeaders");
    QTest::addColumn<promo::FetchError>("error");
    // How many requests the server should have recorded in the end, which reveals retries and
    // followed redirects.
    QTest::addColumn<int>("requests");

    const QByteArray list("A|u1|B|u2");
    using promo::FetchError;
    QTest::newRow("connection refused") << ServerMode::Refuse << 0 << QByteArray() << true << QByteArray()
                                        << FetchError::Network << 0;
    // Qt resends an idempotent GET once when the connection drops before any
    // answer; our code adds no retries of its own.
    QTest::newRow("closed without an answer")
        << ServerMode::HangUp << 0 << QByteArray() << true << QByteArray() << FetchError::Network << 2;
    // The header promises 100 bytes but 9 arrive before the connection closes. That is a network
    // error in spite of status 200, and the part received must not be used.
    QTest::newRow("body cut short") << ServerMode::Answer << 200 << list << false
                                    << QByteArray("Content-Length: 100\r\n") << FetchError::Network << 1;
    // The body would be a usable list, so these rows show that the status alone is enough to
    // reject it.
    QTest::newRow("HTTP 500 with a valid list")
        << ServerMode::Answer << 500 << list << true << QByteArray() << FetchError::HttpStatus << 1;
    QTest::newRow("HTTP 404") << ServerMode::Answer << 404 << list << true << QByteArray() << FetchError::HttpStatus
                              << 1;
    // The target is the list's own path on the same server, so following the redirect would show
    // up as a second request.
    QTest::newRow("redirect is not followed")
        << ServerMode::Answer << 302 << list << true << QByteArray("Location: /en/tangshi.php\r\n")
        << FetchError::HttpStatus << 1;
    // Here Content-Length tells the size before the body has arrived. In the next row there is no
    // such header, and the size shows only as the bytes come in.
    QTest::newRow("announced oversize body") << ServerMode::Answer << 200 << paddedList(list, 200 * 1024) << true
                                             << QByteArray() << FetchError::TooLarge << 1;
    QTest::newRow("unannounced oversize body") << ServerMode::Answer << 200 << paddedList(list, 200 * 1024) << false
                                               << QByteArray() << FetchError::TooLarge << 1;
    QTest::newRow("one byte over the limit")
        << ServerMode::Answer << 200 << paddedList(list, promo::kMaxLinkListBytes + 1) << false << QByteArray()
        << FetchError::TooLarge << 1;
}

void TestRotator::failureIsSilentAndFinal()
{
    QFETCH(ServerMode, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, response);
    QFETCH(bool, announceLength);
    QFETCH(QByteArray, extraHeaders);
    QFETCH(promo::FetchError, error);
    QFETCH(int, requests);

    HttpTestServer server;
    QVERIFY(server.listen());
    if (mode == ServerMode::Answer)
        server.answer(status, response, announceLength, extraHeaders);
    else if (mode == ServerMode::HangUp)
        server.hangUp();
    // The server listens in the Refuse case too, but on another port, so it must not see a
    // request.
    const QUrl url = mode == ServerMode::Refuse ? HttpTestServer::refusingUrl(kListPath) : server.url(kListPath);
    QLabel label(kInitialCaption);
    Tfz fz(&label, quickTiming(), url);
    // Both spies are connected before the event loop runs again, so even the short waits cannot
    // let a signal slip by.
    QSignalSpy loaded(&fz, &Tfz::linksLoaded);
    QSignalSpy failed(&fz, &Tfz::fetchFailed);

    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).value<promo::FetchError>(), error);
    QVERIFY(!timerOf(fz, "timer2")->isActive());
    QVERIFY(!timerOf(fz, "Timer1")->isActive());
    // 150 ms is well beyond both timer waits, so a retry or a late rotation step would show in the
    // checks that follow.
    QTest::qWait(150);
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(label.text(), kInitialCaption);
    QCOMPARE(fz.linkUrl(), web::homePageUrlWithoutSlash());
    QCOMPARE(memoOf(fz), QString());
    QVERIFY(!anyMessageBox());
    QCOMPARE(server.requests().size(), requests);
}

void TestRotator::unansweredFetchTimesOutWithoutFreezing()
{
    HttpTestServer server;
    QVERIFY(server.listen());
    server.stayQuiet();
    QLabel label(kInitialCaption);
    Tfz fz(&label, quickTiming(400ms), server.url(kListPath));
    QSignalSpy failed(&fz, &Tfz::fetchFailed);

    // A recorded request proves that the fetch is under way, so the ticks counted below fall into
    // the time of waiting.
    QTRY_COMPARE(server.requests().size(), 1);
    // From here the server is silent; the rest of the program must not be.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, &fz, [&] { ++ticks; });
    ticker.start(10ms);
    QCOMPARE(failed.size(), 0);

    QTRY_COMPARE(failed.size(), 1);
    ticker.stop();
    QCOMPARE(failed.at(0).at(0).value<promo::FetchError>(), promo::FetchError::TimedOut);
    // A 10 ms ticker has room for about 40 ticks in 400 ms. Asking for five allows for a slow
    // machine but still fails when the fetch blocks the event loop.
    QVERIFY2(ticks >= 5, qPrintable(QStringLiteral("only %1 ticks while waiting").arg(ticks)));
    QVERIFY(!timerOf(fz, "timer2")->isActive());
    QVERIFY(!timerOf(fz, "Timer1")->isActive());
    QCOMPARE(label.text(), kInitialCaption);
    QCOMPARE(fz.linkUrl(), web::homePageUrlWithoutSlash());
    QVERIFY(!anyMessageBox());
}

void TestRotator::closingDuringTheFetch()
{
    HttpTestServer server;
    QVERIFY(server.listen());
    server.stayQuiet();
    QLabel label(kInitialCaption);
    {
        // The inner scope destroys the window while the server still holds its connection open.
        Tfz fz(&label, quickTiming(), server.url(kListPath));
        QTRY_COMPARE(server.requests().size(), 1);
    }
    // Whatever the abandoned transfer still has to deliver must find nothing
    // of the window.
    QTest::qWait(100);
    QCOMPARE(label.text(), kInitialCaption);

    // The label may go first, as the main window closes before the rotator.
    auto doomed = std::make_unique<QLabel>(kInitialCaption);
    // This also ends the quiet mode set above, so the second window gets a list.
    server.answer(200, "A|u1|B|u2");
    Tfz fz(doomed.get(), quickTiming(), server.url(kListPath));
    QSignalSpy loaded(&fz, &Tfz::linksLoaded);
    QTRY_COMPARE(loaded.size(), 1);
    doomed.reset();
    // The address belongs to the second pair, so the rotation has to get past its first step, with
    // the label already deleted, for the test to pass.
    QTRY_COMPARE(fz.linkUrl(), QStringLiteral("u2"));
}

void TestRotator::requestAsTheServerExpects()
{
    HttpTestServer server;
    QVERIFY(server.listen());
    server.answer(200, "A|u1|B|u2");
    // The real list address, pointed at the test server.
    QUrl url(web::linkListUrl());
    // Host and port are replaced and the path is kept, so the target recorded by the server is
    // that of the real address.
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server.url(QString()).port());

    QLabel label(kInitialCaption);
    Tfz fz(&label, quickTiming(), url);
    QSignalSpy loaded(&fz, &Tfz::linksLoaded);
    QSignalSpy failed(&fz, &Tfz::fetchFailed);
    // Waits for either outcome: a failed fetch ends the wait at once and is reported by the next
    // line instead of by a timeout.
    QTRY_VERIFY(loaded.size() + failed.size() > 0);
    QCOMPARE(failed.size(), 0);

    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, QByteArray("/en/tangshi.php"));
    // The names are in lower case because the server stores them so; the values are compared byte
    // for byte.
    QCOMPARE(request.headers.value("accept"), QByteArray("text/html, */*"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("text/html"));
    QCOMPARE(request.headers.value("user-agent"),
             QByteArray("Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0; SLCC2; "
                        ".NET CLR 2.0.50727; .NET CLR 3.5.30729; .NET CLR 3.0.30729; "
                        "Media Center PC 6.0; Tablet PC 2.0; .NET4.0C; .NET4.0E)"));
}

// Creates the QApplication that the widgets need, which QTEST_GUILESS_MAIN would not do.
QTEST_MAIN(TestRotator)
#include "tst_rotator.moc"
