#include "app/vennali_application.h"

#include "base/config.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

namespace {

QString describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

bool installQtChineseTranslations(QCoreApplication &app)
{
    // Owned by the application; qtbase holds the texts of Widgets and Print
    // Support, the only Qt modules whose windows the program shows.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

VennaliApplication::VennaliApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(title());
    setApplicationVersion(QStringLiteral(VENNALI_VERSION));
    installQtChineseTranslations(*this);
}

QString VennaliApplication::title()
{
    return QStringLiteral("Vennali");
}

MessagePresenter &VennaliApplication::messages()
{
    if (auto *app = qobject_cast<VennaliApplication *>(QCoreApplication::instance()))
        return *app->m_messages;
    static MessagePresenter boxes(title());
    return boxes;
}

std::unique_ptr<MessagePresenter> VennaliApplication::setMessagePresenter(std::unique_ptr<MessagePresenter> presenter)
{
    Q_ASSERT(presenter);
    return std::exchange(m_messages, std::move(presenter));
}

bool VennaliApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showError(describe(std::current_exception()));
        return false;
    }
}

namespace {

bool runReporting(const std::function<void()> &work, const std::function<void(const QString &)> &report)
{
    try {
        work();
        return true;
    } catch (...) {
        report(describe(std::current_exception()));
        return false;
    }
}

} // namespace

bool reportFailures(const std::function<void()> &work)
{
    return runReporting(work, &VennaliApplication::showError);
}

bool reportFailuresAfterEvent(const std::function<void()> &work)
{
    return runReporting(work, [](const QString &message) {
        const auto show = [message] { VennaliApplication::showError(message); };
        QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
    });
}
