#pragma once
// The windows' controls, found by the names the program's design gives them,
// as a person's tools would find them. The windows keep their forms private.

#include "about/Unit3.h"
#include "app/hidden_web_view.h"
#include "app/tangshi.h"
#include "base/clickable_label.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QWebEngineView>

namespace support {

// The control of type T named `name` inside `window`; ends the test run
// (naming the control) when there is none, as every later step would fail.
template <typename T>
T *control(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()), T::staticMetaObject.className(), name);
    return found;
}

// The main window's controls that tests use.
struct MainWindowControls
{
    explicit MainWindowControls(const Tftangshi &window);

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
    QFrame *Panel1;
    QSplitter *ListPaneSplitter;
    QRadioButton *r1, *r2, *r3;
    QLineEdit *eso;
    QPushButton *Button1, *Button2, *Button3, *RandomButton;
    QCheckBox *TraditionalBox;
    // The pane's switches and the recitation's commands.
    QCheckBox *ToneMarksBox, *PinyinBox, *ReciteBox, *HintBox;
    QPushButton *RevealPreviousButton, *RevealNextButton, *RevealAllButton;
    QTableView *DBGridEh1;
    QTextEdit *rc;
    HiddenWebView *EmbeddedWB1;
    ClickableLabel *Label5, *Label6, *Label15, *StaticText1, *StaticText2, *AuthorLabel, *AuthorWorksLabel;
    // The tune menu's items and the commands of the pane's menu.
    QAction *N1, *N2, *N3, *N4, *N5, *N6, *N7, *N8, *N26;
    QAction *N16, *N17, *N20, *N21, *N23, *N24;
    QAction *AnthologyAction, *RandomPoemAction, *AuthorPageAction, *AuthorWorksAction, *TraditionalAction;
    QAction *ToneMarksAction, *PinyinAction, *ReciteAction, *RevealNextAction, *RevealPreviousAction, *RevealAllAction;
};

// The About dialog's controls.
struct AboutControls
{
    explicit AboutControls(const TForm3 &dialog);

    QGroupBox *GroupBox1;
    QPlainTextEdit *FlatMemo1;
    ClickableLabel *Image1, *Label3;
    QWebEngineView *WebBrowser1;
    QPushButton *Button1;
};

} // namespace support
