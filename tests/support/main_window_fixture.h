#pragma once
// What the tests of the main window share: a small encrypted collection in a
// temporary folder that is also the working folder (the window reads its
// instructions file from there), a window over it with a recording speech
// engine, and the warnings and errors the application would have shown.
//
//   initTestCase  MainWindowFixture::create(poems)
//   init          openWindow()      cleanup  closeWindow()
//
// The tests run under VENNALI_TEST_MAIN, so the application object is the
// program's own, set up as the program sets itself up.

#include "fake_speech_engine.h"
#include "fixture_database.h"
#include "window_controls.h"

#include "app/message_presenter.h"
#include "app/tangshi.h"
#include "about/web_engine_module.h"
#include "app/vennali_application.h"
#include "base/process.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace support {

// Installs a presenter on the application that records instead of showing
// boxes, and puts the previous one back when it goes.
class CapturedMessages
{
public:
    CapturedMessages();
    ~CapturedMessages();
    CapturedMessages(const CapturedMessages &) = delete;
    CapturedMessages &operator=(const CapturedMessages &) = delete;

    const QStringList &warnings() const { return m_record->warnings; }
    const QStringList &errors() const { return m_record->errors; }
    void clear();

    struct Record
    {
        QStringList warnings;
        QStringList errors;
    };

private:
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
    std::unique_ptr<MessagePresenter> m_previous;
};

class MainWindowFixture
{
public:
    // Writes `poems` (ids 1, 2, … in order) and makes their folder current.
    // `moreStatements` then run on the same file (more tables, as a newer
    // collection file has).
    explicit MainWindowFixture(const std::vector<fixture::Poem> &poems, const QStringList &moreStatements = {});

    QString database() const { return m_database; }
    // The working folder, where the instructions file is looked for.
    QString folder() const { return m_dir.path(); }

    // A fresh window, speech service (offering `voices`) and message record.
    void openWindow(const QList<reader::VoiceEntry> &voices = englishAndChinese());
    // The same with the window's speech engines made by `speech` instead.
    void openWindow(const QList<reader::VoiceEntry> &voices, reader::SpeechEngineFactory speech);
    void closeWindow();

    Tftangshi &window() { return *m_window; }
    const MainWindowControls &ui() const { return *m_controls; }
    FakeSpeechService &speech() { return *m_speech; }
    const CapturedMessages &messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }

    // Makes `row` of the list current and clicks it, as a person would.
    void showRow(int row);

    static QList<reader::VoiceEntry> englishAndChinese();
    // A small collection for tests of the window's commands: a long title
    // with a two-line body, and a short one.
    static std::vector<fixture::Poem> twoPoems();

private:
    QTemporaryDir m_dir;
    QString m_database;
    CapturedMessages m_messages;
    std::shared_ptr<FakeSpeechService> m_speech;
    std::unique_ptr<Tftangshi> m_window;
    std::optional<MainWindowControls> m_controls;
};

// The ids of the list's rows, in ascending order.
QList<int> idsOf(const collection::PoemListQuery &query);

} // namespace support

// The test's main(): the process and the application object as the program
// makes them, then the test object.
#define VENNALI_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        prepareProcess();                                                                                              \
        VennaliApplication app(argc, argv);                                                                            \
        /* Font metrics as under QTEST_MAIN. */                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        /* The windows' tests carry the web module's code instead of loading it. */                                    \
        web::provideLinkedWebModule();                                                                                 \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
