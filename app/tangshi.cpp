#include "app/tangshi.h"
#include "ui_tangshi.h"

#include "base/accessibility.h"
#include "base/gbk_text.h"
#include "app/instructions_file.h"
#include "app/keyboard_access.h"
#include "app/pdf_export_dialog.h"
#include "app/tune_panel.h"
#include "app/vennali_application.h"
#include "base/web_endpoints.h"
#include "collection/author_pages.h"
#include "collection/collection_file.h"
#include "collection/poem_readings.h"
#include "collection/quick_search.h"
#include "collection/result_line.h"
#include "collection/traditional_text.h"
#include "about/Unit3.h"
#include "promo/open_link.h"
#include "prosody/tone_table.h"
#include "prosody/tune_pattern.h"
#include "prosody/tune_pattern_store.h"
#include "promo/zhua.h"
#include "reader/author_page_text.h"
#include "reader/pane_accessible.h"
#include "reader/pane_clipboard.h"
#include "reader/pane_document.h"
#include "reader/pane_hover.h"
#include "reader/pane_pages.h"
#include "reader/pane_zoom.h"
#include "reader/poem_text.h"
#include "reader/speech_module.h"
#include "reader/term_highlighter.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTitleColumnWidth = 155;
constexpr int kAuthorColumnWidth = 55;
// The designed widths of the list's group and the pane's; the window opens
// with them, and keeps their proportion as it grows or shrinks.
constexpr int kDesignedListWidth = 249;
constexpr int kDesignedPaneWidth = 537;
// Narrower than this a title column shows nothing useful.
constexpr int kNarrowestTitleColumn = 40;
const QString kCannotReadAloud = QStringLiteral("无法朗读：");
const QString kSpeaking = QStringLiteral("正在朗读…");

} // namespace

Tftangshi::Tftangshi(const QString &databaseFile, reader::SpeechEngineFactory speech, QWidget *parent)
    : Tftangshi(collection::openCollectionWhenAsked(databaseFile), std::move(speech), parent)
{
}

Tftangshi::Tftangshi(std::future<collection::OpenedCollection> collection, reader::SpeechEngineFactory speech,
                     QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::Tftangshi>())
    , spvoice1(std::move(speech))
{
    accessibility::installInterfaces();
    ui->setupUi(this);
    ui->Label15->setText(QStringLiteral("软件主页：") + web::host());
    growToFitText(*ui->Label15);
    ui->DBGridEh1->horizontalHeader()->setFont([this] {
        QFont font = ui->DBGridEh1->font();
        font.setPointSize(10);
        return font;
    }());
    // Every row has the same height, so the view never measures 21,000 rows.
    ui->DBGridEh1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->DBGridEh1->verticalHeader()->setDefaultSectionSize(ui->DBGridEh1->fontMetrics().height() + 6);
    ui->DBGridEh1->setModel(&q1);
    ui->DBGridEh1->installEventFilter(this);
    connect(ui->DBGridEh1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == 2 && !m_fittingColumns)
            m_authorWidthByReader = true;
    });
    // The tune buttons keep to the middle of their group when it widens.
    for (QWidget *button : std::initializer_list<QWidget *>{ui->Button3, ui->Button2, ui->RandomButton})
        m_tuneButtonPlaces.append({button, button->x()});
    m_designedTuneGroupWidth = ui->GroupBox4->width();
    ui->GroupBox4->installEventFilter(this);
    ui->rc->viewport()->installEventFilter(this);
    ui->rc->installEventFilter(this);
    ui->ListPaneSplitter->setSizes({kDesignedListWidth, kDesignedPaneWidth});
    if (QSplitterHandle *handle = ui->ListPaneSplitter->handle(1)) {
        handle->setToolTip(QStringLiteral("拖动或用左右方向键调整列表与正文的宽度"));
        // Between the list and what it shows, in the order Tab walks.
        QWidget::setTabOrder(ui->DBGridEh1, handle);
        QWidget::setTabOrder(handle, ui->StaticText1);
    }

    createMenus();
    paneZoom = new reader::PaneZoom(*ui->rc, *this);
    m_paneHover = new reader::PaneHover(*ui->rc);
    reader::readInReadingOrder(*ui->rc);
    prepareFirstPaint();

    // Loading the window opens the collection and the list of all poems (or
    // takes them from where they were opened meanwhile).
    collection::OpenedCollection opened = collection.get();
    c1 = std::move(opened.connection);
    q1.open(opened.listStatement, std::move(opened.listRows));
    // A collection file made before the anthology was recorded has no entry
    // for it.
    const bool withAnthology = collection::hasAnthology(*c1);
    ui->AnthologyAction->setVisible(withAnthology);
    ui->AnthologySeparator->setVisible(withAnthology);
    m_withPatterns = prosody::hasTunePatterns(*c1);
    m_withReadings = collection::hasPoemReadings(*c1);
    ui->PinyinBox->setVisible(m_withReadings);
    ui->PinyinAction->setVisible(m_withReadings);

    connectControls();
    FormCreate();
    enableAuthorControls();
    setResultLine(collection::resultLine(q1.rowCount(), {}));
    // A first-time reader types first: the search box has the focus when
    // the window opens.
    ui->eso->setFocus(Qt::OtherFocusReason);
}

Tftangshi::~Tftangshi() = default;

void Tftangshi::prepareFirstPaint()
{
    // Work the first showing does anyway, done while the collection is still
    // being opened on its own thread rather than after it: the style sheet's
    // polish and the layout of every control.
    ensurePolished();
    if (QLayout *column = layout())
        column->activate();
}

reader::SpeechEngineFactory Tftangshi::defaultSpeechEngine()
{
    return reader::speechModuleFactory();
}

void Tftangshi::attachAboutDialog(TForm3 *form3)
{
    Form3 = form3;
    registerProgramWindow(form3);
}

void Tftangshi::attachLinkRotator(Tfz *rotator)
{
    fz = rotator;
}

void Tftangshi::createMenus()
{
    // The tune menu's items take their captions, in order, from the one list
    // of tunes to browse.
    const QList<QAction *> tunes = tuneActions();
    for (qsizetype i = 0; i < tunes.size(); ++i)
        tunes[i]->setText(collection::browseTunes().value(i));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({ui->AnthologyAction, ui->AnthologySeparator});
    PopupMenu1->addActions({ui->N1, ui->N9,  ui->N2, ui->N10, ui->N3, ui->N15, ui->N4,  ui->N14, ui->N5,  ui->N13,
                            ui->N6, ui->N12, ui->N7, ui->N11, ui->N8, ui->N25, ui->N26, ui->N18, ui->N16, ui->N27});

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({ui->N17, ui->N24, ui->PrintAction, ui->ExportPdfAction, ui->N19, ui->N20, ui->N21, ui->N22,
                            ui->AuthorPageAction, ui->AuthorWorksAction, ui->RandomPoemAction, ui->TraditionalAction,
                            ui->CompanionSeparator, ui->N23});
    // Their keys work wherever the focus is in the window, not only in the
    // menu.
    PopupMenu2->insertActions(ui->CompanionSeparator, {ui->ToneMarksAction, ui->PinyinAction, ui->ReciteAction});
    addActions({ui->PrintAction, ui->ExportPdfAction, ui->AuthorPageAction, ui->AuthorWorksAction, ui->RandomPoemAction,
                ui->TraditionalAction, ui->ToneMarksAction, ui->PinyinAction, ui->ReciteAction, ui->RevealNextAction,
                ui->RevealPreviousAction, ui->RevealAllAction});
}

QList<QAction *> Tftangshi::tuneActions() const
{
    return {ui->N1, ui->N2, ui->N3, ui->N4, ui->N5, ui->N6, ui->N7, ui->N8, ui->N26};
}

void Tftangshi::connectControls()
{
    connect(ui->Button1, &QPushButton::clicked, this, guarded(this, &Tftangshi::Button1Click));
    connect(ui->eso, &QLineEdit::returnPressed, this, guarded(this, &Tftangshi::Button1Click));
    connect(ui->Button2, &QPushButton::clicked, this, guarded(this, &Tftangshi::Button2Click));
    connect(ui->Button3, &QPushButton::clicked, this, guarded(this, &Tftangshi::Button3Click));
    connect(ui->N16, &QAction::triggered, this, guarded(this, &Tftangshi::N16Click));
    connect(ui->N27, &QAction::triggered, this, guarded(this, &Tftangshi::N27Click));
    for (QAction *tune : tuneActions()) {
        connect(tune, &QAction::triggered, this, guarded([this, tune] { showTune(tune->text()); }));
    }
    connect(ui->Label6, &ClickableLabel::clicked, this, guarded(this, &Tftangshi::Label6Click));
    connect(ui->Label5, &ClickableLabel::clicked, this, guarded(this, &Tftangshi::Label5Click));
    connect(ui->Label15, &ClickableLabel::clicked, this, guarded(this, &Tftangshi::Label15Click));
    connect(ui->StaticText1, &ClickableLabel::clicked, this, guarded(this, &Tftangshi::StaticText1Click));
    connect(ui->StaticText2, &ClickableLabel::clicked, this, guarded(this, &Tftangshi::StaticText2Click));
    connect(ui->N17, &QAction::triggered, this, guarded(this, &Tftangshi::N17Click));
    connect(ui->N24, &QAction::triggered, this, guarded(this, &Tftangshi::N24Click));
    connect(ui->N20, &QAction::triggered, this, guarded(this, &Tftangshi::N20Click));
    connect(ui->N21, &QAction::triggered, this, guarded(this, &Tftangshi::N21Click));
    connect(ui->N23, &QAction::triggered, this, guarded(this, &Tftangshi::N23Click));
    connect(ui->AnthologyAction, &QAction::triggered, this, guarded(this, &Tftangshi::AnthologyClick));
    connect(ui->RandomPoemAction, &QAction::triggered, this, guarded(this, &Tftangshi::RandomPoemClick));
    connect(ui->RandomButton, &QPushButton::clicked, ui->RandomPoemAction, &QAction::trigger);
    connect(ui->AuthorPageAction, &QAction::triggered, this, guarded(this, &Tftangshi::AuthorPageClick));
    connect(ui->AuthorLabel, &ClickableLabel::clicked, ui->AuthorPageAction, &QAction::trigger);
    connect(ui->AuthorWorksAction, &QAction::triggered, this, guarded(this, &Tftangshi::AuthorWorksClick));
    connect(ui->AuthorWorksLabel, &ClickableLabel::clicked, ui->AuthorWorksAction, &QAction::trigger);
    connect(ui->PrintAction, &QAction::triggered, this, guarded(this, &Tftangshi::PrintClick));
    connect(ui->ExportPdfAction, &QAction::triggered, this, guarded(this, &Tftangshi::ExportPdfClick));
    connect(ui->TraditionalAction, &QAction::toggled, this, guarded(this, &Tftangshi::setTraditional));
    connect(ui->TraditionalBox, &QCheckBox::toggled, ui->TraditionalAction, &QAction::setChecked);
    // Each switch of the pane is a box on its frame, an item of its menu and
    // a key, all three showing one state.
    const std::pair<QCheckBox *, QAction *> paneSwitches[] = {{ui->ToneMarksBox, ui->ToneMarksAction},
                                                              {ui->PinyinBox, ui->PinyinAction},
                                                              {ui->ReciteBox, ui->ReciteAction}};
    for (const auto &[box, action] : paneSwitches) {
        connect(box, &QCheckBox::toggled, action, &QAction::setChecked);
        connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
    }
    connect(ui->ToneMarksAction, &QAction::toggled, this, guarded(this, &Tftangshi::setToneMarks));
    connect(ui->PinyinAction, &QAction::toggled, this, guarded(this, &Tftangshi::setPinyin));
    connect(ui->ReciteAction, &QAction::toggled, this, guarded(this, &Tftangshi::setRecitation));
    connect(ui->RevealNextAction, &QAction::triggered, this, guarded(this, &Tftangshi::revealNextLine));
    connect(ui->RevealPreviousAction, &QAction::triggered, this, guarded(this, &Tftangshi::revealPreviousLine));
    connect(ui->RevealAllAction, &QAction::triggered, this, guarded(this, &Tftangshi::revealAllLines));
    connect(ui->RevealNextButton, &QPushButton::clicked, ui->RevealNextAction, &QAction::trigger);
    connect(ui->RevealPreviousButton, &QPushButton::clicked, ui->RevealPreviousAction, &QAction::trigger);
    connect(ui->RevealAllButton, &QPushButton::clicked, ui->RevealAllAction, &QAction::trigger);
    connect(ui->HintBox, &QCheckBox::toggled, this, guarded([this](bool on) {
                m_hints = on;
                showPane();
            }));
    // Speech failures arrive from its thread; they go to the general error box.
    connect(&spvoice1, &reader::BackgroundReadAloud::failed, this,
            [](const QString &message) { VennaliApplication::showError(kCannotReadAloud + message); });
    connect(&spvoice1, &reader::BackgroundReadAloud::speakingChanged, this, &Tftangshi::showSpeaking);

    // Only a choice of row shows a poem: a click, or a key that moves the
    // row. Focus arriving by Tab moves the current row too, and must not
    // replace what the pane shows; a new list shows its first poem itself.
    connect(ui->DBGridEh1, &ResultList::rowChosen, this, guarded(this, &Tftangshi::DBGridEh1CellClick));

    for (QPushButton *button : {ui->Button1, ui->Button2, ui->Button3, ui->RandomButton, ui->RevealPreviousButton,
                                ui->RevealNextButton, ui->RevealAllButton})
        keyboard::pressWithEnter(*button);
    // From anywhere back to the search box, and from it down into the results.
    keyboard::focusWithKeys(*ui->eso, *this, {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3)});
    keyboard::downMovesFocusTo(*ui->eso, *ui->DBGridEh1);
    const std::pair<QWidget *, Qt::Key> altKeys[] = {
        {ui->r1, Qt::Key_T},        {ui->r3, Qt::Key_A},          {ui->r2, Qt::Key_C},
        {ui->Button1, Qt::Key_F},   {ui->Button3, Qt::Key_R},     {ui->Button2, Qt::Key_B},
        {ui->DBGridEh1, Qt::Key_L}, {ui->StaticText1, Qt::Key_S}, {ui->StaticText2, Qt::Key_P},
        {ui->rc, Qt::Key_W},
    };
    for (const auto &[control, letter] : altKeys)
        keyboard::altKey(*control, *this, letter);
    // Esc leaves the poet's page for the poem it was opened from.
    auto *leavePage = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leavePage, &QShortcut::activated, this, guarded([this] {
                if (m_paneContent == PaneContent::AuthorPage)
                    AuthorPageClick();
            }));
    // The pane's menu from the keyboard: the Menu key (Qt turns it into a
    // context-menu request at the caret) or Shift+F10.
    keyboard::contextMenuWithShiftF10(*ui->rc);
    connect(ui->rc, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(ui->rc->viewport()->mapToGlobal(at)); });
    connect(ui->EmbeddedWB1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(ui->EmbeddedWB1->mapToGlobal(at)); });

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, guarded(this, &Tftangshi::onFocusWindowChanged));
}

void Tftangshi::registerProgramWindow(QWidget *window)
{
    m_programWindows.append(window);
}

void Tftangshi::onFocusWindowChanged(QWindow *focusWindow)
{
    if (!focusWindow)
        return;
    QWindow *previous = m_lastFocusWindow;
    m_lastFocusWindow = focusWindow;
    if (focusWindow != windowHandle())
        return;
    bool fromProgramWindow = false;
    for (const QPointer<QWidget> &window : std::as_const(m_programWindows)) {
        if (window && previous && window->windowHandle() == previous)
            fromProgramWindow = true;
    }
    if (!m_everActivated || fromProgramWindow) {
        m_everActivated = true;
        FormActivate();
    }
}

void Tftangshi::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first showing counts as an activation even where no window manager
    // hands the window the focus.
    if (!m_everActivated) {
        m_everActivated = true;
        reportFailuresAfterEvent([this] { FormActivate(); });
    }
}

void Tftangshi::showModalProgramWindow(QDialog &dialog)
{
    const int before = m_activations;
    // A dialog made without a parent widget still belongs to this window for
    // the window manager: kept above it, and placed and minimised with it.
    if (!dialog.parentWidget()) {
        dialog.winId();
        if (QWindow *own = dialog.windowHandle())
            own->setTransientParent(windowHandle());
    }
    dialog.exec();
    activateWindow();
    // Where the window system reports no focus change back to us, run the
    // activation here, once.
    if (m_activations == before)
        activateFromProgramWindow();
}

void Tftangshi::activateFromProgramWindow()
{
    m_lastFocusWindow = windowHandle();
    FormActivate();
}

void Tftangshi::FormCreate()
{
    applyColumnLayout();
}

void Tftangshi::FormActivate()
{
    // Counted before anything can fail: the fallback after a modal window
    // must not run a failed activation a second time.
    ++m_activations;
    // Back to the pane's default format, so no red of an earlier poem colours
    // the instructions.
    showInstructions();
    ui->EmbeddedWB1->navigate(QUrl(web::mainStatsUrl()));
    emit activated();
}

bool Tftangshi::readingsShown() const
{
    return m_pinyin && m_withReadings && m_paneContent == PaneContent::Poem;
}

void Tftangshi::showPaneSoon()
{
    // Once for a burst of resizes, when they are done.
    if (m_paneDue)
        return;
    m_paneDue = true;
    QTimer::singleShot(0, this, [this] {
        m_paneDue = false;
        showPane();
    });
}

void Tftangshi::centrePoem()
{
    // A poem's lines are short: in a wide pane they stand in its middle, as
    // on a page, rather than at its left edge. Other texts fill the width.
    // The frame is changed only when its margin must move: each change lays
    // the whole document out again, and an instructions file may be long.
    QTextDocument &document = *ui->rc->document();
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    // The root frame's margins are the document's own margin.
    const qreal margin = frame.leftMargin();
    qreal wanted = document.documentMargin();
    if (m_paneContent == PaneContent::Poem) {
        const qreal lines = document.idealWidth();
        wanted += std::max<qreal>(0, (ui->rc->viewport()->width() - lines - 2 * document.documentMargin()) / 2);
    }
    if (std::abs(wanted - margin) < 1)
        return;
    frame.setLeftMargin(wanted);
    document.rootFrame()->setFrameFormat(frame);
}

void Tftangshi::resetPane()
{
    m_shownPoemId.clear();
    m_shownAuthor.clear();
    m_poem = {};
    m_plainText.clear();
    m_paneTitle.clear();
    m_revealedLines = 0;
    m_paneContent = PaneContent::Instructions;
}

void Tftangshi::showInstructions()
{
    resetPane();
    m_paneTitle = QStringLiteral("使用说明");
    m_plainText = instructions::load().value_or(QString());
    showPane();
}

void Tftangshi::showPane()
{
    const bool poem = m_paneContent == PaneContent::Poem;
    reader::PaneText pane = poem ? reader::poemLayer(m_poem) : reader::plainLayer(m_plainText);
    if (poem) {
        for (const QString &term : highlight.termsFor(m_poem.title, m_poem.author))
            reader::highlightLayer(pane, term);
    }
    if (m_traditional)
        reader::traditionalLayer(pane);
    if (poem && m_pinyin)
        addReadingLayer(pane);
    if (poem && m_toneMarks)
        addToneLayers(pane);
    if (poem && m_recitation)
        reader::recitationLayer(pane, m_revealedLines, m_hints);
    // The same poem or page shown another way stays where the reader was.
    const QString shown = poem ? m_shownPoemId : m_plainText;
    const int scrolled = shown == m_paneShows ? ui->rc->verticalScrollBar()->value() : 0;
    m_paneShows = shown;
    m_paneText = pane;
    m_paneHover->setTexts(reader::showInEdit(m_paneText, *ui->rc));
    centrePoem();
    ui->rc->verticalScrollBar()->setValue(scrolled);
    const bool reciting = poem && m_recitation;
    for (QWidget *control : std::initializer_list<QWidget *>{ui->RevealPreviousButton, ui->RevealNextButton,
                                                             ui->RevealAllButton, ui->HintBox})
        control->setVisible(m_recitation);
    for (QAction *action : {ui->RevealNextAction, ui->RevealPreviousAction, ui->RevealAllAction})
        action->setEnabled(reciting);
    enableAuthorControls();
}

void Tftangshi::enableAuthorControls()
{
    // What is done with a shown text waits, after a search that found
    // nothing, until a poem is shown again.
    const bool withText = m_paneContent != PaneContent::NoMatch;
    for (QAction *action : {ui->N20, ui->PrintAction, ui->ExportPdfAction})
        action->setEnabled(withText);
    ui->StaticText1->setEnabled(withText);
    const bool withAuthor = !m_shownAuthor.isEmpty();
    for (QAction *action : {ui->AuthorPageAction, ui->AuthorWorksAction})
        action->setEnabled(withAuthor);
    for (QWidget *control : std::initializer_list<QWidget *>{ui->AuthorLabel, ui->AuthorWorksLabel})
        control->setEnabled(withAuthor);
}

void Tftangshi::applyColumnLayout()
{
    // Widths first, then hide the id, as the user may have resized them.
    m_fittingColumns = true;
    ui->DBGridEh1->setColumnWidth(1, kTitleColumnWidth);
    ui->DBGridEh1->setColumnWidth(2, kAuthorColumnWidth);
    m_fittingColumns = false;
    m_authorWidthByReader = false;
    ui->DBGridEh1->setColumnHidden(0, true);
    fitTitleColumn();
}

void Tftangshi::fitTitleColumn()
{
    // A wider list shares its width: a quarter goes to the authors (up to
    // twice their designed width, enough for the longest names), the rest
    // to the titles, which are what gets cut; narrower, the titles give it
    // back. An author column the reader has sized keeps its width.
    // Until the window is shown the splitter has not placed the list's group.
    const int listGrowth = ui->GroupBox1->isVisible() ? ui->GroupBox1->width() - kDesignedListWidth : 0;
    m_fittingColumns = true;
    if (!m_authorWidthByReader)
        ui->DBGridEh1->setColumnWidth(2, kAuthorColumnWidth + std::clamp(listGrowth / 4, 0, kAuthorColumnWidth));
    const int title = kTitleColumnWidth + kAuthorColumnWidth + listGrowth - ui->DBGridEh1->columnWidth(2);
    ui->DBGridEh1->setColumnWidth(1, std::max(kNarrowestTitleColumn, title));
    m_fittingColumns = false;
}

bool Tftangshi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->DBGridEh1 && event->type() == QEvent::Resize)
        fitTitleColumn();
    // Rows of readings are broken and their columns measured for the pane's
    // width and font: a new one lays them out anew.
    if (watched == ui->rc->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (readingsShown() && resize->size().width() != resize->oldSize().width())
            showPaneSoon();
        centrePoem();
    }
    if (watched == ui->rc && event->type() == QEvent::FontChange && readingsShown())
        showPaneSoon();
    if (watched == ui->GroupBox4 && event->type() == QEvent::Resize) {
        const int shift = std::max(0, (ui->GroupBox4->width() - m_designedTuneGroupWidth) / 2);
        for (const auto &[button, x] : std::as_const(m_tuneButtonPlaces))
            button->move(x + shift, button->y());
    }
    return QWidget::eventFilter(watched, event);
}

void Tftangshi::showxx(const collection::PoemStatement &statement)
{
    q1.open(*c1, statement);
    applyColumnLayout();
    // A new list starts at its first row; the view would otherwise keep the
    // old list's scroll position and hide the best hits above it.
    ui->DBGridEh1->scrollToTop();
}

void Tftangshi::RearchAndReplace(const QString &find, const QString &replace)
{
    reader::replaceAndColour(*ui->rc, find, replace);
}

void Tftangshi::DBGridEh1CellClick(const QModelIndex &)
{
    showPoemOfCurrentRow();
}

void Tftangshi::showPoemOfCurrentRow()
{
    showPoem(q1.idAt(ui->DBGridEh1->currentIndex().row()));
}

void Tftangshi::showPoem(const QString &id)
{
    if (id.isEmpty())
        return;
    if (!q2.open(*c1, collection::poemByIdStatement(id)))
        return;
    // Another poem starts hidden again; the same one keeps what was revealed.
    if (id != m_shownPoemId)
        m_revealedLines = 0;
    m_shownPoemId = id;
    m_shownAuthor = q2.field("zz");
    m_paneContent = PaneContent::Poem;
    m_paneTitle = q2.field("title");
    m_poem = {q2.field("title"), m_shownAuthor, q2.field("nr")};
    m_poemTune = q2.field("sort");
    showPane();
}

void Tftangshi::showAuthorPage(const QString &author)
{
    const QString text = reader::composeAuthorPageText(collection::readAuthorPage(*c1, author));
    m_plainText = text;
    m_shownAuthor = author;
    m_paneContent = PaneContent::AuthorPage;
    m_paneTitle = author;
    showPane();
    accessibility::announce(*ui->rc, text.section(u'\n', 0, 1).simplified());
}

void Tftangshi::AuthorPageClick()
{
    // The same command leads back to the poem being read.
    if (m_paneContent == PaneContent::AuthorPage && !m_shownPoemId.isEmpty())
        showPoem(m_shownPoemId);
    else if (!m_shownAuthor.isEmpty())
        showAuthorPage(m_shownAuthor);
}

void Tftangshi::AuthorWorksClick()
{
    if (m_shownAuthor.isEmpty())
        return;
    const QString author = m_shownAuthor;
    const QString reading = m_shownPoemId;
    highlight.clear();
    listResults(collection::authorWorksStatement(author), author);
    // The poem being read stays chosen among the poet's works, and the line
    // under the list says whose works they are.
    setResultLine(author + u' ' + m_resultLine);
    for (int row = 0; row < q1.rowCount(); ++row) {
        if (q1.idAt(row) == reading) {
            const QModelIndex index = q1.index(row, 1);
            ui->DBGridEh1->setCurrentIndex(index);
            ui->DBGridEh1->scrollTo(index, QAbstractItemView::PositionAtCenter);
            showPoemOfCurrentRow();
            break;
        }
    }
}

void Tftangshi::AnthologyClick()
{
    highlight.clear();
    listResults(collection::anthologyStatement(), ui->AnthologyAction->text());
    // Fewer than three hundred: the line says how many of the book's poems
    // the collection holds.
    setResultLine(collection::anthologyStatusText(q1.rowCount()));
}

void Tftangshi::RandomPoemClick()
{
    if (q1.rowCount() == 0) {
        highlight.clear();
        showxx(collection::allPoemsStatement());
        setResultLine(collection::resultLine(q1.rowCount(), {}));
    }
    if (q1.rowCount() == 0)
        return;
    const QModelIndex row = q1.index(QRandomGenerator::global()->bounded(q1.rowCount()), 1);
    ui->DBGridEh1->setCurrentIndex(row);
    ui->DBGridEh1->scrollTo(row, QAbstractItemView::PositionAtCenter);
    showPoemOfCurrentRow();
    accessibility::announce(*ui->rc, m_poem.title + QStringLiteral("，") + m_poem.author);
}

QString Tftangshi::shownTitle() const
{
    return m_traditional ? collection::toTraditional(m_paneTitle) : m_paneTitle;
}

std::unique_ptr<QTextDocument> Tftangshi::pageDocument() const
{
    // A poem goes on paper as a handout, its title set apart; anything else
    // as the pane shows it.
    if (m_paneContent != PaneContent::Poem)
        return std::unique_ptr<QTextDocument>(ui->rc->document()->clone());
    auto page = std::make_unique<QTextDocument>();
    page->setDefaultFont(ui->rc->document()->defaultFont());
    reader::renderHandout(m_paneText, *page);
    return page;
}

void Tftangshi::PrintClick()
{
    const std::unique_ptr<QTextDocument> page = pageDocument();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(reader::poemPageLayout());
    printer.setDocName(shownTitle());
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // The handout's choice, where the reader sees its effect: a switch on the
    // preview's own toolbar, which paints the pages again.
    reader::PageOptions options;
    QAction termInBlack(QStringLiteral("检索词印成黑色"), &preview);
    termInBlack.setCheckable(true);
    termInBlack.setObjectName(QStringLiteral("TermInBlackAction"));
    if (QToolBar *tools = preview.findChild<QToolBar *>())
        tools->addAction(&termInBlack);
    auto *pagesView = preview.findChild<QPrintPreviewWidget *>();
    connect(&termInBlack, &QAction::toggled, &preview, [&options, pagesView](bool black) {
        options.termInBlack = black;
        if (pagesView)
            pagesView->updatePreview();
    });
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &options, &page](QPrinter *pages) {
        // A printer that cannot start says so, instead of printing nothing.
        if (!reader::paintPages(*page, *pages, options))
            warn(QStringLiteral("无法打印：打印机无法开始绘制页面"));
    });
    preview.exec();
}

void Tftangshi::ExportPdfClick()
{
    const QString title = shownTitle();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    PdfExportDialog dialog(reader::pdfFileFor(title, QDir(folder).exists() ? folder : QDir::homePath()), this);
    // The dialog writes, so that a path that cannot be written keeps it open
    // with the reason, the path still there to correct.
    const std::unique_ptr<QTextDocument> page = pageDocument();
    dialog.setWriter([&dialog, &title, &page](const QString &file) {
        reader::PageOptions options;
        options.termInBlack = dialog.termInBlack();
        return reader::writePdf(*page, file, title, options);
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    setResultLine(PdfExportDialog::savedMessage(dialog.fileName()));
}

void Tftangshi::setTraditional(bool traditional)
{
    ui->TraditionalBox->setChecked(traditional);
    ui->TraditionalAction->setChecked(traditional);
    if (traditional == m_traditional)
        return;
    m_traditional = traditional;
    q1.setTraditional(traditional);
    accessibility::announce(*ui->TraditionalBox, traditional ? QStringLiteral("繁体显示") : QStringLiteral("简体显示"));
    showPane();
}

void Tftangshi::syncSwitch(QCheckBox &box, QAction &action, bool on)
{
    // Called from either control or directly: the other shows the state
    // without being toggled again.
    const QSignalBlocker boxSignals(box);
    const QSignalBlocker actionSignals(action);
    box.setChecked(on);
    action.setChecked(on);
}

const prosody::ToneTable *Tftangshi::toneTable()
{
    if (!m_toneTable && m_toneTableError.isEmpty()) {
        QString error;
        if (std::optional<prosody::ToneTable> table
            = prosody::ToneTable::load(prosody::defaultToneDictionaryPath(), &error))
            m_toneTable = std::make_unique<prosody::ToneTable>(std::move(*table));
        else
            m_toneTableError = QStringLiteral("无法标注平仄：") + error;
    }
    return m_toneTable.get();
}

void Tftangshi::addToneLayers(reader::PaneText &pane)
{
    const prosody::ToneTable *table = toneTable();
    if (!table)
        return;
    // One conversion to traditional characters serves the marks and the
    // judgement: it costs more than all the lookups.
    const QString traditional = collection::toTraditionalAligned(m_poem.body);
    QList<reader::ToneNote> notes;
    for (const prosody::CharacterNote &note : prosody::characterNotes(m_poem.body, traditional, *table))
        notes.append({note.mark.isNull() ? QString() : QString(note.mark), note.note});
    reader::toneLayer(pane, notes);
    if (!m_withPatterns)
        return;
    // A tune's patterns are read once: moving down a list of one tune asks
    // for the same every time.
    auto shapes = m_tuneShapes.constFind(m_poemTune);
    if (shapes == m_tuneShapes.cend())
        shapes = m_tuneShapes.insert(m_poemTune, prosody::readTuneShapes(*c1, m_poemTune));
    const prosody::PoemJudgement judgement = prosody::judgePoem(m_poem.body, traditional, m_poemTune, *shapes, *table);
    // Departures are told by their place in the body's UTF-16 text, the
    // layers count characters.
    QList<int> departures;
    for (const prosody::Departure &departure : judgement.departures)
        departures.append(int(QStringView(m_poem.body).first(departure.offset).toUcs4().size()));
    reader::patternLayer(pane, {judgement.patternMarks, departures, judgement.summary});
}

void Tftangshi::addReadingLayer(reader::PaneText &pane)
{
    if (!m_withReadings)
        return;
    if (m_readingsOf != m_shownPoemId) {
        m_readingsOf = m_shownPoemId;
        m_readings.reset();
        if (std::optional<collection::PoemReadings> read = collection::readPoemReadings(*c1, m_shownPoemId))
            m_readings = reader::FieldReadings{read->title, read->author, read->body};
    }
    if (m_readings)
        reader::readingLayer(pane, *m_readings);
}

void Tftangshi::setToneMarks(bool on)
{
    if (on && !toneTable()) {
        // The switch says why, once, and stays off; the rest works as before.
        const QSignalBlocker action(ui->ToneMarksAction);
        const QSignalBlocker box(ui->ToneMarksBox);
        ui->ToneMarksAction->setChecked(false);
        ui->ToneMarksBox->setChecked(false);
        ui->ToneMarksBox->setToolTip(m_toneTableError);
        ui->ToneMarksAction->setToolTip(m_toneTableError);
        setResultLine(m_toneTableError);
        return;
    }
    m_toneMarks = on;
    syncSwitch(*ui->ToneMarksBox, *ui->ToneMarksAction, on);
    showPane();
}

void Tftangshi::setPinyin(bool on)
{
    m_pinyin = on;
    syncSwitch(*ui->PinyinBox, *ui->PinyinAction, on);
    showPane();
}

void Tftangshi::setRecitation(bool on)
{
    m_recitation = on;
    syncSwitch(*ui->ReciteBox, *ui->ReciteAction, on);
    m_revealedLines = 0;
    showPane();
}

void Tftangshi::revealNextLine()
{
    m_revealedLines = std::min(m_revealedLines + 1, reader::verseLineCount(m_paneText));
    showPane();
}

void Tftangshi::revealPreviousLine()
{
    m_revealedLines = std::max(m_revealedLines - 1, 0);
    showPane();
}

void Tftangshi::revealAllLines()
{
    m_revealedLines = reader::verseLineCount(m_paneText);
    showPane();
}

void Tftangshi::Button1Click()
{
    // The buttons are asked in this order; exactly one is checked.
    collection::SearchField field = collection::SearchField::Text;
    if (ui->r1->isChecked())
        field = collection::SearchField::Title;
    else if (ui->r3->isChecked())
        field = collection::SearchField::Author;

    const collection::QuickSearch search = collection::quickSearch(ui->eso->text(), field);
    if (!search.warning.isEmpty()) {
        warn(search.warning);
        return;
    }
    highlight.HighlightTerm = search.highlightTerm;
    highlight.moreTerms = search.moreTerms;
    highlight.reading = search.reading;
    highlight.readingInAuthor = field == collection::SearchField::Author;
    listResults(*search.statement, text::trimControls(ui->eso->text()), field == collection::SearchField::Text);
}

void Tftangshi::Button2Click()
{
    // From the keyboard the mouse may be anywhere: the menu opens under the
    // button instead.
    if (keyboard::clickedByKeyboard(*ui->Button2))
        PopupMenu1->popup(ui->Button2->mapToGlobal(QPoint(0, ui->Button2->height())));
    else
        PopupMenu1->popup(QCursor::pos() + QPoint(-30, 12));
}

void Tftangshi::Button3Click()
{
    highlight.clear();
    // Everything in the designed order again, as it was at the start.
    ui->DBGridEh1->clearSorting();
    listResults(collection::allPoemsStatement(), {});
}

void Tftangshi::N16Click()
{
    ui->Button3->click();
}

TunePanel *Tftangshi::tuneIndexPanel() const
{
    return tunePanel;
}

void Tftangshi::N27Click()
{
    if (!tunePanel) {
        tunePanel = new TunePanel(collection::readTuneCounts(*c1), this);
        connect(tunePanel, &TunePanel::tuneChosen, this, guarded([this](const QString &tune) { showTune(tune); }));
    }
    // Where the tune menu was, as the panel continues it.
    tunePanel->popUpAt(PopupMenu1->pos().isNull() ? QCursor::pos() : PopupMenu1->pos());
}

void Tftangshi::showTune(const QString &tune)
{
    highlight.clear();
    highlight.HighlightTerm = tune;
    listResults(collection::tuneStatement(tune), tune);
}

void Tftangshi::listResults(const collection::PoemStatement &statement, const QString &term, bool textSearch)
{
    showxx(statement);
    const int found = q1.rowCount();
    setResultLine(collection::resultLine(found, term, textSearch));

    // The pane follows the new list: the first poem found, coloured with
    // the new term; with nothing found, no poem at all (one left there would
    // read as found), but what was looked for and what to try.
    if (found > 0) {
        ui->DBGridEh1->setCurrentIndex(q1.index(0, 1));
        showPoemOfCurrentRow();
        // Heard where the reader is, whether the focus is in the box, the list
        // or a menu that has closed: what was found and the poem shown.
        accessibility::announce(*ui->Label4, m_resultLine + QStringLiteral("，") + m_poem.title);
    } else {
        resetPane();
        m_paneContent = PaneContent::NoMatch;
        m_plainText = collection::noMatchText(term, textSearch);
        showPane();
        accessibility::announce(*ui->Label4, m_resultLine);
    }
}

void Tftangshi::setResultLine(const QString &line)
{
    m_resultLine = line;
    showStatusLine();
}

void Tftangshi::showSpeaking(bool speaking)
{
    m_speaking = speaking;
    ui->StaticText1->setProperty("speaking", speaking);
    // The skin draws the control by this property: read it again.
    ui->StaticText1->style()->unpolish(ui->StaticText1);
    ui->StaticText1->style()->polish(ui->StaticText1);
    ui->StaticText1->setAccessibleDescription(speaking ? kSpeaking : QString());
    showStatusLine();
}

void Tftangshi::showStatusLine()
{
    // While the pane is read the line says so; then what the list holds.
    ui->Label4->setText(m_speaking ? kSpeaking : m_resultLine);
    // Said to a screen reader every time, also when a new list gives the same
    // line, which QLabel would not announce again.
    QAccessibleEvent changed(ui->Label4, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void Tftangshi::Label6Click()
{
    QDesktopServices::openUrl(QUrl(web::homePageUrl()));
}

QLabel *Tftangshi::linkLabel() const
{
    return ui->Label15;
}

void Tftangshi::warn(const QString &message)
{
    VennaliApplication::messages().warning(this, message);
}

void Tftangshi::Label5Click()
{
    if (Form3)
        showModalProgramWindow(*Form3);
}

void Tftangshi::N23Click()
{
    if (Form3)
        showModalProgramWindow(*Form3);
}

void Tftangshi::Label15Click()
{
    // The rotator's addresses come from the network: only web addresses open.
    promo::openLink(fz ? fz->linkUrl() : web::homePageUrlWithoutSlash());
}

void Tftangshi::N17Click()
{
    reader::copySelection(*ui->rc);
}

void Tftangshi::N24Click()
{
    reader::copyText(reader::paneCopyText(m_paneText));
}

void Tftangshi::N20Click()
{
    spvoice1.readAloud(reader::paneSpeechText(m_paneText));
}

void Tftangshi::N21Click()
{
    spvoice1.stop();
}

void Tftangshi::StaticText1Click()
{
    ui->N20->trigger();
}

void Tftangshi::StaticText2Click()
{
    ui->N21->trigger();
}
