// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintWindow.h"

#include "core/NativePath.h"
#include "capture/CaptureRules.h"
#include "core/NumberText.h"
#include "core/ProgramState.h"
#include "core/Twips.h"
#include "imaging/PictureBox.h"
#include "platform/Accessibility.h"
#include "platform/BusyPointer.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/KeyPreview.h"
#include "platform/PendingEvents.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/SpinBar.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"
#include "print/PrintImage.h"
#include "print/PrintImageBox.h"
#include "print/PrintLog.h"
#include "print/PrintRules.h"
#include "print/PrintTexts.h"
#include "settings/Settings.h"
#include "settings/SettingsDialogRules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace quorvid {

namespace pt = printtexts;

namespace {

// Captions of the frames and the preview heading: &H00FF8080, kept as
// blue, green, red.
const QString HeadingColour = QStringLiteral("#8080ff");

} // namespace

// The in-class initialiser of outer_ calls state_.scale(), so state_ must stay declared ahead of
// outer_ in the class. After construction the window has its controls but no picture;
// loadFromPlayer or loadFromCut supplies that and sets the window's size.
PrintWindow::PrintWindow(ProgramState &state, Settings &settings, QWidget *parent)
    : QWidget(parent, ToolWindowFlags)
    , state_(state)
    , settings_(settings)
{
    setObjectName(QStringLiteral("Form6"));
    reportAsWindow(this);
    buildControls();
    closeOnEscape(this);
}

PrintWindow::~PrintWindow() = default;

// Positions are in twips, relative to the parent named in each call. The signals are connected at
// the very end, so the starting values set on the way, such as 100 on VScroll3, run no slot while
// controls are still being made.
void PrintWindow::buildControls()
{
    const TwipsScale scale = state_.scale();
    const TwipsPlacer place(scale);
    setFont(programFont(FontPGothic, 9));

    Picture2 = named<PrintImageBox>("Picture2", this);
    Picture2->setAccessibleName(pt::PrintImage);
    // The size is a placeholder until placeImage fits the box to its image; the top of 680 is used
    // there again and has to stay the same in both places.
    place(Picture2, {0, 680, 1000, 1000});

    SSPanel1 = makeToolbar(this, MinPrintWindowWidth, scale);
    addToolbarCommands(SSPanel1,
                       {
                           {&SSCommand1, "SSCommand1", pt::Close, 60},
                           {&SSCommand6, "SSCommand6", pt::Print, 660},
                           {&SSCommand2, "SSCommand2", pt::Setup, 1260},
                       },
                       scale);
    Picture3 = named<QFrame>("Picture3", this);
    Picture3->setFrameStyle(QFrame::Box | QFrame::Plain);
    Picture3->setAutoFillBackground(true);
    // Only the starting size: openPanel sets the width anew, and the height too when its plan
    // gives one.
    place(Picture3, {0, 0, 5175, 4095});
    // The panel's own commands.
    SSCommand3 = named<CommandButton>("SSCommand3", pt::Start, QIcon(), Picture3);
    place(SSCommand3, {240, 3360, 975, 555});
    SSCommand4 = named<CommandButton>("SSCommand4", pt::Cancel, QIcon(), Picture3);
    place(SSCommand4, {1440, 3360, 855, 555});

    const auto label = [&](const char *name, const QString &text, QWidget *parent, const TwipsRect &at) {
        auto *l = named<QLabel>(name, text, parent);
        place(l, at);
        return l;
    };
    Label1 = label("Label1", pt::SizeHeading, Picture3, {120, 120, 2700, 270});
    // Stays empty until magnificationLabelChanged writes the printed size.
    Label2 = label("Label2", QString(), Picture3, {120, 480, 4800, 270});

    Frame1 = named<QGroupBox>("Frame1", pt::StartPosition, Picture3);
    Frame1->setStyleSheet(QStringLiteral("QGroupBox { color: %1; }").arg(HeadingColour));
    place(Frame1, {120, 840, 2415, 1575});
    Label3 = label("Label3", pt::FromPrintableCorner, Frame1, {120, 270, 2200, 270});
    Label4 = label("Label4", pt::Right, Frame1, {360, 705, 700, 270});
    Label5 = label("Label5", pt::Down, Frame1, {360, 1140, 700, 270});
    Label6 = label("Label6", pt::Millimetres, Frame1, {2010, 705, 360, 270});
    Label7 = label("Label7", pt::Millimetres, Frame1, {2010, 1140, 360, 270});
    // The labels name their own colour so that the heading colour set on the frame stays with its
    // caption.
    for (QLabel *l : {Label3, Label4, Label5, Label6, Label7})
        l->setStyleSheet(QStringLiteral("color: palette(window-text);"));
    Text1 = named<QLineEdit>("Text1", Frame1);
    place(Text1, {1080, 645, 615, 375});
    Text2 = named<QLineEdit>("Text2", Frame1);
    place(Text2, {1080, 1080, 615, 405});
    Text1->setAccessibleName(pt::Right);
    Text2->setAccessibleName(pt::Down);
    VScroll1 = named<SpinBar>("VScroll1", Frame1);
    place(VScroll1, {1695, 645, 255, 375});
    VScroll1->setAccessibleName(pt::RightSpin);
    VScroll2 = named<SpinBar>("VScroll2", Frame1);
    place(VScroll2, {1695, 1080, 255, 405});
    VScroll2->setAccessibleName(pt::DownSpin);
    for (QLineEdit *box : {Text1, Text2}) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setStyleSheet(QStringLiteral("color: palette(text);"));
        // Lets eventFilter see the focus arriving in either offset box.
        box->installEventFilter(this);
    }

    Frame2 = named<QGroupBox>("Frame2", pt::Magnification, Picture3);
    Frame2->setStyleSheet(QStringLiteral("QGroupBox { color: %1; }").arg(HeadingColour));
    place(Frame2, {120, 2520, 2415, 735});
    // This text is where the magnification is kept: magnification() reads it back, so it has to
    // begin as a number and agree with the bar's starting value below.
    Label10 = label("Label10", QStringLiteral("100"), Frame2, {360, 330, 855, 300});
    Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = Label10->font();
    bold.setBold(true);
    Label10->setFont(bold);
    Label8 = label("Label8", pt::Percent, Frame2, {1260, 330, 300, 300});
    for (QLabel *l : {Label10, Label8})
        l->setStyleSheet(QStringLiteral("color: palette(window-text);"));
    VScroll3 = named<SpinBar>("VScroll3", Frame2);
    place(VScroll3, {1695, 270, 255, 375});
    VScroll3->setAccessibleName(pt::MagnificationSpin);
    // Zero is a value the bar can reach, so code that uses the magnification must cope with an
    // empty preview. VScroll1 and VScroll2 get their maximum in openPanel, as it depends on the
    // panel's plan.
    VScroll3->setRange(0, 999);
    VScroll3->setValue(100);
    for (QScrollBar *spin : {VScroll1, VScroll2, VScroll3}) {
        spin->setSingleStep(1);
        spin->setPageStep(1);
    }

    Label9 = label("Label9", pt::Preview, Picture3, {2880, 840, 2000, 270});
    Label9->setStyleSheet(QStringLiteral("color: %1;").arg(HeadingColour));
    Picture4 = named<QFrame>("Picture4", Picture3);
    Picture4->setAccessibleName(pt::PreviewPage);
    Picture4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Picture4->setAutoFillBackground(true);
    Picture4->setBackgroundRole(QPalette::Base);
    place(Picture4, {2700, 1200, 2000, 2800});
    // A child of the preview page, so its position is the offset within that page. It gets its
    // geometry when the panel opens.
    Picture5 = named<PictureBox>("Picture5", Picture4);
    Picture5->setAccessibleName(pt::PreviewPicture);
    Picture3->hide();

    connect(SSCommand1, &QAbstractButton::clicked, this, &QWidget::close);
    connect(SSCommand6, &QAbstractButton::clicked, this, &PrintWindow::openPanel);
    connect(SSCommand2, &QAbstractButton::clicked, this, &PrintWindow::setUpPrinter);
    connect(SSCommand3, &QAbstractButton::clicked, this, &PrintWindow::printNow);
    connect(SSCommand4, &QAbstractButton::clicked, this, &PrintWindow::cancelPanel);
    // The flag picks the axis in the shared handlers: true is the offset to the right, false the
    // offset down.
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { offsetSpinChanged(true, v); });
    connect(VScroll2, &QScrollBar::valueChanged, this, [this](int v) { offsetSpinChanged(false, v); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { offsetTextChanged(true); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { offsetTextChanged(false); });
    connect(VScroll3, &QScrollBar::valueChanged, this, &PrintWindow::magnificationSpinChanged);
}

// ---------------------------------------------------------------- load

void PrintWindow::placeImage(const PrintImage &image)
{
    Picture2->move(0, state_.scale().toPixelsY(680));
    // An empty image still leaves a box of 1 by 1 pixel. placeWindow and imageMm measure this box,
    // not the image, so it has to be resized before either of them is called.
    Picture2->resize(image.size().expandedTo(QSize(1, 1)));
    Picture2->setPrintImage(image);
}

void PrintWindow::loadFromPlayer(const QImage &still, const QString &playerCaption)
{
    openedFrom_ = 1;
    // Each load starts again from the default offsets; values typed for an earlier picture do not
    // carry over.
    startRightMm_ = startDownMm_ = DefaultOffsetMm;
    // Magnified by PrintZoom and mirrored by EditFlip, as copy and cut
    // treat their stills, but drawn from the still itself; beyond the pixel
    // limit the window shows an empty image.
    const std::optional<QSize> size = printImageSize(still.size(), settings_.PrintZoom);
    placeImage(size ? PrintImage(still, *size, settings_.EditFlip) : PrintImage());
    setWindowTitle(pt::PlayerCaptionStart + playerCaption + pt::CaptionEnd);
    finishLoad();
}

void PrintWindow::loadFromCut(const QImage &cut, const QString &path)
{
    openedFrom_ = 2;
    startRightMm_ = startDownMm_ = DefaultOffsetMm;
    // The cut keeps its own pixel size and a flip of 0, so PrintZoom and EditFlip play no part
    // here.
    placeImage(PrintImage(cut, cut.size(), 0));
    setWindowTitle(pt::CutCaptionStart + shownPath(path) + pt::CaptionEnd);
    finishLoad();
}

void PrintWindow::finishLoad()
{
    // Both loads end here, after placeImage, because the window's size is worked out from the size
    // Picture2 has by then.
    placeWindow(LoadExtraWidth, LoadExtraHeight);
    showNormalPointer();
}

void PrintWindow::setOuterTwips(double width, double height)
{
    outer_.set(width, height);
    // The toolbar spans the inside of the window: the outer width less the frame's share, and
    // never below zero. Changing the outer size through this method keeps the two in step.
    setToolbarWidth(SSPanel1, std::max(0.0, width - FrameAllowanceWidth), state_.scale());
}

void PrintWindow::placeWindow(double extraWidth, double extraHeight)
{
    const TwipsScale scale = state_.scale();
    const ScreenMetrics screen = primaryScreenMetrics();
    // The picture's size is turned into twips first, because the screen size and the extra room
    // are in twips as well.
    const TwipsRect rect = printWindowRect({scale.toTwipsX(Picture2->width()), scale.toTwipsY(Picture2->height())},
                                           {screen.widthTwips(), screen.heightTwips()}, extraWidth, extraHeight);
    setOuterTwips(rect.width, rect.height);
    moveOuterTwips(this, rect.left, rect.top, scale);
}

QSizeF PrintWindow::imageMm() const
{
    // Pixels go to twips by the screen's scale and then to millimetres. At 15 twips a pixel, a box
    // 640 pixels wide is 9600 twips, or about 169.3 mm. This is the size before the panel's
    // magnification.
    return millimetresOf(
        {state_.scale().toTwipsX(Picture2->width()), state_.scale().toTwipsY(Picture2->height())});
}

int PrintWindow::magnification() const
{
    // Any fraction is cut off by the conversion. A new magnification has to be in the label before
    // something that calls this method runs.
    return int(leadingNumber(Label10->text()));
}

// ---------------------------------------------------------------- panel

void PrintWindow::openPanel()
{
    const TwipsScale scale = state_.scale();
    // On the first opening offsetEntryState_ is still 0, so offsetTextChanged ignores these two
    // writes and the offsets stay as they are.
    Text1->setText(Str(startRightMm_, 7));
    Text2->setText(Str(startDownMm_, 7));
    const QSizeF printable = printableAreaMm();
    PanelInput in;
    in.printableMm = printable;
    in.rightMm = startRightMm_;
    in.downMm = startDownMm_;
    in.imageMm = imageMm();
    // Both heights are passed because the frame's border makes the inner one smaller than the
    // outer.
    in.panelHeight = scale.toTwipsY(Picture3->height());
    in.panelInnerHeight = scale.toTwipsY(Picture3->contentsRect().height());
    in.windowInner = outer_.inner();
    const PanelPlan plan = panelPlan(in);
    {
        // The box has the offset already: the spin bars follow it.
        applyingEntry_ = true;
        // The maximum goes in before the value, since a scroll bar clamps its value to the range
        // in force. Lowering the maximum can itself change the value and emit valueChanged, so
        // these calls are inside the guard too.
        VScroll1->setMaximum(plan.rightMaximum);
        VScroll2->setMaximum(plan.downMaximum);
        VScroll1->setValue(plan.rightSpin);
        VScroll2->setValue(plan.downSpin);
        applyingEntry_ = false;
    }
    // From here on a change of text counts as an entry. This comes after the boxes are filled, so
    // that the first fill is not taken for typing.
    if (offsetEntryState_ == 0)
        offsetEntryState_ = 2;
    setTwipsGeometry(Picture4, plan.previewPage, scale);
    // The position set here lasts, but the size is replaced when magnificationLabelChanged runs
    // further down.
    setTwipsGeometry(Picture5, plan.previewPicture, scale);
    TwipsRect panel = twipsGeometry(Picture3, scale);
    panel.width = plan.panelWidth;
    if (plan.panelHeight)
        panel.height = *plan.panelHeight;
    setTwipsGeometry(Picture3, panel, scale);
    // A dimension the plan leaves out keeps its present outer value; with neither given, the
    // window is left alone.
    if (plan.windowWidth || plan.windowHeight)
        setOuterTwips(plan.windowWidth.value_or(outer_.outer().width),
                      plan.windowHeight.value_or(outer_.outer().height));
    // The magnification goes back to 100, and its size text is written
    // whatever the bar showed before.
    VScroll3->setValue(100);
    // The bar emits nothing when it already stands at 100, so the label and the preview cannot
    // rely on its signal and are brought up to date directly.
    Label10->setText(Str(100));
    magnificationLabelChanged();
    Picture3->show();
    // The panel starts at the window's top-left corner, where the toolbar and the picture also
    // lie, so it has to be on top of them.
    Picture3->raise();
}

void PrintWindow::cancelPanel()
{
    // Fits the window to the picture again, with the extra room for a closed panel. The offsets
    // and the magnification are left as they are, which printNow depends on.
    placeWindow(PanelClosedExtraWidth, PanelClosedExtraHeight);
    Picture3->hide();
}

void PrintWindow::printNow()
{
    // Closing the panel first loses nothing: the offsets are in their fields and the magnification
    // is in Label10, and both are read afterwards for the printed rectangle.
    cancelPanel();
    // The still goes to the printer once, at its own size: the painter
    // scales it to the print image's place.
    const BusyPointer busy;
    QString error;
    // The unmagnified size and the magnification go in separately, just as they do for the
    // preview. On failure the reason in error goes to the log, and the window stays open either
    // way.
    if (!printPicture(Picture2->printImage().printedStill(),
                      printedRectMm(startRightMm_, startDownMm_, imageMm(), magnification()), &error))
        qCWarning(printLog).noquote() << "print failed -" << error;
}

void PrintWindow::setUpPrinter()
{
    // The callback has nothing to do, because no printer data is held here: openPanel asks for the
    // printable area each time it runs.
    openPrinterSetup(this, this, [](bool) {});
}

void PrintWindow::offsetSpinChanged(bool right, int value)
{
    // The bar is then being moved by code that already has the offset. Writing its whole number
    // back would spoil a typed fraction: 12.5 in the box could not survive a trip through an int.
    if (applyingEntry_)
        return;
    // The bar stores no offset itself. State 2 lets the text written next pass through
    // offsetTextChanged, which sets the offset and moves the preview, so typing and spinning share
    // one path.
    offsetEntryState_ = 2;
    (right ? Text1 : Text2)->setText(Str(value));
}

void PrintWindow::offsetTextChanged(bool right)
{
    // This is the change made by emptying the box on focus, not an entry. It is used up here, so
    // the offset survives and the next change is read as typing.
    if (offsetEntryState_ == 1) {
        offsetEntryState_ = 2;
        return;
    }
    if (offsetEntryState_ != 2)
        return;
    QScrollBar *spin = right ? VScroll1 : VScroll2;
    // Held until the end, so that moving the bar below does not come back through
    // offsetSpinChanged and rewrite the box under the user's cursor.
    applyingEntry_ = true;
    const OffsetEntry entry = applyTypedOffset((right ? Text1 : Text2)->text(), spin->maximum());
    if (entry.beep)
        QApplication::beep();
    // The bar takes a whole number, while the offset stored next is a double and can keep a
    // fraction. The text in the box is not touched, even after a beep.
    spin->setValue(entry.spinValue);
    (right ? startRightMm_ : startDownMm_) = entry.offsetMm;
    const TwipsScale scale = state_.scale();
    // Only the coordinate of the edited axis moves; the other is read back and kept.
    if (right)
        Picture5->move(scale.toPixelsX(entry.previewTwips), Picture5->y());
    else
        Picture5->move(Picture5->x(), scale.toPixelsY(entry.previewTwips));
    applyingEntry_ = false;
}

void PrintWindow::magnificationSpinChanged(int value)
{
    if (applyingEntry_)
        return;
    // The label must be written first, because the next call takes the magnification from its
    // text.
    Label10->setText(Str(value));
    magnificationLabelChanged();
}

void PrintWindow::magnificationLabelChanged()
{
    const TwipsScale scale = state_.scale();
    const int m = magnification();
    const QSizeF mm = imageMm();
    const TwipsSize preview = previewPictureSize(mm, m);
    const QSize pixels(scale.toPixelsX(preview.width), scale.toPixelsY(preview.height));
    // Changes the size only; the position belongs to the offsets and is set by openPanel and
    // offsetTextChanged.
    Picture5->resize(pixels);
    // Cleared first so that no earlier picture remains when nothing new is set, as with a null
    // image or a magnification so small that a side comes to 0 pixels.
    Picture5->clearPicture();
    if (!pixels.isEmpty() && !Picture2->printImage().isNull())
        Picture5->setPicture(Picture2->printImage().stretched(pixels));
    Label2->setText(printedSizeText(mm, m));
    // The text varies in length with the numbers in it, so the label is fitted to it each time.
    Label2->adjustSize();
    applyingEntry_ = false;
}

// ---------------------------------------------------------------- events

bool PrintWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches: the event goes on to the base class, so the box still gets its
    // focus.
    if (event->type() == QEvent::FocusIn && (watched == Text1 || watched == Text2)) {
        // The box is emptied for typing; the offset stays until a number
        // comes.
        offsetEntryState_ = 1;
        // The state has to be set before this call, because clear() emits textChanged at once when
        // the box holds text, and offsetTextChanged must find state 1 by then.
        static_cast<QLineEdit *>(watched)->clear();
    }
    return QWidget::eventFilter(watched, event);
}

void PrintWindow::closeEvent(QCloseEvent *event)
{
    // The cut clipboard window waits for this window when it opened it, and
    // when it asked for it while the player's still was shown.
    const bool cutWindowWaits = openedFrom_ == 2 || cutWindowAsked_;
    event->accept();
    // Emitted before the deletion is requested, so a directly connected slot still finds a whole
    // window. The value is false only for a window not loaded from a cut and for which
    // cutWindowWaits() was never called.
    emit closed(cutWindowWaits);
    deleteWhenSafe(this);
}

} // namespace quorvid
