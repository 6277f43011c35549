#pragma once
// Where warnings and errors reach the user. The application owns one
// presenter (VennaliApplication::messages()) and hands it the title its error
// boxes carry; every window and every handler reports through it, and tests
// give the application one that records.

#include <QString>

#include <utility>

class QWidget;

class MessagePresenter
{
public:
    explicit MessagePresenter(QString title = {})
        : m_title(std::move(title))
    {
    }
    virtual ~MessagePresenter() = default;

    // Input the program refuses: a warning box captioned "警告" over `parent`,
    // with one button "确定".
    virtual void warning(QWidget *parent, const QString &message);
    // A failure: an error box captioned with the title handed in.
    virtual void error(const QString &message);

private:
    QString m_title;
};
