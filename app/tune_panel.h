#pragma once
// "更多词牌…": a drop-down panel with every tune of the collection and its
// number of poems, most frequent first, and a filter field above the list.
// It is a pop-up, so the main window keeps its activation and its pane. Enter
// or a double click chooses a tune; Escape closes the panel.

#include "collection/tune_index.h"

#include <QFrame>

#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

class TunePanel : public QFrame
{
    Q_OBJECT
public:
    TunePanel(std::vector<collection::TuneCount> tunes, QWidget *parent);

    // Shows the panel with its top-left corner at `at` (global), the filter
    // emptied and focused.
    void popUpAt(const QPoint &at);

    QLineEdit *filterField() const { return m_filter; }
    QListWidget *tuneList() const { return m_list; }

signals:
    void tuneChosen(const QString &tune);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyFilter(const QString &text);
    void choose(QListWidgetItem *item);

    QLineEdit *m_filter = nullptr;
    QListWidget *m_list = nullptr;
};
