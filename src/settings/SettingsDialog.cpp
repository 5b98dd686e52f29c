// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsDialog.h"

#include "core/NumberText.h"
#include "core/ProgramState.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/PendingEvents.h"
#include "movie/MoviePlayer.h"
#include "platform/ProgramFolder.h"
#include "platform/Screen.h"
#include "platform/SpinBar.h"
#include "platform/WindowPlacement.h"
#include "platform/WrappingCheckBox.h"
#include "settings/SettingsDialogTexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace quorvid {

namespace st = settingstexts;

namespace {
// Builds a three-page settings window from hand-placed twips rectangles, copies a Settings record
// into its controls and copies them back when asked. The constructor runs build() and then
// fillFromSettings(), which needs the controls to exist. From then on the dialog leaves the record
// alone until apply(), so closing it another way changes nothing. apply() writes the record,
// passes it on to listeners and a movie component, and closes the dialog; applyAndSave() does that
// first and writes the file afterwards. The three number boxes share one percentEntry_, fed by
// eventFilter() and onNumberBoxChanged().
constexpr double DialogWidth = 5790;
constexpr double DialogHeight = 4545;
} // namespace

SettingsDialog::SettingsDialog(Settings &settings, ProgramState &state, MoviePlayer *movie, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , settings_(settings)
    , state_(state)
    , movie_(movie)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(st::Caption);
    // However it ends, the dialog is deleted once no wait is running.
    connect(this, &QDialog::finished, this, [this] { deleteWhenSafe(this); });
    setModal(false);
    build();
    fillFromSettings();
}

// Creates the controls first and connects them last. Rectangles are in twips and go through the
// state's scale; those of controls inside a frame count from that frame, the others from the tab
// control or, for the three buttons, from the dialog.
void SettingsDialog::build()
{
    const TwipsScale scale = state_.scale();
    const QRect size = scale.toPixels(TwipsRect{0, 0, DialogWidth, DialogHeight});
    setFixedSize(size.size());
    setFont(programFont(FontPGothic, 9));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setAccessibleName(st::Pages);
    setTwipsGeometry(SSTab1, {0, 0, 5775, 3735}, scale);
    QWidget *pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("Page%1").arg(i));
    }
    SSTab1->addTab(pages[0], st::Page0);
    SSTab1->addTab(pages[1], st::Page1);
    SSTab1->addTab(pages[2], st::Page2);
    // Places on a page are counted from the tab control's top left; the
    // page itself starts below the tabs.
    const int pageTop = SSTab1->tabBar()->sizeHint().height() + 2;
    // Parents, names and places one widget. `page` is true for a widget lying directly on a tab
    // page, whose top is moved up by the height of the tabs; inside a frame it must be false, or
    // the shift would be applied a second time.
    const auto on = [scale, pageTop](QWidget *parent, QWidget *widget, const char *name, TwipsRect rect,
                                     bool page) {
        widget->setParent(parent);
        widget->setObjectName(QLatin1String(name));
        QRect r = scale.toPixels(rect);
        if (page)
            r.translate(0, -pageTop);
        // A rectangle without a width or height means "as large as the content". adjustSize()
        // measures with the font in force now, so the caller sets a widget's own font before
        // calling on(), and setParent() above comes first so that an inherited font counts too.
        if (rect.width <= 0 || rect.height <= 0) {
            widget->adjustSize();
            r.setSize(widget->size());
        }
        widget->setGeometry(r);
    };
    const auto font = [](QWidget *widget, double points, const QString &family = FontPGothic) {
        widget->setFont(programFont(family, points));
    };
    const auto valueLabel = [&](QWidget *parent, const char *name, TwipsRect rect, bool page) {
        auto *label = new QLabel;
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A label paints no background of its own by default; without this the white Window colour
        // set below would not show.
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        label->setPalette(palette);
        font(label, 12);
        on(parent, label, name, rect, page);
        return label;
    };
    const auto spin = [&](QWidget *parent, const char *name, TwipsRect rect, int min, int max, int step,
                          const QString &accessible, bool page) {
        auto *bar = new SpinBar;
        bar->setRange(min, max);
        bar->setSingleStep(step);
        // Page step equals single step, so a larger jump is not possible through paging: VScroll3
        // moves by 100 ms either way, which is one step of the tenths its label shows.
        bar->setPageStep(step);
        bar->setAccessibleName(accessible);
        on(parent, bar, name, rect, page);
        return bar;
    };
    const auto numberBox = [&](QWidget *parent, const char *name, TwipsRect rect, const QString &accessible) {
        auto *box = new QLineEdit;
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, Qt::white);
        box->setPalette(palette);
        box->setAccessibleName(accessible);
        on(parent, box, name, rect, false);
        // The filter lets eventFilter() see focus entering the box. textChanged, unlike
        // textEdited, also fires for setText() and clear(), so texts set by this class pass
        // through onNumberBoxChanged() as well.
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] { onNumberBoxChanged(box); });
        return box;
    };

    // Page 0
    QWidget *p = pages[0];
    Frame2 = new QGroupBox(st::PlaySizeFrame);
    font(Frame2, 12);
    on(p, Frame2, "Frame2", {240, 600, 1695, 2535}, true);
    // The order gives the PlaySize value, 0 to 5, and must match the same list in
    // fillFromSettings() and apply(): Option11, for instance, is index 4. The names do not run in
    // sequence, so sorting them would change what is stored.
    QRadioButton **sizes[] = {&Option1, &Option2, &Option7, &Option8, &Option11, &Option12};
    const char *sizeNames[] = {"Option1", "Option2", "Option7", "Option8", "Option11", "Option12"};
    const QString sizeTexts[] = {st::Original, st::Double, st::Sixteenth, st::Quarter, st::Half, st::Maximum};
    for (int i = 0; i < 6; ++i) {
        *sizes[i] = new QRadioButton(sizeTexts[i]);
        font(*sizes[i], 9);
        // Rows are 360 twips apart: the last one starts at 360 + 360 * 5 = 2160 and ends at 2490,
        // just inside the frame's height of 2535.
        on(Frame2, *sizes[i], sizeNames[i], {240, 360.0 + 360 * i, 1400, 330}, false);
    }
    Check1 = new QCheckBox(st::AutoStart);
    font(Check1, 12);
    on(p, Check1, "Check1", {2280, 600, 1335, 270}, true);
    Frame7 = new QFrame;
    Frame7->setFrameStyle(QFrame::Box | QFrame::Sunken);
    on(p, Frame7, "Frame7", {2160, 600, 3495, 855}, true);
    // Check1 sits on the top edge of Frame7 but is its sibling, not its child. Frame7 was added
    // later and would cover it, so it is lifted back to the front.
    Check1->raise();
    Label14 = new WrappingLabel(st::ImageTime);
    font(Label14, 9.75);
    on(Frame7, Label14, "Label14", {120, 360, 2160, 450}, false);
    Label15 = valueLabel(Frame7, "Label15", {2280, 360, 435, 330}, false);
    VScroll2 = spin(Frame7, "VScroll2", {2700, 360, 345, 330}, 1, 60, 1, st::ImageTimeName, false);
    Label2 = new QLabel(st::Seconds);
    on(Frame7, Label2, "Label2", {3120, 480, 0, 0}, false);
    Check2 = new QCheckBox(st::StopSaver);
    font(Check2, 9.75);
    on(p, Check2, "Check2", {2280, 1680, 3135, 375}, true);
    Check12 = new WrappingCheckBox(st::QuietErrors);
    font(Check12, 9.75);
    on(p, Check12, "Check12", {2280, 2040, 3015, 615}, true);
    Label11 = new QLabel(st::ListFont);
    font(Label11, 9.75);
    on(p, Label11, "Label11", {2040, 2880, 0, 0}, true);
    Label13 = valueLabel(p, "Label13", {4440, 2820, 435, 330}, true);
    VScroll1 = spin(p, "VScroll1", {4850, 2820, 345, 330}, 8, 20, 1, st::ListFontSizeName, true);
    Label6 = new QLabel(st::Point);
    font(Label6, 8.25);
    on(p, Label6, "Label6", {5205, 3000, 0, 0}, true);
    Check11 = new QCheckBox(st::FullScreen);
    on(p, Check11, "Check11", {240, 3240, 1800, 255}, true);

    // Page 1
    p = pages[1];
    Frame1 = new QFrame;
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    on(p, Frame1, "Frame1", {240, 510, 1695, 1435}, true);
    Label12 = new WrappingLabel(st::CaptureColour);
    on(Frame1, Label12, "Label12", {120, 0, 1500, 450}, false);
    Option3 = new QRadioButton(st::ShownColour);
    font(Option3, 12);
    on(Frame1, Option3, "Option3", {360, 630, 1200, 330}, false);
    Option4 = new QRadioButton(st::InvertedColour);
    font(Option4, 12);
    on(Frame1, Option4, "Option4", {360, 1050, 1200, 330}, false);
    // Builds the frame shared by the cut and print settings: two radio buttons and a zoom box. The
    // pointers are taken by reference because the calls below fill the dialog's members through
    // them. The frame lands on whichever page `p` points to at the time of the call, here page 1.
    const auto rangeFrame = [&](QGroupBox *&frame, const char *name, const QString &title, TwipsRect rect,
                                QRadioButton *&whole, const char *wholeName, QRadioButton *&range,
                                const char *rangeName, QLabel *&zoom, const char *zoomName, double zoomTop,
                                QLineEdit *&box, const char *boxName, QLabel *&percent, const char *percentName,
                                const QString &accessible) {
        frame = new QGroupBox(title);
        on(p, frame, name, rect, true);
        whole = new QRadioButton(st::WholePicture);
        on(frame, whole, wholeName, {240, 360, 1300, 300}, false);
        range = new QRadioButton(st::SelectedRange);
        on(frame, range, rangeName, {240, 720, 1300, 300}, false);
        zoom = new QLabel(st::Zoom);
        on(frame, zoom, zoomName, {120, zoomTop, 0, 0}, false);
        box = numberBox(frame, boxName, {720, 1000, 495, 360}, accessible);
        percent = new QLabel(st::Percent);
        font(percent, 14.25, FontPMincho);
        on(frame, percent, percentName, {1320, zoomTop, 0, 0}, false);
    };
    rangeFrame(Frame3, "Frame3", st::CutRangeFrame, {2040, 480, 1725, 1485}, Option5, "Option5", Option6, "Option6",
               Label4, "Label4", 1050, Text1, "Text1", Label5, "Label5", st::CutZoomName);
    rangeFrame(Frame5, "Frame5", st::PrintRangeFrame, {3840, 480, 1695, 1485}, Option9, "Option9", Option10,
               "Option10", Label1, "Label1", 1080, Text2, "Text2", Label10, "Label10", st::PrintZoomName);
    Frame4 = new QGroupBox(st::FlipFrame);
    on(p, Frame4, "Frame4", {240, 2160, 1695, 1335}, true);
    Check3 = new QCheckBox(st::Vertical);
    on(Frame4, Check3, "Check3", {360, 480, 1200, 300}, false);
    Check4 = new QCheckBox(st::Horizontal);
    on(Frame4, Check4, "Check4", {360, 960, 1200, 300}, false);
    Frame8 = new QGroupBox(st::SaveFormatFrame);
    on(p, Frame8, "Frame8", {2040, 2160, 3495, 1335}, true);
    Option13 = new QRadioButton(st::Bmp);
    on(Frame8, Option13, "Option13", {120, 360, 1200, 300}, false);
    Option14 = new QRadioButton(st::Jpeg);
    on(Frame8, Option14, "Option14", {120, 720, 1200, 300}, false);
    Option15 = new QRadioButton(st::JpegGrey);
    on(Frame8, Option15, "Option15", {1440, 240, 1900, 300}, false);
    Label17 = new WrappingLabel(st::JpegQuality);
    on(Frame8, Label17, "Label17", {1440, 720, 1335, 495}, false);
    Text3 = numberBox(Frame8, "Text3", {2760, 720, 495, 360}, st::JpegQualityName);

    // Option groups: one choice in each.
    const auto group = [this](std::initializer_list<QRadioButton *> buttons) {
        auto *g = new QButtonGroup(this);
        for (QRadioButton *b : buttons)
            g->addButton(b);
    };
    group({Option1, Option2, Option7, Option8, Option11, Option12});
    group({Option3, Option4});
    group({Option5, Option6});
    group({Option9, Option10});
    group({Option13, Option14, Option15});

    // Page 2
    p = pages[2];
    const QFont page2Font = programFont(FontPGothic, 9.75);
    // Set before the page's controls are made, as they inherit it and the labels with a zero size
    // are measured with it.
    p->setFont(page2Font);
    Check5 = new QCheckBox(st::DisplayPanel);
    on(p, Check5, "Check5", {480, 720, 1575, 375}, true);
    Frame6 = new QFrame;
    Frame6->setFrameStyle(QFrame::Box | QFrame::Sunken);
    on(p, Frame6, "Frame6", {360, 1320, 1935, 1935}, true);
    Check6 = new QCheckBox(st::ControlPanel);
    Check6->setAutoFillBackground(true);
    // Check6 is a child of the page and not of Frame6, because Frame6 is disabled while Check6 is
    // off. Inside the frame it would be disabled too and could not be switched on again. Its top
    // of 1200 puts it across the frame's upper edge at 1320, and its filled background hides the
    // line behind the text.
    on(p, Check6, "Check6", {480, 1320 - 120, 1215, 255}, true);
    Check6->raise();
    Check7 = new QCheckBox(st::PositionControls);
    on(Frame6, Check7, "Check7", {120, 480, 1750, 300}, false);
    Check8 = new QCheckBox(st::SelectionControls);
    on(Frame6, Check8, "Check8", {120, 960, 1750, 300}, false);
    Check9 = new QCheckBox(st::Tracker);
    on(Frame6, Check9, "Check9", {120, 1440, 1750, 300}, false);
    Check10 = new QCheckBox(st::Loop);
    on(p, Check10, "Check10", {2640, 720, 1815, 375}, true);
    Label7 = new WrappingLabel(st::DrawWait);
    on(p, Label7, "Label7", {2400, 1440, 2175, 495}, true);
    Label20 = valueLabel(p, "Label20", {4560, 1440, 435, 330}, true);
    VScroll3 = spin(p, "VScroll3", {5000, 1440, 345, 330}, 0, 10000, 100, st::DrawWaitName, true);
    Label3 = new QLabel(st::Seconds);
    on(p, Label3, "Label3", {5400, 1560, 0, 0}, true);
    Label8 = new WrappingLabel(st::GrabSecond);
    on(p, Label8, "Label8", {2400, 2040, 2175, 495}, true);
    Label9 = valueLabel(p, "Label9", {4560, 2040, 435, 330}, true);
    VScroll4 = spin(p, "VScroll4", {5000, 2040, 345, 330}, 0, 60, 1, st::GrabSecondName, true);
    Label16 = new QLabel(st::Seconds);
    on(p, Label16, "Label16", {5400, 2160, 0, 0}, true);
    Check13 = new WrappingCheckBox(st::IncludeDat);
    // The system font, its Japanese in the proportional Gothic the
    // program's other captions use (as the home system's system font).
    QFont systemFont = QApplication::font();
    systemFont.setFamilies({systemFont.family(), FontPGothic});
    Check13->setFont(systemFont);
    on(p, Check13, "Check13", {2400, 2640, 3135, 615}, true);

    // The three buttons are children of the dialog, below the tab control (3840 against its height
    // of 3735), so they stay in view whichever page is shown.
    SSCommand14 = new CommandButton(st::Ok, QIcon(), this);
    SSCommand14->setObjectName(QStringLiteral("SSCommand14"));
    setTwipsGeometry(SSCommand14, {2280, 3840, 1095, 615}, scale);
    SSCommand15 = new CommandButton(st::Save, QIcon(), this);
    SSCommand15->setObjectName(QStringLiteral("SSCommand15"));
    setTwipsGeometry(SSCommand15, {3480, 3840, 975, 615}, scale);
    SSCommand16 = new CommandButton(st::Cancel, QIcon(), this);
    SSCommand16->setObjectName(QStringLiteral("SSCommand16"));
    setTwipsGeometry(SSCommand16, {4560, 3840, 975, 615}, scale);

    // Connected only now because some slots touch several controls, which must exist by then. A
    // range without 0, such as VScroll2's 1 to 60, already moves the bar's value while it is being
    // built.
    connect(SSCommand14, &QAbstractButton::clicked, this, &SettingsDialog::apply);
    connect(SSCommand15, &QAbstractButton::clicked, this, [this] { applyAndSave(programFolder()); });
    connect(SSCommand16, &QAbstractButton::clicked, this, &QDialog::close);
    connect(Check1, &QCheckBox::toggled, this, &SettingsDialog::updateAutoStartControls);
    // Disabling the frame also disables Check7, Check8 and Check9 inside it; their check marks
    // stay and are still stored by apply().
    connect(Check6, &QCheckBox::toggled, Frame6, &QWidget::setEnabled);
    for (QRadioButton *format : {Option13, Option14, Option15})
        connect(format, &QRadioButton::toggled, this, &SettingsDialog::updateQualityControls);
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { Label13->setText(QString::number(v)); });
    // Goes through updateAutoStartControls() instead of setting the number directly, since Label15
    // shows a number only while Check1 is on.
    connect(VScroll2, &QScrollBar::valueChanged, this, [this] { updateAutoStartControls(); });
    connect(VScroll3, &QScrollBar::valueChanged, this, [this](int v) { Label20->setText(drawWaitLabel(v)); });
    connect(VScroll4, &QScrollBar::valueChanged, this, [this](int v) { Label9->setText(QString::number(v)); });
}

// Centres the dialog on the primary screen each time it is shown, in twips: on a screen 15360
// twips wide the left edge is (15360 - 5790) / 2 = 4785. The move comes before the base call,
// which would otherwise choose a place for a dialog not yet moved.
void SettingsDialog::showEvent(QShowEvent *event)
{
    const ScreenMetrics screen = primaryScreenMetrics();
    moveOuterTwips(this, (screen.widthTwips() - DialogWidth) / 2, (screen.heightTwips() - DialogHeight) / 2,
                   state_.scale());
    QDialog::showEvent(event);
}

// Shows the seconds of VScroll2 while Check1 is on, else st::Omega with the label and bar
// disabled. The bar keeps its value meanwhile, so switching Check1 back on brings the old number
// back.
void SettingsDialog::updateAutoStartControls()
{
    const bool on = Check1->isChecked();
    Label15->setText(on ? QString::number(VScroll2->value()) : st::Omega);
    Label15->setEnabled(on);
    VScroll2->setEnabled(on);
}

// The quality box and its label are usable for both JPEG formats, that is, whenever Option13 is
// not the chosen one.
void SettingsDialog::updateQualityControls()
{
    const bool jpeg = !Option13->isChecked();
    Text3->setEnabled(jpeg);
    Label17->setEnabled(jpeg);
}

// Copies the record into the controls without changing it. Values the controls cannot hold are
// shown as the nearest they can: PlaySize is clamped to 0..5, and the bars clamp to the ranges
// given in build(), so a ListFontSize of 30 appears as 20 and is stored as 20 by the next apply().
void SettingsDialog::fillFromSettings()
{
    const Settings &s = settings_;
    QRadioButton *sizes[] = {Option1, Option2, Option7, Option8, Option11, Option12};
    sizes[std::clamp(s.PlaySize, 0, 5)]->setChecked(true);
    (s.ImageSaveFormat == 1 ? Option14 : s.ImageSaveFormat == 2 ? Option15 : Option13)->setChecked(true);
    updateQualityControls();
    (s.CaptureRasterOp == RasterOpSrcCopy ? Option3 : Option4)->setChecked(true);
    (s.CutRange == 0 ? Option5 : Option6)->setChecked(true);
    (s.PrintRange == 0 ? Option9 : Option10)->setChecked(true);
    Check1->setChecked(s.AutoStart == 1);
    Text1->setText(Str(s.CutZoom, 15).trimmed());
    Text2->setText(Str(s.PrintZoom, 15).trimmed());
    Text3->setText(QString::number(s.JpegQuality));
    Check3->setChecked(flipsVertically(s.EditFlip));
    Check4->setChecked(flipsHorizontally(s.EditFlip));
    VScroll1->setValue(s.ListFontSize);
    VScroll2->setValue(s.ImageSeconds);
    VScroll3->setValue(s.CatalogDrawWait);
    VScroll4->setValue(s.CatalogGrabSecond);
    // The labels are set here as well as by valueChanged, which is silent when the value stays the
    // same: VScroll4 starts at 0, so a CatalogGrabSecond of 0 would leave Label9 empty. They read
    // the bars, not the record, to show the clamped value.
    Label13->setText(QString::number(VScroll1->value()));
    Label20->setText(drawWaitLabel(VScroll3->value()));
    Label9->setText(QString::number(VScroll4->value()));
    updateAutoStartControls();
    Check2->setChecked(s.StopScreenSaver == 1);
    Check5->setChecked(s.ShowDisplayPanel == 1);
    Check6->setChecked(s.ShowControlPanel == 1);
    Frame6->setEnabled(Check6->isChecked());
    Check7->setChecked(s.ShowPositionControls == 1);
    Check8->setChecked(s.ShowSelectionControls == 1);
    Check9->setChecked(s.ShowTracker == 1);
    Check12->setChecked(s.QuietErrors == 1);
    Check13->setChecked(s.IncludeDat == 1);
    // Reversed: the box stands for playing without end, which the record keeps as 0.
    Check10->setChecked(s.PlayCount == 0);
    Check11->setChecked(s.FullScreenPlay == 1);
    // Last, because the setText() calls above have already run percentEntry_.changed() through
    // textChanged.
    percentEntry_.reset();
}

// Empties a number box when focus enters it, so typing starts afresh. Focus that returns with
// window activation or from a closing popup leaves the text alone. The event is only watched, and
// goes on to the box through the base class.
bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == Text1 || watched == Text2 || watched == Text3) &&
        focusEntersBox(static_cast<QFocusEvent *>(event)->reason())) {
        // clear() fires textChanged at once, so it comes before entered(); the other way round,
        // the emptying itself would count as the first change after entry.
        static_cast<QLineEdit *>(watched)->clear();
        percentEntry_.entered();
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces a number found out of range by 100, with a beep: once changes are being judged, typing
// 1000 over the limit of 999 turns into 100. setText() calls this method again from within, but
// 100 is in range, so it stops there.
void SettingsDialog::onNumberBoxChanged(QLineEdit *box)
{
    if (percentEntry_.changed(box->text())) {
        beep();
        box->setText(QStringLiteral("100"));
    }
}

// Writes the whole record before telling anyone, so that receivers of the signal and the movie
// component meet complete settings. close() comes last, as it ends the dialog and sets off its
// deletion through finished.
void SettingsDialog::apply()
{
    Settings &s = settings_;
    const QRadioButton *sizes[] = {Option1, Option2, Option7, Option8, Option11, Option12};
    for (int i = 0; i < 6; ++i) {
        if (sizes[i]->isChecked())
            s.PlaySize = i;
    }
    s.ImageSaveFormat = Option14->isChecked() ? 1 : Option15->isChecked() ? 2 : 0;
    // Only two codes come out of the dialog: a code other than RasterOpSrcCopy is shown as Option4
    // and written back as RasterOpNotSrcCopy.
    s.CaptureRasterOp = Option3->isChecked() ? RasterOpSrcCopy : RasterOpNotSrcCopy;
    s.CutRange = Option5->isChecked() ? 0 : 1;
    s.AutoStart = Check1->isChecked() ? 1 : 0;
    // Magnifications and quality stay within what the settings file keeps.
    if (leadingNumber(Text1->text()) < 1)
        Text1->setText(QStringLiteral("100"));
    // An empty zoom box reads as 0 and became 100 above, as does 0.5. The upper limit is needed
    // here too, because percentEntry_ does not judge every change: a 1500 that got past it is
    // stored as 999.
    s.CutZoom = std::min(leadingNumber(Text1->text()), 999.0);
    s.EditFlip = editFlipFrom(Check3->isChecked(), Check4->isChecked());
    s.PrintRange = Option9->isChecked() ? 0 : 1;
    s.StopScreenSaver = Check2->isChecked() ? 1 : 0;
    if (leadingNumber(Text2->text()) < 1)
        Text2->setText(QStringLiteral("100"));
    s.PrintZoom = std::min(leadingNumber(Text2->text()), 999.0);
    if (leadingNumber(Text3->text()) < 0)
        Text3->setText(QStringLiteral("100"));
    // Zero is accepted here, unlike for the zooms, so an empty box gives 0 and only a negative
    // number becomes 100. Fractions round half to even, 82.5 to 82, and the limit of 999 fits the
    // 16-bit field.
    s.JpegQuality = static_cast<std::int16_t>(std::min<long long>(roundHalfEven(leadingNumber(Text3->text())), 999));
    s.ListFontSize = VScroll1->value();
    s.ImageSeconds = VScroll2->value();
    // VScroll3 ends at 10000, well within 16 bits.
    s.CatalogDrawWait = static_cast<std::int16_t>(VScroll3->value());
    s.CatalogGrabSecond = VScroll4->value();
    s.ShowDisplayPanel = Check5->isChecked() ? 1 : 0;
    s.ShowControlPanel = Check6->isChecked() ? 1 : 0;
    s.ShowPositionControls = Check7->isChecked() ? 1 : 0;
    s.ShowSelectionControls = Check8->isChecked() ? 1 : 0;
    s.ShowTracker = Check9->isChecked() ? 1 : 0;
    // A count other than 0 shows as unchecked and is stored as 1, so a larger count does not
    // survive OK.
    s.PlayCount = Check10->isChecked() ? 0 : 1;
    s.FullScreenPlay = Check11->isChecked() ? 1 : 0;
    s.QuietErrors = Check12->isChecked() ? 1 : 0;
    s.IncludeDat = Check13->isChecked() ? 1 : 0;

    emit listFontSizeApplied(s.ListFontSize);
    // movie_ is a QPointer and turns null if the component is destroyed while this non-modal
    // dialog is open, hence the second test.
    if (state_.SettingsFromPlayer == 1 && movie_) {
        movie_->setDisplayPanelVisible(s.ShowDisplayPanel == 1);
        movie_->setControlPanelVisible(s.ShowControlPanel == 1);
        movie_->setPositionControlsVisible(s.ShowPositionControls == 1);
        movie_->setSelectionControlsVisible(s.ShowSelectionControls == 1);
        movie_->setTrackerVisible(s.ShowTracker == 1);
        movie_->setRepeatCount(s.PlayCount);
        movie_->setWindowSizeMode(s.PlaySize);
        // Full screen is only ever switched on from here; with the box off, the movie component's
        // present mode is left as it is.
        if (s.FullScreenPlay == 1)
            movie_->setFullScreen(true);
    }
    close();
}

// apply() has closed the dialog before the file is written, so a failed write does not keep it
// open. The message is therefore parented to the dialog's parent, not to the dialog.
bool SettingsDialog::applyAndSave(const QString &folder)
{
    apply();
    if (WriteSettingsFile(folder, settings_))
        return true;
    showMessage(parentWidget(), st::SaveFailed, MsgIcon::Exclamation);
    return false;
}

} // namespace quorvid
