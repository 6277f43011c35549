#include "app/result_list.h"

#include <QAccessible>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOptionHeader>
#include <QTimer>

namespace {

bool movesToAnotherRow(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

QSize ResultListHeadings::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *headings = model();
    if (highlightSections() || !headings)
        return QHeaderView::sectionSizeFromContents(logicalIndex);

    // What QHeaderView measures, in the headings' own font.
    ensurePolished();
    const QVariant sizeHint = headings->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (sizeHint.isValid())
        return sizeHint.toSize();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    const QVariant font = headings->headerData(logicalIndex, orientation(), Qt::FontRole);
    option.fontMetrics = QFontMetrics(font.canConvert<QFont>() ? qvariant_cast<QFont>(font) : this->font());
    option.text = headings->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant decoration = headings->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    option.icon = qvariant_cast<QIcon>(decoration);
    if (option.icon.isNull())
        option.icon = qvariant_cast<QPixmap>(decoration);
    if (isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

ResultList::ResultList(QWidget *parent)
    : QTableView(parent)
{
    setHorizontalHeader(new ResultListHeadings(Qt::Horizontal, this));
    // No column marked at first: the list opens in its statement's order. A
    // header of our own is not clickable until told (the view makes only its
    // default one so).
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSectionsClickable(true);
    setSortingEnabled(true);
}

void ResultList::clearSorting()
{
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    if (model())
        model()->sort(-1);
}

void ResultList::keyPressEvent(QKeyEvent *event)
{
    const int rowBefore = currentIndex().row();
    // Whole rows are chosen here, so Home and End go to the first and last
    // row, not to the first and last cell of the row.
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && !(event->modifiers() & Qt::ControlModifier)) {
        QKeyEvent toRow(event->type(), event->key(), event->modifiers() | Qt::ControlModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QTableView::keyPressEvent(&toRow);
        event->setAccepted(toRow.isAccepted());
    } else {
        QTableView::keyPressEvent(event);
    }
    // Typing the start of a title moves the row too: any row the keyboard
    // reaches is the reader's choice.
    if (currentIndex().isValid() && (movesToAnotherRow(event->key()) || currentIndex().row() != rowBefore))
        emit rowChosen(currentIndex());
}

void ResultList::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex under = indexAt(event->position().toPoint());
    if (!under.isValid())
        return;
    // A press dragged onto another row: the row let go on is the choice, and
    // it is the one selected.
    if (under.row() != currentIndex().row())
        setCurrentIndex(under);
    emit rowChosen(currentIndex());
}

bool ResultList::focusNextPrevChild(bool next)
{
    // Tab moves between the cells of the current row; past its last cell (or
    // before its first) the focus leaves the list, so a keyboard user is not
    // walked through every row, nor does Tab pick a poem.
    if (tabKeyNavigation() && currentIndex().isValid()) {
        const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
        if (to.isValid() && to.row() != currentIndex().row())
            return QWidget::focusNextPrevChild(next);
    }
    return QTableView::focusNextPrevChild(next);
}

void ResultList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Qt's table view tells a screen reader that its new current cell has the
    // focus whether the view has it or not: a search from the box would move
    // the reader's focus into the list while the keys still go to the box.
    // Without the focus, the current row changes quietly.
    if (hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void ResultList::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Qt tells a screen reader that the list has the focus, not on which row:
    // the row it is on is said after the list (from the event loop, once the
    // list's own focus has been told).
    QTimer::singleShot(0, this, [this] {
        if (!hasFocus() || !currentIndex().isValid() || !QAccessible::isActive())
            return;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
        QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
        if (QAccessibleInterface *cell
            = table ? table->cellAt(currentIndex().row(), currentIndex().column()) : nullptr) {
            QAccessibleEvent focus(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    });
}
