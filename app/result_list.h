#pragma once
// The result list (`DBGridEh1`): a read-only table of the poems found. It says
// when the user has chosen a row, which is not the same as its current row
// changing: focus arriving by Tab, a new list or a press that is dragged off
// the row all move the current row without the user choosing a poem.

#include <QHeaderView>
#include <QTableView>

// The list's headings. Qt sizes a heading as if it were drawn in bold, as it
// draws the heading of a column whose cells are selected when headings are
// highlighted; that alone opens the bold face of the font, one more font file
// read before the first paint. Where headings are never highlighted they are
// measured in the font they are drawn in.
class ResultListHeadings : public QHeaderView
{
    Q_OBJECT
public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

class ResultList : public QTableView
{
    Q_OBJECT
public:
    explicit ResultList(QWidget *parent = nullptr);

    // A heading click sorts the rows by its column (the model's sort()), a
    // second click reverses them. This puts back the statement's own order
    // with no heading marked, as 刷新全部 shows the whole collection.
    void clearSorting();

signals:
    // A click (the row under the release) or a key pressed while the list
    // has focus that moves the row or is a moving key (Up, Down, PageUp,
    // PageDown, Home, End), typing the start of a title included. `row` is
    // then the current row.
    void rowChosen(const QModelIndex &row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
};
