// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"
#include "media/ShownPathDelegate.h"

#include "app/AboutPanel.h"
#include "app/MainLayout.h"
#include "app/MainWindowTexts.h"
#include "core/ProgramState.h"
#include "core/Twips.h"
#include "media/Browser.h"
#include "media/DriveList.h"
#include "media/FileList.h"
#include "media/FolderList.h"
#include "media/HandOver.h"
#include "media/RegisteredListEditor.h"
#include "media/SearchCommand.h"
#include "media/MediaKind.h"
#include "platform/Accessibility.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramIcon.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "platform/StandardIcons.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace quorvid {

namespace {

// Builds the main window's controls at fixed places in twips and keeps them arranged as the
// window, the fonts and the counters change. Resizes, window state changes, box height changes and
// wider header strips lead to applyLayoutRule(), which measures the window, lets
// mainWindowLayout() compute the places and moves the controls there. The controls are also handed
// to the browser, the registered list editor, the search and the hand-over, which do the work
// behind the buttons. controlSizes_ carries measured text and font sizes into the rule, so it must
// be updated before the rule runs. Closing the window saves its layout once and then asks for the
// program's end.
constexpr TwipsRect InitialPlace{1365, 2085, 8670, 5220};

// In every colour group, so that it stays while the label is disabled.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Whole pixels a label's font needs for `text`.
int textWidth(const QLabel *label, const QString &text)
{
    // Rounded up, so that a fractional advance gets its last pixel: 30.2 gives 31, where a plain
    // cast would give 30 and cut the text.
    return static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(text)));
}

} // namespace

// The controls come before the outer size, because a resize event runs applyLayoutRule(), which
// uses the control pointers without testing them. The initial 8670 by 5220 lies below the minimum
// of 8730 by 5595, so a window still at that size when the rule first runs is asked to grow.
MainWindow::MainWindow(ProgramState &state, Settings &settings, const QString &startFolder, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , settings_(settings)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(texts::MainCaption);
    setWindowIcon(programIcon());
    reportAsWindow(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);
    setAutoFillBackground(true);
    buildControls(startFolder);
    setOuterTwipsGeometry(this, InitialPlace, state_.scale());
}

MainWindow::~MainWindow() = default;

// Creates the children first, then the objects that work on them, and fills the folder list last.
// Creation order is also stacking order: a later sibling lies above an earlier one, which is why
// the about and search panels are made after the lists they may cover.
void MainWindow::buildControls(const QString &startFolder)
{
    const TwipsScale scale = state_.scale();
    const QFont listFont = programFont(FontPGothic, 12);
    const TwipsPlacer place(scale);
    // The label's size comes from its text and font, so both must be set before this is called;
    // only the corner is given in twips.
    const auto placeLabel = [scale](QLabel *label, double left, double top) {
        label->adjustSize();
        label->move(scale.toPixels(TwipsPoint{left, top}));
    };

    Drive1 = named<DriveList>("Drive1", this);
    Drive1->setFont(listFont);
    nameForScreenReaders(Drive1, texts::DriveListName);
    place(Drive1, {120, 120, 2175, 360});

    Dir1 = named<FolderList>("Dir1", this);
    Dir1->setFont(listFont);
    Dir1->setAccessibleName(texts::FolderListName);
    place(Dir1, {120, 600, 2175, 3540});

    Combo1 = named<QComboBox>("Combo1", this);
    Combo1->setEditable(false);
    Combo1->setFont(listFont);
    nameForScreenReaders(Combo1, texts::FileKindName);
    // Rows are added in table order, so the index that currentLayout() saves as FilterIndex is a
    // position in FilterTable().
    for (const FilterEntry &entry : FilterTable())
        Combo1->addItem(entry.text);
    place(Combo1, {120, 4200, 2175, 360});

    Text1 = named<QLineEdit>("Text1", this);
    Text1->setAccessibleName(texts::FilePatternName);
    place(Text1, {120, 4680, 2175, 270});

    // A list's header strip: its title, the blue right-aligned counter and
    // the unit after it. Title and unit keep their colour while the window
    // is disabled, so the strip stays readable.
    struct HeaderDef {
        const char *strip, *title, *counter, *unit;
        const QString &titleText;
        TwipsRect stripRect, counterRect;
        double unitLeft, unitTop;
    };
    // Builds one strip with its three labels, stores them through the reference parameters and
    // returns the places as built. headerPlaces() later works from that record and not from the
    // current geometry, so the record must stay unchanged.
    const auto header = [&](const HeaderDef &h, QFrame *&strip, QLabel *&title, QLabel *&counter,
                            QLabel *&unit) {
        strip = named<QFrame>(h.strip, this);
        strip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        place(strip, h.stripRect);
        // A label's new text sends a layout request to its visible parent when that has no layout
        // object; the filter catches it there, so code that sets a counter need not know about the
        // strip.
        strip->installEventFilter(this);
        title = named<QLabel>(h.title, h.titleText, strip);
        title->setFont(listFont);
        setTextColour(title, title->palette().color(QPalette::Active, QPalette::WindowText));
        placeLabel(title, 120, 45);
        counter = named<QLabel>(h.counter, QStringLiteral("0"), strip);
        counter->setFont(listFont);
        counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextColour(counter, QColor(0, 0, 255));
        place(counter, h.counterRect);
        unit = named<QLabel>(h.unit, texts::FilesUnit, strip);
        unit->setFont(listFont);
        setTextColour(unit, unit->palette().color(QPalette::Active, QPalette::WindowText));
        placeLabel(unit, h.unitLeft, h.unitTop);
        HeaderStrip built;
        // The end of the title is its position plus the measured text, taken back from pixels to
        // twips, as a counter that grows leftwards may reach just up to there.
        built.titleRight = scale.toTwipsX(title->x() + textWidth(title, title->text()));
        built.counterLeft = h.counterRect.left;
        built.counterWidth = h.counterRect.width;
        built.unitLeft = h.unitLeft;
        built.unitWidth = scale.toTwipsX(textWidth(unit, unit->text()));
        built.stripWidth = h.stripRect.width;
        return built;
    };
    picture2Built_ = header({"Picture2", "Label2", "Label6", "Label8", texts::SearchListHeader,
                             {2400, 650, 2775, 375}, {1200, 45, 765, 255}, 2040, 60},
                            Picture2, Label2, Label6, Label8);

    File1 = named<FileList>("File1", this);
    File1->setFont(listFont);
    File1->setAccessibleName(texts::FileListName);
    place(File1, {2415, 1080, 2775, 3420});

    // Shares its place with File1 and starts hidden; the layout rule gives both the same
    // rectangle, so either can be shown without a new layout run.
    List1 = named<QListView>("List1", this);
    List1->setFont(listFont);
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the view measure one row for all of them, which keeps long lists quick but requires
    // rows of equal height.
    List1->setUniformItemSizes(true);
    List1->setTextElideMode(Qt::ElideNone);
    List1->setAccessibleName(texts::SearchListHeader);
    place(List1, {2415, 1080, 2775, 3420});
    List1->hide();

    picture1Built_ = header({"Picture1", "Label3", "Label7", "Label9", texts::RegisteredHeader,
                             {5280, 650, 3255, 375}, {1440, 30, 975, 255}, 2520, 45},
                            Picture1, Label3, Label7, Label9);
    // The rule starts from the built widths. placeHeaderTexts() compares against these values to
    // tell whether a strip has changed.
    controlSizes_.picture2Width = picture2Built_.stripWidth;
    controlSizes_.picture1Width = picture1Built_.stripWidth;

    List2 = named<QListWidget>("List2", this);
    List2->setItemDelegate(new ShownPathDelegate(List2));
    List2->setFont(listFont);
    List2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List2->setTextElideMode(Qt::ElideNone);
    List2->setAccessibleName(texts::RegisteredHeader);
    place(List2, {5280, 1080, 3255, 3420});

    // One row per button: `member` is the address of the window's pointer that the loop below
    // fills, and `enabled` is the state at start-up. The pointers stay unset until that loop has
    // run, so no earlier code may use them.
    struct ButtonDef {
        CommandButton **member;
        const char *name;
        const QString &caption;
        QStyle::StandardPixmap icon;
        TwipsRect rect;
        bool enabled;
    };
    const ButtonDef buttons[] = {
        {&SSCommand8, "SSCommand8", texts::View, QStyle::SP_FileDialogInfoView, {2400, 0, 735, 600}, true},
        {&SSCommand2, "SSCommand2", texts::Catalog, QStyle::SP_FileDialogListView, {3120, 0, 735, 600}, false},
        {&SSCommand9, "SSCommand9", texts::Search, QStyle::SP_FileDialogContentsView, {3840, 0, 735, 600}, true},
        {&SSCommand7, "SSCommand7", texts::SettingsButton, QStyle::SP_FileDialogDetailedView, {4680, 0, 735, 600}, true},
        {&SSCommand3, "SSCommand3", texts::Load, QStyle::SP_DialogOpenButton, {5520, 0, 735, 600}, true},
        {&SSCommand5, "SSCommand5", texts::Save, QStyle::SP_DialogSaveButton, {6240, 0, 735, 600}, false},
        {&SSCommand6, "SSCommand6", texts::Run, QStyle::SP_MediaPlay, {7080, 0, 735, 600}, false},
        {&SSCommand4, "SSCommand4", texts::Quit, QStyle::SP_DialogCloseButton, {7800, 0, 735, 600}, true},
        {&SSCommand10, "SSCommand10", texts::Register, QStyle::SP_ArrowRight, {2640, 4680, 1095, 495}, true},
        {&SSCommand11, "SSCommand11", texts::RegisterAll, QStyle::SP_MediaSeekForward, {3840, 4680, 1095, 495}, true},
        {&SSCommand12, "SSCommand12", texts::Delete, QStyle::SP_DialogDiscardButton, {5400, 4680, 1095, 495}, false},
        {&SSCommand13, "SSCommand13", texts::DeleteAll, QStyle::SP_TrashIcon, {6600, 4680, 1095, 495}, false},
        {&SSCommand1, "SSCommand1", texts::About, QStyle::SP_CustomBase, {7920, 4680, 570, 495}, true},
    };
    for (const ButtonDef &def : buttons) {
        // SP_CustomBase serves as the mark for a button without an icon; here it is the about
        // button.
        const QIcon icon = def.icon == QStyle::SP_CustomBase ? QIcon() : standardIcon(def.icon);
        auto *button = named<CommandButton>(def.name, def.caption, icon, this);
        place(button, def.rect);
        button->setEnabled(def.enabled);
        *def.member = button;
    }

    SSPanel2 = new AboutPanel(scale, this);
    connect(SSCommand1, &QAbstractButton::clicked, this, [this] {
        // Measured at each click, since the window may have been resized since the last one.
        const TwipsRect outer = outerTwipsGeometry(this, state_.scale());
        SSPanel2->toggle(outer.width, outer.height);
    });

    SSPanel3 = named<QFrame>("SSPanel3", this);
    SSPanel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SSPanel3->setLineWidth(2);
    SSPanel3->setAutoFillBackground(true);
    place(SSPanel3, {2760, 2160, 3255, 1815});
    Label21 = named<QLabel>("Label21", SSPanel3);
    Label21->setFont(listFont);
    Label21->setAlignment(Qt::AlignCenter);
    place(Label21, {120, 240, 3015, 240});
    Label22 = named<QLabel>("Label22", texts::SearchingFiles, SSPanel3);
    Label22->setFont(listFont);
    Label22->setAlignment(Qt::AlignCenter);
    place(Label22, {120, 720, 3015, 255});
    SSCommand18 = new CommandButton(texts::Cancel, QIcon(), SSPanel3);
    SSCommand18->setObjectName(QStringLiteral("SSCommand18"));
    place(SSCommand18, {360, 1200, 2535, 435});
    // Hidden until a search needs it; SearchCommand receives the panel, its first label and its
    // cancel button below.
    SSPanel3->hide();

    // Quitting goes through close(), so the button takes the same path through closeEvent() as the
    // window's close box, and the layout is saved.
    connect(SSCommand4, &QAbstractButton::clicked, this, &QWidget::close);

    BrowserControls controls;
    controls.Drive1 = Drive1;
    controls.Dir1 = Dir1;
    controls.File1 = File1;
    controls.List1 = List1;
    controls.Combo1 = Combo1;
    controls.Text1 = Text1;
    controls.Label6 = Label6;
    controls.SSCommand2 = SSCommand2;
    controls.SSCommand8 = SSCommand8;
    controls.SSCommand10 = SSCommand10;
    controls.SSCommand11 = SSCommand11;
    // Must exist before the three objects below, which each take a reference to it; HandOver needs
    // the registered list editor as well.
    browser_ = new Browser(controls, settings_, state_, this);

    RegisteredListControls listControls;
    listControls.List2 = List2;
    listControls.Label7 = Label7;
    listControls.SSCommand3 = SSCommand3;
    listControls.SSCommand5 = SSCommand5;
    listControls.SSCommand6 = SSCommand6;
    listControls.SSCommand10 = SSCommand10;
    listControls.SSCommand11 = SSCommand11;
    listControls.SSCommand12 = SSCommand12;
    listControls.SSCommand13 = SSCommand13;
    listControls.dialogParent = this;
    registered_ = new RegisteredListEditor(listControls, *browser_, this);

    SearchControls searchControls;
    searchControls.SSCommand9 = SSCommand9;
    searchControls.SSPanel3 = SSPanel3;
    searchControls.Label21 = Label21;
    searchControls.SSCommand18 = SSCommand18;
    searchControls.List2 = List2;
    searchControls.window = this;
    search_ = new SearchCommand(searchControls, *browser_, state_, FolderSearch::DefaultCapacity, this);

    handOver_ = new HandOver(state_, *browser_, *registered_, this, this);
    connect(SSCommand8, &QAbstractButton::clicked, handOver_, &HandOver::view);
    connect(SSCommand2, &QAbstractButton::clicked, handOver_, &HandOver::catalog);
    connect(SSCommand6, &QAbstractButton::clicked, handOver_, &HandOver::run);
    // A view request from the browser ends in the same slot as the view button, so both behave
    // alike.
    connect(browser_, &Browser::viewRequested, handOver_, &HandOver::view);

    // The lists show the folder that was current when the program started.
    Drive1->showDriveOf(startFolder);
    // If the start folder cannot be set, the list falls back to the drive shown in Drive1, which
    // is why showDriveOf() has to run first.
    if (!Dir1->setPath(startFolder))
        Dir1->setPath(Drive1->drive());
    placeHeaderTexts();
}

// Show is handled as well because a counter's text may change while its strip is hidden, when no
// layout request is sent. The event is passed on in either case, so the strip still gets it.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A counter's new text asks its strip to lay out again.
    if ((watched == Picture1 || watched == Picture2) &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        placeHeaderTexts();
    return QWidget::eventFilter(watched, event);
}

// Fits both strips to their counters, always starting from the built places, so a counter that
// gets shorter goes back to where it was built.
void MainWindow::placeHeaderTexts()
{
    const TwipsScale scale = state_.scale();
    bool widthChanged = false;
    const auto placeStrip = [&](QLabel *counter, QLabel *unit, const HeaderStrip &built, double &wantedWidth) {
        // Example for Picture2, whose counter is built from 1200 to 1965: with the title ending at
        // 1100 and a text 900 wide, 1965 - 900 = 1065 would reach into the title. The counter then
        // runs from 1100 to 2000 and the unit moves by 35, from 2040 to 2075.
        const HeaderPlaces p = headerPlaces(built, scale.toTwipsX(textWidth(counter, counter->text())));
        TwipsRect counterRect = twipsGeometry(counter, scale);
        counterRect.left = p.counterLeft;
        counterRect.width = p.counterWidth;
        setTwipsGeometry(counter, counterRect, scale);
        unit->move(scale.toPixelsX(p.unitLeft), unit->y());
        // An exact comparison is enough: headerPlaces() returns the built width itself while the
        // text fits, so the rule is not run again for mere rounding.
        if (p.stripWidth != wantedWidth) {
            wantedWidth = p.stripWidth;
            widthChanged = true;
        }
    };
    placeStrip(Label6, Label8, picture2Built_, controlSizes_.picture2Width);
    placeStrip(Label7, Label9, picture1Built_, controlSizes_.picture1Width);
    // The rule does not place Picture2, so its width is set here. Picture1 gets its left edge and
    // width from the rule, since it may have to give way to a wider Picture2.
    TwipsRect strip2 = twipsGeometry(Picture2, scale);
    strip2.width = controlSizes_.picture2Width;
    setTwipsGeometry(Picture2, strip2, scale);
    // (A hidden window runs the rule when it is shown.)
    if (widthChanged && isVisible())
        applyLayoutRule();
}

// Raises the boxes to the height their font asks for, but not below the built height, and keeps
// their width. The file-type box's height goes into controlSizes_ before the rule runs: with the
// window 5595 high, register buttons 495 high and whole-pixel snapping left aside, a box of 360
// stands at 4170, one of 450 at 4110.
void MainWindow::fitBoxHeights(bool patternBoxToo)
{
    const TwipsScale scale = state_.scale();
    const auto fit = [scale](QWidget *box, double builtHeight) {
        box->resize(box->width(), std::max(scale.toPixelsY(builtHeight), box->sizeHint().height()));
    };
    fit(Combo1, 360);
    if (patternBoxToo)
        fit(Text1, 270);
    controlSizes_.combo1Height = twipsGeometry(Combo1, scale).height;
    if (isVisible())
        applyLayoutRule();
}

// Changes the size alone; family and style stay as each widget has them.
void MainWindow::applyListFontSize(int points)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{List1, List2, File1, Dir1}) {
        QFont font = widget->font();
        font.setPointSize(points);
        widget->setFont(font);
    }
}

void MainWindow::applyBoxFontSize(int points)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{Combo1, Text1}) {
        QFont font = widget->font();
        font.setPointSize(points);
        widget->setFont(font);
    }
    fitBoxHeights(true);
}

// Unlike applyBoxFontSize(), this leaves the pattern box's font and height as they are, hence the
// false.
void MainWindow::applySettingsFontSize(int points)
{
    applyListFontSize(points);
    QFont font = Combo1->font();
    font.setPointSize(points);
    Combo1->setFont(font);
    fitBoxHeights(false);
}

// State 0 restores the place, 1 minimizes and any other value maximizes; in the last two cases the
// stored rectangle is not used. The filter index and the pattern in `layout` are not applied here.
void MainWindow::applyStoredPlacement(const WindowLayout &layout)
{
    if (layout.WindowState == 0) {
        setOuterTwipsGeometry(this, {layout.Left, layout.Top, layout.Width, layout.Height}, state_.scale());
    } else {
        setWindowState(layout.WindowState == 1 ? Qt::WindowMinimized : Qt::WindowMaximized);
    }
}

void MainWindow::centreOnScreen()
{
    const ScreenMetrics screen = primaryScreenMetrics();
    const TwipsRect outer = outerTwipsGeometry(this, state_.scale());
    // Centres the outer frame, not the inner area: on a screen 15360 twips wide, a window of 8730
    // gets its left edge at 3315. A window larger than the screen gets a negative edge.
    moveOuterTwips(this, (screen.widthTwips() - outer.width) / 2, (screen.heightTwips() - outer.height) / 2,
                   state_.scale());
}

WindowLayout MainWindow::currentLayout() const
{
    const TwipsRect outer = outerTwipsGeometry(this, state_.scale());
    WindowLayout layout;
    layout.Left = static_cast<float>(outer.left);
    layout.Top = static_cast<float>(outer.top);
    layout.Width = static_cast<float>(outer.width);
    layout.Height = static_cast<float>(outer.height);
    // A box without a selection reports -1, which is stored as 0, the first entry.
    layout.FilterIndex = static_cast<std::int16_t>(std::max(0, Combo1->currentIndex()));
    const Qt::WindowStates states = windowState();
    // Minimized is tested first, because Qt can report both flags together; such a window is
    // stored as 1. The numbers match those read by applyStoredPlacement().
    layout.WindowState = states & Qt::WindowMinimized ? 1 : states & Qt::WindowMaximized ? 2 : 0;
    layout.UserPattern = browser_->userPattern();
    return layout;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayoutRule();
}

// The rule does nothing while the window is minimized, and restoring it may bring no resize event
// when the size is the same, so a state change runs the rule too.
void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        applyLayoutRule();
}

// Ends in one of three ways: nothing while minimized, a request for a larger window, or placing
// the controls. When the window stays too small, the places are computed for the minimum outer
// size but with the real inner width, so the about button still follows the actual right edge.
void MainWindow::applyLayoutRule()
{
    const TwipsScale scale = state_.scale();
    const TwipsRect outer = outerTwipsGeometry(this, scale);
    // Works on a copy, as the register button's height is read fresh for each run and not kept in
    // controlSizes_.
    MainControlSizes sizes = controlSizes_;
    sizes.registerHeight = twipsGeometry(SSCommand10, scale).height;
    const bool minimized = windowState() & Qt::WindowMinimized;
    MainLayoutResult r = mainWindowLayout(outer.width, outer.height, scale.toTwipsX(width()), minimized, scale, sizes);
    if (r.action == MainLayoutResult::Enlarge) {
        // At an unchanged size of 8000 by 5000 this is true three times and false the fourth;
        // without the limit, a window system that refuses the size would keep the timer below
        // going for ever.
        if (askToEnlargeAgain(enlargeTries_, outer.width, outer.height)) {
            setOuterTwipsSize(this, r.outerWidth, r.outerHeight, scale);
            // The window system may report the new size without a further
            // resize event (it already matches what the window holds), so
            // the rule runs once more on its own.
            QTimer::singleShot(0, this, &MainWindow::applyLayoutRule);
            return;
        }
        // It keeps the window smaller: the controls go where they would at
        // the minimum size.
        r = mainWindowLayout(std::max(outer.width, MainMinWidth), std::max(outer.height, MainMinHeight),
                             scale.toTwipsX(width()), minimized, scale, sizes);
    }
    if (r.action != MainLayoutResult::Place)
        return;
    // Reads the current rectangle and replaces the top alone, so the left edge and the size set
    // elsewhere survive.
    const auto moveTop = [scale](QWidget *widget, double top) {
        TwipsRect g = twipsGeometry(widget, scale);
        g.top = top;
        setTwipsGeometry(widget, g, scale);
    };
    moveTop(SSCommand10, r.registerTop);
    moveTop(SSCommand11, r.registerTop);
    moveTop(Combo1, r.combo1Top);
    moveTop(Text1, r.text1Top);
    TwipsRect dir = twipsGeometry(Dir1, scale);
    dir.height = r.dir1Height;
    setTwipsGeometry(Dir1, dir, scale);
    // At the minimum width the middle pane gets (8730 - 2700) * 0.4602, about 2775, and List2
    // starts at 2400 + 2775 + 105 = 5280, the places they were built at.
    const TwipsRect middle{r.middleLeft, r.middleTop, r.middleWidth, r.middleHeight};
    setTwipsGeometry(File1, middle, scale);
    setTwipsGeometry(List1, middle, scale);
    setTwipsGeometry(List2, {r.list2Left, r.list2Top, r.list2Width, r.list2Height}, scale);
    // The strip normally starts with List2. If Picture2 has grown to 3000, it starts at 2400 +
    // 3000 + 105 = 5505 instead of 5280.
    TwipsRect header = twipsGeometry(Picture1, scale);
    header.left = r.picture1Left;
    header.width = r.picture1Width;
    setTwipsGeometry(Picture1, header, scale);
    // The delete buttons keep their size and move with List2, 300 and 1500 twips right of its left
    // edge.
    TwipsRect del = twipsGeometry(SSCommand12, scale);
    setTwipsGeometry(SSCommand12, {r.deleteLeft, r.deleteTop, del.width, del.height}, scale);
    TwipsRect delAll = twipsGeometry(SSCommand13, scale);
    setTwipsGeometry(SSCommand13, {r.deleteAllLeft, r.deleteTop, delAll.width, delAll.height}, scale);
    TwipsRect about = twipsGeometry(SSCommand1, scale);
    setTwipsGeometry(SSCommand1, {r.aboutLeft, r.aboutTop, about.width, about.height}, scale);
}

// The close is not refused. Shutdown comes first, so the layout is read while the window is still
// open, and the program's end is requested only after that.
void MainWindow::closeEvent(QCloseEvent *event)
{
    runShutdown();
    event->accept();
    emit endProgramRequested();
}

void MainWindow::runShutdown()
{
    if (shutdownDone_)
        return;
    // Set before the work, so that a call coming back in while the other windows close returns at
    // once, and a second close does not write the layout again.
    shutdownDone_ = true;
    enterProgramFolder();
    WriteLayoutFile(programFolder(), currentLayout());
    emit closeOtherWindows();
}

} // namespace quorvid
