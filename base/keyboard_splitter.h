#pragma once
// A splitter whose handles are reached with Tab and moved with the arrow
// keys, as well as dragged with the mouse; to assistive technology each handle
// is a separator, named after the splitter, with actions that move it.

#include <QSplitter>
#include <QSplitterHandle>

class KeyboardSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    KeyboardSplitterHandle(Qt::Orientation orientation, QSplitter *parent);

    // Moves the handle by `pixels` (right or down when positive), as far as
    // the widgets on either side allow.
    void moveBy(int pixels);
    // One step of the arrow keys; Ctrl with them moves five.
    static constexpr int kStep = 10;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int position() const;
};

class KeyboardSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit KeyboardSplitter(QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};
