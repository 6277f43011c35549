#pragma once
// The result list (`DBGridEh1`): a read-only table of the poems found. It says
// when the user has chosen a row, which is not the same as its current row
// changing: focus arriving by Tab, a new list or a press that is dragged off
// the row all move the current row without the user choosing a poem.

#include <QTableView>

class ResultList : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

signals:
    // A click (the row under the release) or a moving key pressed while the
    // list has focus: Up, Down, PageUp, PageDown, Home, End. `row` is then the
    // current row.
    void rowChosen(const QModelIndex &row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
};
