#include "window_controls.h"

namespace support {

MainWindowControls::MainWindowControls(const Tftangshi &owner)
#define FIND(Type, name) name(control<Type>(owner, #name))
    : FIND(QGroupBox, GroupBox1)
    , FIND(QGroupBox, GroupBox2)
    , FIND(QGroupBox, GroupBox3)
    , FIND(QGroupBox, GroupBox4)
    , FIND(QFrame, Panel1)
    , FIND(QRadioButton, r1)
    , FIND(QRadioButton, r2)
    , FIND(QRadioButton, r3)
    , FIND(QLineEdit, eso)
    , FIND(QPushButton, Button1)
    , FIND(QPushButton, Button2)
    , FIND(QPushButton, Button3)
    , FIND(QTableView, DBGridEh1)
    , FIND(QTextEdit, rc)
    , FIND(HiddenWebView, EmbeddedWB1)
    , FIND(ClickableLabel, Label5)
    , FIND(ClickableLabel, Label6)
    , FIND(ClickableLabel, Label15)
    , FIND(ClickableLabel, StaticText1)
    , FIND(ClickableLabel, StaticText2)
    , FIND(QAction, N1)
    , FIND(QAction, N2)
    , FIND(QAction, N3)
    , FIND(QAction, N4)
    , FIND(QAction, N5)
    , FIND(QAction, N6)
    , FIND(QAction, N7)
    , FIND(QAction, N8)
    , FIND(QAction, N26)
    , FIND(QAction, N16)
    , FIND(QAction, N17)
    , FIND(QAction, N20)
    , FIND(QAction, N21)
    , FIND(QAction, N23)
    , FIND(QAction, N24)
{
}

AboutControls::AboutControls(const TForm3 &owner)
    : FIND(QGroupBox, GroupBox1)
    , FIND(QPlainTextEdit, FlatMemo1)
    , FIND(ClickableLabel, Image1)
    , FIND(ClickableLabel, Label3)
    , FIND(QWebEngineView, WebBrowser1)
    , FIND(QPushButton, Button1)
#undef FIND
{
}

} // namespace support
