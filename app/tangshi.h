#pragma once
// The main window: quick search, browse by tune, the result list, the reading
// pane and the status bar of links.

#include "collection/collection_file.h"
#include "collection/collection_opening.h"
#include "collection/pinyin_match.h"
#include "collection/poem_list_query.h"
#include "collection/sqlite_connection.h"
#include "app/search_highlight.h"
#include "prosody/tune_pattern.h"
#include "reader/background_read_aloud.h"
#include "reader/pane_layers.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>

class QAction;
class QCheckBox;
class QDialog;
class QTextDocument;
class QLabel;
class TunePanel;
class TForm3;
class Tfz;
class QMenu;
class QWindow;
class QModelIndex;

namespace reader {
class PaneZoom;
class PaneHover;
} // namespace reader
namespace prosody {
class ToneTable;
}

namespace Ui {
class Tftangshi;
}

class Tftangshi : public QWidget
{
    Q_OBJECT
public:
    // Opens the collection and its list; throws collection::DatabaseError when
    // the file cannot be opened or read.
    // The speech engine is made on the first request to read aloud.
    explicit Tftangshi(const QString &databaseFile = collection::kCollectionFileName,
                       reader::SpeechEngineFactory speech = defaultSpeechEngine(), QWidget *parent = nullptr);
    // Takes the collection from an opening already under way, once the
    // window's own parts are built; throws its failure.
    explicit Tftangshi(std::future<collection::OpenedCollection> collection,
                       reader::SpeechEngineFactory speech = defaultSpeechEngine(), QWidget *parent = nullptr);
    static reader::SpeechEngineFactory defaultSpeechEngine();
    ~Tftangshi() override;

    // What shown poems are coloured with; every list command sets or clears
    // it as a whole.
    SearchHighlight highlight;

    collection::PoemListQuery &listQuery() { return q1; }
    QMenu *tuneMenu() const { return PopupMenu1; }
    QMenu *paneMenu() const { return PopupMenu2; }
    // The status-bar label the link rotator cycles its captions through.
    QLabel *linkLabel() const;
    TunePanel *tuneIndexPanel() const;

    // Activating the main window again after one of these windows of the
    // program resets the reading pane; switching applications does not.
    void registerProgramWindow(QWidget *window);
    // The About dialog and the link rotator, created after this window.
    void attachAboutDialog(TForm3 *form3);
    void attachLinkRotator(Tfz *fz);
    // Shows one of the program's windows modally; when it closes, the main
    // window is active again and its activation runs.
    void showModalProgramWindow(QDialog &dialog);

    void showxx(const collection::PoemStatement &statement);
    void applyColumnLayout();
    void RearchAndReplace(const QString &find, const QString &replace);

    void FormCreate();
    void FormActivate();
    // The handlers keep the names of the controls they answer; each
    // control's caption:
    void DBGridEh1CellClick(const QModelIndex &index); // a row of the result list
    void Button1Click();                               // "查找" (and Enter in the search box)
    void Button2Click();                               // "按词牌浏览": the tune menu
    void Button3Click();                               // "刷新全部"
    void N16Click();                                   // tune menu "浏览全部"
    void N27Click();                                   // tune menu "更多词牌…"
    void Label6Click();                                // status bar "官方主页"
    void Label5Click();                                // status bar "关于Vennali"
    void Label15Click();                               // status bar "软件主页：…", the rotating link
    void N17Click();                                   // pane menu "复制所选"
    void N24Click();                                   // pane menu "复制全文"
    void N20Click();                                   // pane menu "全文朗读"
    void N21Click();                                   // pane menu "暂停朗读"
    void N23Click();                                   // pane menu "关于..."
    void StaticText1Click();                           // pane frame "全文朗读"
    void StaticText2Click();                           // pane frame "暂停朗读"
    // A poem of the list picked at random, its row chosen; from all poems
    // when the list is empty.
    void RandomPoemClick();
    // The shown poem's author: their life in the pane, or all their poems in
    // the list.
    void AuthorPageClick();
    void AuthorWorksClick();
    // The classic anthology's poems in its own order.
    void AnthologyClick();
    // The pane as shown, colours and all: on paper after a preview, or as a
    // PDF file where the reader chooses.
    void PrintClick();
    void ExportPdfClick();
    // What goes on paper: a poem as a handout, anything else as shown.
    std::unique_ptr<QTextDocument> pageDocument() const;
    // Titles, authors and the pane in traditional characters, for the session.
    void setTraditional(bool traditional);
    bool traditional() const { return m_traditional; }
    // The poem's tones under each line, its readings above, or its lines
    // hidden to be recited and revealed one by one.
    void setToneMarks(bool on);
    void setPinyin(bool on);
    void setRecitation(bool on);
    void revealNextLine();
    void revealPreviousLine();
    void revealAllLines();
    // The pane as the layers compose it (what 复制全文 copies and read-aloud
    // reads come from it).
    const reader::PaneText &paneText() const { return m_paneText; }
    bool VoiceChosen() const { return spvoice1.voiceChosen(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Emitted after FormActivate has run (tests and the start-up benchmark watch it).
    void activated();

private:
    void createMenus();
    // The tune menu's items, in the order of collection::browseTunes().
    QList<QAction *> tuneActions() const;
    void prepareFirstPaint();
    void connectControls();
    void showTune(const QString &tune);
    void fitTitleColumn();
    // showxx, then what a reader sees of the new list: its first poem in the
    // pane and a line that says what was found (`term`: what was looked for,
    // in the poems' text when `textSearch`).
    void listResults(const collection::PoemStatement &statement, const QString &term, bool textSearch = false);
    void setResultLine(const QString &line);
    void showSpeaking(bool speaking);
    void showStatusLine();
    void showPoemOfCurrentRow();
    void showPoem(const QString &id);
    void showInstructions();
    // The tones read on the first request for them, after the window has
    // long been painted; null, with the reason said, when they cannot be.
    const prosody::ToneTable *toneTable();
    void addToneLayers(reader::PaneText &pane);
    void addReadingLayer(reader::PaneText &pane);
    static void syncSwitch(QCheckBox &box, QAction &action, bool on);
    // Composes the pane's layers over what it shows and puts the result in.
    void showPane();
    // Whether the pane shows a poem with its readings above.
    bool readingsShown() const;
    // showPane once the events in hand are handled.
    void showPaneSoon();
    // The shown poem in the middle of a wide pane.
    void centrePoem();
    // Back to an empty pane of no poem and no author.
    void resetPane();
    void showAuthorPage(const QString &author);
    void enableAuthorControls();
    // m_paneTitle in the script the pane shows.
    QString shownTitle() const;
    void onFocusWindowChanged(QWindow *focusWindow);
    void activateFromProgramWindow();
    void warn(const QString &message);

    std::unique_ptr<Ui::Tftangshi> ui;
    std::unique_ptr<collection::SqliteConnection> c1;
    collection::PoemListQuery q1;
    collection::PoemDetailQuery q2;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    reader::PaneZoom *paneZoom = nullptr;
    reader::PaneHover *m_paneHover = nullptr;
    // "更多词牌…", made when first opened: reading the tunes is no part of start-up.
    QPointer<TunePanel> tunePanel;
    // Speech runs on a thread of its own: a slow or stuck speech service never
    // holds up the window.
    reader::BackgroundReadAloud spvoice1;
    QPointer<TForm3> Form3;
    QPointer<Tfz> fz;

    // The id of the poem in the pane; empty when it shows none.
    QString m_shownPoemId;
    // What the pane shows, so that a change of script shows it again.
    enum class PaneContent { Instructions, Poem, AuthorPage, NoMatch };
    PaneContent m_paneContent = PaneContent::Instructions;
    // The author of the poem shown (or whose life is shown); empty with none.
    QString m_shownAuthor;
    // What the pane shows, as a printed page or a PDF file is named.
    QString m_paneTitle;
    // The shown poem as stored, or the text shown when it is no poem.
    reader::PoemSource m_poem;
    QString m_poemTune;
    QString m_plainText;
    reader::PaneText m_paneText;
    // Which poem (its id) or text the pane showed last.
    QString m_paneShows;
    bool m_traditional = false;
    bool m_toneMarks = false;
    std::unique_ptr<prosody::ToneTable> m_toneTable;
    QString m_toneTableError;
    // The patterns of each tune shown with tone marks so far.
    QHash<QString, std::vector<prosody::TuneShapePattern>> m_tuneShapes;
    // A collection file made before the patterns were counted has none.
    bool m_withPatterns = false;
    bool m_pinyin = false;
    // The shown poem's readings, read when pinyin is first asked for it; a
    // collection file made before readings were stored has none.
    bool m_withReadings = false;
    std::optional<reader::FieldReadings> m_readings;
    QString m_readingsOf;
    bool m_paneDue = false;
    bool m_recitation = false;
    bool m_hints = false;
    int m_revealedLines = 0;
    // What the status line says of the list, and whether the pane is being read.
    QString m_resultLine;
    bool m_speaking = false;
    // The columns are being fitted, not sized by the reader; whether the
    // reader sized the author column since the list was laid out.
    bool m_fittingColumns = false;
    bool m_authorWidthByReader = false;
    QList<std::pair<QWidget *, int>> m_tuneButtonPlaces;
    int m_designedTuneGroupWidth = 0;
    QList<QPointer<QWidget>> m_programWindows;
    QPointer<QWindow> m_lastFocusWindow;
    bool m_everActivated = false;
    int m_activations = 0;
};
