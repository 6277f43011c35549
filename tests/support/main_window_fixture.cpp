#include "main_window_fixture.h"

#include <algorithm>

#include <QDir>

namespace support {

namespace {

class RecordingPresenter : public MessagePresenter
{
public:
    explicit RecordingPresenter(std::shared_ptr<CapturedMessages::Record> record)
        : m_record(std::move(record))
    {
    }

    void warning(QWidget *, const QString &message) override { m_record->warnings.append(message); }
    void error(const QString &message) override { m_record->errors.append(message); }

private:
    std::shared_ptr<CapturedMessages::Record> m_record;
};

VennaliApplication &application()
{
    auto *app = qobject_cast<VennaliApplication *>(QCoreApplication::instance());
    if (!app)
        qFatal("the test needs a VennaliApplication: use VENNALI_TEST_MAIN");
    return *app;
}

} // namespace

CapturedMessages::CapturedMessages()
    : m_previous(application().setMessagePresenter(std::make_unique<RecordingPresenter>(m_record)))
{
}

CapturedMessages::~CapturedMessages()
{
    application().setMessagePresenter(std::move(m_previous));
}

void CapturedMessages::clear()
{
    m_record->warnings.clear();
    m_record->errors.clear();
}

MainWindowFixture::MainWindowFixture(const std::vector<fixture::Poem> &poems, const QStringList &moreStatements)
{
    if (!m_dir.isValid())
        qFatal("no temporary folder: %s", qPrintable(m_dir.errorString()));
    m_database = m_dir.filePath(QStringLiteral("songci.idb"));
    fixture::writeDatabase(m_database, poems);
    if (!moreStatements.isEmpty())
        fixture::runStatements(m_database, moreStatements);
    if (!QDir::setCurrent(m_dir.path()))
        qFatal("cannot change to %s", qPrintable(m_dir.path()));
}

QList<reader::VoiceEntry> MainWindowFixture::englishAndChinese()
{
    return {{QStringLiteral("English"), QLocale(QLocale::English), QStringLiteral("English")},
            {QStringLiteral("Chinese (Mandarin)"), QLocale(QLocale::Chinese, QLocale::China),
             QStringLiteral("Chinese (Mandarin) - Chinese (China)")}};
}

std::vector<fixture::Poem> MainWindowFixture::twoPoems()
{
    return {{QStringLiteral("水调歌头·明月几时有"), QStringLiteral("苏轼"),
             QStringLiteral("明月几时有？\r\n把酒问青天。"), QStringLiteral("水调歌头")},
            {QStringLiteral("如梦令"), QStringLiteral("李清照"), QStringLiteral("昨夜雨疏风骤。"),
             QStringLiteral("如梦令")}};
}

void MainWindowFixture::openWindow(const QList<reader::VoiceEntry> &voices)
{
    openWindow(voices, {});
}

void MainWindowFixture::openWindow(const QList<reader::VoiceEntry> &voices, reader::SpeechEngineFactory speech)
{
    closeWindow();
    m_speech = std::make_shared<FakeSpeechService>();
    m_speech->voices = voices;
    m_window = std::make_unique<Tftangshi>(m_database, speech ? std::move(speech) : fakeSpeechFactory(m_speech));
    m_controls.emplace(*m_window);
    m_messages.clear();
}

void MainWindowFixture::closeWindow()
{
    m_controls.reset();
    m_window.reset();
}

void MainWindowFixture::showRow(int row)
{
    ui().DBGridEh1->setCurrentIndex(window().listQuery().index(row, 1));
    window().DBGridEh1CellClick(ui().DBGridEh1->currentIndex());
}

QList<int> idsOf(const collection::PoemListQuery &query)
{
    QList<int> ids;
    for (int row = 0; row < query.rowCount(); ++row)
        ids.append(query.idAt(row).toInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace support
