#include "app/tune_panel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kTuneRole = Qt::UserRole;

} // namespace

TunePanel::TunePanel(std::vector<collection::TuneCount> tunes, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_filter(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("TunePanel"));
    setAccessibleName(QStringLiteral("更多词牌"));
    setFrameStyle(QFrame::Box | QFrame::Plain);

    m_filter->setObjectName(QStringLiteral("TuneFilter"));
    m_filter->setAccessibleName(QStringLiteral("筛选词牌"));
    m_filter->setAccessibleDescription(QStringLiteral("简体、繁体或拼音"));
    m_filter->setPlaceholderText(QStringLiteral("筛选：简体、繁体或拼音"));
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);

    m_list->setObjectName(QStringLiteral("TuneList"));
    m_list->setAccessibleName(QStringLiteral("词牌"));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const collection::TuneCount &tune : tunes) {
        auto *item = new QListWidgetItem(QStringLiteral("%1（%2）").arg(tune.tune).arg(tune.poems), m_list);
        item->setData(kTuneRole, tune.tune);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("%1，%2首").arg(tune.tune).arg(tune.poems));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    setFocusProxy(m_filter);
    setTabOrder(m_filter, m_list);
    resize(260, 360);

    connect(m_filter, &QLineEdit::textChanged, this, &TunePanel::applyFilter);
    connect(m_filter, &QLineEdit::returnPressed, this, [this] { choose(m_list->currentItem()); });
    connect(m_list, &QListWidget::itemActivated, this, &TunePanel::choose);
}

void TunePanel::popUpAt(const QPoint &at)
{
    m_filter->clear();
    applyFilter(QString());
    QPoint topLeft = at;
    // Kept on the screen, as a menu would be.
    if (const QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(topLeft);
    show();
    m_filter->setFocus(Qt::PopupFocusReason);
}

void TunePanel::applyFilter(const QString &text)
{
    const collection::TuneFilter filter(text);
    QListWidgetItem *first = nullptr;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool shown = filter.accepts(item->data(kTuneRole).toString());
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    m_list->setCurrentItem(first);
    if (first)
        m_list->scrollToItem(first);
}

void TunePanel::choose(QListWidgetItem *item)
{
    if (!item || item->isHidden())
        return;
    const QString tune = item->data(kTuneRole).toString();
    close();
    emit tuneChosen(tune);
}

bool TunePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down in the filter field move through the list, so the panel
    // can be used without leaving the field.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
            || key->key() == Qt::Key_PageDown) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_list, &copy);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TunePanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}
