// Loaded into the real program by tst_database_faults and by the package check
// of scripts/clean-root-check.sh (QT_QPA_GENERIC_PLUGINS): under X what a
// window shows cannot be read from outside the process, so this writes to
// stderr, one line each,
//   box-probe <icon> <title> <text>        for every message box shown, and
//   view-probe <object name> <rows>        for every list or table shown, and
//                                          again whenever its rows change.
// It only watches; it changes nothing.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

#include <cstdio>

namespace {

void writeLine(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void reportRows(const QAbstractItemView *view)
{
    if (const QAbstractItemModel *model = view->model())
        writeLine(QStringLiteral("view-probe\t%1\t%2").arg(view->objectName()).arg(model->rowCount()));
}

class BoxProbe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *view = qobject_cast<QAbstractItemView *>(watched))
                watchView(view);
            if (const auto *box = qobject_cast<const QMessageBox *>(watched)) {
                QString text = box->text();
                text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
                writeLine(QStringLiteral("box-probe\t%1\t%2\t%3").arg(int(box->icon())).arg(box->windowTitle(), text));
            }
        }
        return false;
    }

private:
    void watchView(QAbstractItemView *view)
    {
        reportRows(view);
        QAbstractItemModel *model = view->model();
        if (!model || m_models.contains(model))
            return;
        m_models.insert(model);
        const QPointer<QAbstractItemView> guard(view);
        const auto report = [guard] {
            if (guard)
                reportRows(guard);
        };
        connect(model, &QAbstractItemModel::modelReset, this, report);
        connect(model, &QAbstractItemModel::rowsInserted, this, report);
        connect(model, &QAbstractItemModel::rowsRemoved, this, report);
        connect(model, &QAbstractItemModel::layoutChanged, this, report);
        connect(model, &QObject::destroyed, this, [this, model] { m_models.remove(model); });
    }

    QSet<const QAbstractItemModel *> m_models;
};

} // namespace

class BoxProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "box_probe.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        if (key.compare(QLatin1String("vennaliboxprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // The application keeps the plugins' objects and deletes them as it ends.
        auto *probe = new BoxProbe;
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "box_probe.moc"
