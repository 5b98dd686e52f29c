// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/CutClipboardWindow.h"

#include "core/NativePath.h"
#include "capture/CaptureRules.h"
#include "capture/CutRules.h"
#include "capture/CaptureLog.h"
#include "capture/CutTexts.h"
#include "capture/StillWriters.h"
#include "core/ProgramState.h"
#include "core/Twips.h"
#include "imaging/PictureBox.h"
#include "platform/Accessibility.h"
#include "platform/BusyPointer.h"
#include "platform/Clipboard.h"
#include "platform/CommandButton.h"
#include "platform/FileDialog.h"
#include "platform/Fonts.h"
#include "platform/KeyPreview.h"
#include "platform/MessageBox.h"
#include "platform/PendingEvents.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"
#include "settings/Settings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace quorvid {

namespace {
// The source path a cut's name label keeps beside the name it shows.
constexpr char SourcePathProperty[] = "quorvidSourcePath";
} // namespace

namespace ut = cuttexts;

namespace {

// The selection frame: a magenta line three pixels wide round the chosen
// thumbnail; the thumbnail shows through its inside.
class SelectionFrame : public QWidget {
public:
    // The frame is a child of the gallery box beside the thumbnails, so it scrolls and hides with
    // them. It paints one solid colour and leaves the ring shape to its mask.
    explicit SelectionFrame(QWidget *parent)
        : QWidget(parent)
    {
        // The frame is kept raised above the thumbnails, so without this a press on its line would
        // stop here instead of reaching what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The mask is the full rectangle less the same rectangle drawn in by 3 pixels a side: a
        // 100 x 80 frame gets a 94 x 74 hole at (3, 3). It is in fixed pixels, so it must be
        // rebuilt at every resize. A side of 6 pixels or less leaves no hole.
        setMask(QRegion(rect()) - QRegion(rect().adjusted(3, 3, -3, -3)));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 0, 255));
    }
};

} // namespace

// outer_ is built by its member initialiser from state_.scale(), so state_ has to stay declared
// before it in the class.
CutClipboardWindow::CutClipboardWindow(ProgramState &state, Settings &settings, QWidget *parent)
    : QWidget(parent, ToolWindowFlags)
    , state_(state)
    , settings_(settings)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(ut::Caption);
    reportAsWindow(this);
    buildControls();
    new KeyPreview(this, [this](const QKeyEvent &key) {
        if (isPlainKey(key, Qt::Key_Escape)) {
            // Back from the enlarged view, and nothing more: closing the
            // window drops every cut, and one stray key must not do that.
            if (enlarged_)
                enlargeOrReduce();
            return true;
        }
        if (key.matches(QKeySequence::Copy))
            return clickIfReachable(SSCommand4);
        return false;
    });
}

CutClipboardWindow::~CutClipboardWindow() = default;

// Builds every control once, with cell 0 and the starting size last. The control pointers have no
// initial value in the class, so nothing may reach for them before this has run.
void CutClipboardWindow::buildControls()
{
    const TwipsScale scale = state_.scale();
    const TwipsPlacer place(scale);
    setFont(programFont(FontPGothic, 9));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    place(Picture1, {0, 720, CutWindowNarrowWidth, 3975});
    Shape1 = new SelectionFrame(Picture1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAccessibleName(ut::SelectionFrame);
    // The same place makeCell gives the thumbnail of cell 0, so the frame already fits the initial
    // selectedCut_ of 0 without a call of select.
    place(Shape1, selectionFramePlace(cutCellPlaces(0, 0).thumbnail));

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setAccessibleName(ut::GalleryScroll);
    place(VScroll1, {3240, 680, 255, 3930});
    // Arrow and page steps are equal, so a click on the arrow or on the track moves the gallery by
    // the same distance. addCut raises the maximum when its plan makes the gallery grow.
    VScroll1->setRange(0, int(GalleryScrollStep));
    VScroll1->setSingleStep(int(GalleryScrollStep));
    VScroll1->setPageStep(int(GalleryScrollStep));
    VScroll2 = new QScrollBar(Qt::Vertical, this);
    VScroll2->setObjectName(QStringLiteral("VScroll2"));
    VScroll2->setAccessibleName(ut::CutScrollDown);
    place(VScroll2, {3120, 680, 255, 3660});
    VScroll2->setSingleStep(EnlargedScrollStep);
    VScroll2->setPageStep(EnlargedScrollPage);
    VScroll2->hide();
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setAccessibleName(ut::CutScrollAcross);
    place(HScroll1, {0, 4920, 2895, 255});
    HScroll1->setSingleStep(EnlargedScrollStep);
    HScroll1->setPageStep(EnlargedScrollPage);
    HScroll1->hide();

    SSPanel1 = makeToolbar(this, CutWindowNarrowWidth, scale);
    addToolbarCommands(SSPanel1,
                       {
                           {&SSCommand1, "SSCommand1", ut::Close, 60},
                           {&SSCommand4, "SSCommand4", ut::Copy, 660},
                           {&SSCommand6, "SSCommand6", ut::Print, 1260},
                           {&SSCommand5, "SSCommand5", ut::Save, 1860},
                           {&SSCommand3, "SSCommand3", ut::Enlarge, 2460},
                       },
                       scale);

    connect(SSCommand1, &QAbstractButton::clicked, this, &QWidget::close);
    connect(SSCommand4, &QAbstractButton::clicked, this, &CutClipboardWindow::copySelected);
    connect(SSCommand6, &QAbstractButton::clicked, this, [this] {
        showBusyPointer();
        // Disabled before the signal goes out, so no second command can start from here meanwhile.
        // Nothing in this class enables the window again: whoever handles printRequested must do
        // it when printing ends.
        setEnabled(false);
        emit printRequested();
        showNormalPointer();
    });
    connect(SSCommand5, &QAbstractButton::clicked, this, &CutClipboardWindow::saveSelected);
    connect(SSCommand3, &QAbstractButton::clicked, this, &CutClipboardWindow::enlargeOrReduce);
    // valueChanged also fires when code changes the value or a lower maximum clamps it, so the
    // gallery moves during addCut and on focus changes too, not just when the user drags the bar.
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int value) { placeGallery(value); });
    // The enlarged cut follows both of its scroll bars.
    const auto followEnlargedBars = [this] {
        // value() gives a null pointer for an index outside the list, so a bar that moves with no
        // selected cell does nothing.
        if (PictureBox *cut = Picture3.value(selectedCut_)) {
            const TwipsPoint at = enlargedCutPlace(HScroll1->value(), VScroll2->value());
            cut->move(state_.scale().toPixelsX(at.left), state_.scale().toPixelsY(at.top));
        }
    };
    connect(HScroll1, &QScrollBar::valueChanged, this, followEnlargedBars);
    connect(VScroll2, &QScrollBar::valueChanged, this, followEnlargedBars);

    // Cell 0 exists from the start, before there is any cut. That is why addCut makes and drops
    // cells just for indexes other than 0, and why the arrays can be one longer than cutCount_.
    makeCell(0);
    // Comes after the toolbar is made, because the resize this causes leads to resizeEvent, which
    // uses SSPanel1.
    outer_.set(CutWindowNarrowWidth, 4665);
}

// Puts one widget into each of the four arrays at the same index, so i must be their present
// length and the arrays must stay equally long. The parts start hidden and without content; addCut
// fills, places and shows them.
void CutClipboardWindow::makeCell(int i)
{
    const TwipsScale scale = state_.scale();
    // A child of the window and not of Picture1, so it can be shown while the gallery is hidden.
    auto *full = new PictureBox(this);
    full->setObjectName(QStringLiteral("Picture3_%1").arg(i));
    full->setAccessibleName(ut::FullSizeCut);
    setTwipsGeometry(full, {FullSizeCutLeft, FullSizeCutTop, ThumbnailWidth, ThumbnailHeight}, scale);
    full->hide();
    connect(full, &PictureBox::clicked, this, [this] {
        if (enlarged_)
            enlargeOrReduce();
    });
    auto *thumbnail = new PictureBox(Picture1);
    thumbnail->setObjectName(QStringLiteral("Picture4_%1").arg(i));
    thumbnail->setAccessibleName(ut::Thumbnail);
    // Only the selected thumbnail takes the focus (select moves it), so Tab
    // reaches the gallery once and the arrow keys choose within it.
    thumbnail->setFocusPolicy(Qt::NoFocus);
    // The filter sees the thumbnail's double clicks, focus changes and keys before the thumbnail
    // does.
    thumbnail->installEventFilter(this);
    // The index is looked up at the click instead of being stored, so it is the thumbnail's
    // present place in the array. If it is not found, indexOf gives -1, which select ignores.
    connect(thumbnail, &PictureBox::clicked, this, [this, thumbnail] { select(int(Picture4.indexOf(thumbnail))); });
    auto *name = new QLabel(Picture1);
    name->setObjectName(QStringLiteral("Label1_%1").arg(i));
    auto *size = new QLabel(Picture1);
    size->setObjectName(QStringLiteral("Label3_%1").arg(i));
    size->setAlignment(Qt::AlignCenter);
    for (QLabel *label : {name, size}) {
        label->setFont(programFont(FontGothic, 9.75));
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    // Other cells get their places in addCut, from the plan it works out for them.
    if (i == 0) {
        // The design's places of cell 0.
        setTwipsGeometry(name, {120, 0, 1335, 270}, scale);
        setTwipsGeometry(size, {465, 240, 1335, 270}, scale);
        setTwipsGeometry(thumbnail, cutCellPlaces(0, 0).thumbnail, scale);
    }
    for (QWidget *part : std::initializer_list<QWidget *>{thumbnail, name, size})
        part->hide();
    Picture3.insert(i, full);
    Picture4.insert(i, thumbnail);
    Label1.insert(i, name);
    Label3.insert(i, size);
    // Widgets made later lie above their older siblings, so the new cell would otherwise cover the
    // frame.
    Shape1->raise();
}

// takeAt removes the pointer from its array before the delete, so events sent during destruction
// no longer find the thumbnail in eventFilter. i should be the last cell, since removing an
// earlier one would shift the indexes after it.
void CutClipboardWindow::dropCell(int i)
{
    delete Picture3.takeAt(i);
    delete Picture4.takeAt(i);
    delete Label1.takeAt(i);
    delete Label3.takeAt(i);
}

void CutClipboardWindow::placeGallery(int scrollValue)
{
    // Starts from the present geometry so that just the top changes; the height must survive, as
    // addCut adds to it.
    TwipsRect gallery = twipsGeometry(Picture1, state_.scale());
    gallery.top = galleryTopForScroll(scrollValue);
    setTwipsGeometry(Picture1, gallery, state_.scale());
}

// Works in the order plan, cell, gallery growth, budget, pictures, labels, counters. The counters
// change last, so every refusal on the way leaves cutCount() and lastRow() as they were.
bool CutClipboardWindow::addCut(const QImage &still, const QString &path, const QString &sizeText)
{
    const std::optional<CutAddition> plan = cutAddition(cutCount_, cutRowCount_);
    if (!plan)
        return false;
    const int i = plan->index;
    const TwipsScale scale = state_.scale();
    if (plan->windowWidth) {
        // The 5th cut: the resize rule then gives the width that shows the
        // gallery's scroll bar.
        outer_.set(*plan->windowWidth, outer_.outer().height);
    }
    // What a failure puts back: the row counter, the gallery and its bar.
    const TwipsRect galleryBefore = twipsGeometry(Picture1, scale);
    // Read before the growth below alters them, for fail to use.
    const int scrollMaxBefore = VScroll1->maximum();
    const int scrollBefore = VScroll1->value();
    if (i != 0)
        makeCell(i);
    // The gallery's rectangle goes back last: restoring the bar can fire valueChanged, and
    // placeGallery would then write its own top. Cell 0 is not dropped, as it belongs to the
    // window; it stays hidden until a cut succeeds.
    const auto fail = [&] {
        if (i != 0)
            dropCell(i);
        VScroll1->setMaximum(scrollMaxBefore);
        VScroll1->setValue(scrollBefore);
        setTwipsGeometry(Picture1, galleryBefore, scale);
        return false;
    };
    QLabel *name = Label1[i];
    QLabel *size = Label3[i];
    PictureBox *thumbnail = Picture4[i];
    PictureBox *full = Picture3[i];
    name->setAlignment(nameLabelAlignment(path) | Qt::AlignVCenter);
    if (i != 0) {
        if (plan->growth) {
            const int value = int(plan->growth->scrollValue);
            // The maximum goes up before the value, because a scroll bar clamps its value to its
            // range and would stop short of the new row. The value change runs placeGallery, so
            // the geometry is read after it, and the planned top is written over the result.
            VScroll1->setMaximum(value);
            VScroll1->setValue(value);
            TwipsRect gallery = twipsGeometry(Picture1, scale);
            gallery.height += plan->growth->heightIncrease;
            gallery.top = plan->growth->galleryTop;
            setTwipsGeometry(Picture1, gallery, scale);
        }
        setTwipsGeometry(name, plan->cell.nameLabel, scale);
        setTwipsGeometry(size, plan->cell.sizeLabel, scale);
        setTwipsGeometry(thumbnail, plan->cell.thumbnail, scale);
    }
    // The gallery's pictures stay within their budget: a cut that would
    // pass it is refused before its pixels are made.
    qint64 galleryBytes = 0;
    // The new cell is already in Picture3 but not yet in cutCount_, so the sum covers the finished
    // cuts. Thumbnails are not counted.
    for (int cut = 0; cut < cutCount_ && cut < Picture3.size(); ++cut)
        galleryBytes += Picture3[cut]->picture().sizeInBytes();
    // The size comes from magnifiedSize, the rule magnifiedStill follows too, so the check and the
    // picture agree. A 640 x 480 still at 200 percent becomes 1280 x 960, which is 4,915,200 bytes
    // at 4 bytes a pixel.
    if (!cutFitsBudget(galleryBytes, magnifiedSize(still.size(), settings_.CutZoom), budgetBytes_))
        return fail();
    // The full-size cut magnified and mirrored; the thumbnail mirrored
    // likewise, stretched over its inside.
    const QImage magnified = magnifiedStill(still, settings_.CutZoom, settings_.EditFlip);
    if (magnified.isNull())
        return fail();
    // A side of 0 would give a null image, so each side is at least 1 pixel. What the null check
    // then catches is memory that cannot be had.
    QImage small(thumbnail->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (small.isNull())
        return fail();
    // Drawn from the still itself, not from the magnified copy, so the zoom does not affect the
    // thumbnail.
    drawMirrored(small, still, settings_.EditFlip);
    // The box takes the picture's own size in pixels. enlargeOrReduce later reads that size back
    // from the box to plan the enlarged view.
    full->setGeometry(QRect(full->pos(), magnified.size()));
    full->setPicture(magnified);
    thumbnail->setPicture(small);
    // The label shows the source as the user reads it and keeps the path
    // itself, whose bytes the save dialog opens in.
    name->setText(shownPath(path));
    name->setProperty(SourcePathProperty, path);
    thumbnail->setAccessibleDescription(shownPath(path));
    thumbnail->setFocusPolicy(i == selectedCut_ ? Qt::StrongFocus : Qt::NoFocus);
    size->setText(cutSizeText(settings_.CutRange, magnified.size(), sizeText));
    const TwipsRect sizePlace = twipsGeometry(size, scale);
    size->adjustSize();
    // Centred over the thumbnail as it sizes itself to its text; cut 0's
    // keeps its place, growing to the right.
    if (i != 0)
        size->move(scale.toPixelsX(sizePlace.left + sizePlace.width / 2) - size->width() / 2, size->y());
    for (QWidget *part : std::initializer_list<QWidget *>{thumbnail, name, size})
        part->show();
    cutRowCount_ = plan->rowCount;
    cutCount_ = i + 1;
    return true;
}

// Gives a null image when the index has no cell; callers have to allow for that, as copySelected
// does.
QImage CutClipboardWindow::selectedCut() const
{
    const PictureBox *cut = Picture3.value(selectedCut_);
    return cut ? cut->picture() : QImage();
}

QString CutClipboardWindow::selectedCutPath() const
{
    // Taken from the property and not from the label's text, which holds the form made for
    // display.
    const QLabel *name = Label1.value(selectedCut_);
    return name ? name->property(SourcePathProperty).toString() : QString();
}

// Makes a cut the one that copy, save and the enlarged view act on. An index outside the array
// changes nothing. Neither the focus nor the scroll bar is moved here; eventFilter does that.
void CutClipboardWindow::select(int cut)
{
    if (cut < 0 || cut >= Picture4.size())
        return;
    selectedCut_ = cut;
    for (int i = 0; i < Picture4.size(); ++i)
        Picture4[i]->setFocusPolicy(i == cut ? Qt::StrongFocus : Qt::NoFocus);
    // Measured from the thumbnail's geometry inside the gallery box, so the result does not depend
    // on how far the gallery is scrolled.
    setTwipsGeometry(Shape1,
                     selectionFramePlace(twipsGeometry(Picture4[cut], state_.scale())), state_.scale());
    Shape1->raise();
}

bool CutClipboardWindow::eventFilter(QObject *watched, QEvent *event)
{
    // By address only: a thumbnail being destroyed still sends events.
    const auto found = std::find_if(Picture4.cbegin(), Picture4.cend(),
                                    [watched](const PictureBox *thumbnail) { return thumbnail == watched; });
    if (found == Picture4.cend())
        return QWidget::eventFilter(watched, event);
    const int cut = int(found - Picture4.cbegin());
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Comes first because enlargeOrReduce works on selectedCut_.
        select(cut);
        enlargeOrReduce();
        return true;
    case QEvent::FocusIn:
        // The keyboard reached a thumbnail: it is the selected cut, in view.
        select(cut);
        // The last argument is the number of whole rows that fit the bar's height, the fraction
        // dropped. Setting the value moves the gallery through valueChanged.
        VScroll1->setValue(int(galleryScrollShowing(cut, VScroll1->value(), VScroll1->maximum(),
                                                    int(twipsGeometry(VScroll1, state_.scale())
                                                            .height /
                                                        CutRowPitch))));
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
            // As a double click: the enlarged view of the selected cut.
            enlargeOrReduce();
            return true;
        }
        const GalleryKey move = key->key() == Qt::Key_Left    ? GalleryKey::Left
                                : key->key() == Qt::Key_Right ? GalleryKey::Right
                                : key->key() == Qt::Key_Up    ? GalleryKey::Up
                                : key->key() == Qt::Key_Down  ? GalleryKey::Down
                                : key->key() == Qt::Key_Home  ? GalleryKey::Home
                                : key->key() == Qt::Key_End   ? GalleryKey::End
                                                              : GalleryKey::Other;
        const int next = cutAfterKey(move, cut, int(Picture4.size()));
        // A negative answer means there is no cut to move to, and the key goes on to the base
        // class like any other event.
        if (next < 0)
            break;
        select(next);
        // In an active window this brings a FocusIn for the new thumbnail back through this
        // filter, and that scrolls it into view.
        Picture4[next]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// One switch for both directions, told apart by enlarged_. The enlarged view hides the gallery and
// shows the selected full-size box in the window itself; reducing undoes this and puts the window
// back.
void CutClipboardWindow::enlargeOrReduce()
{
    const TwipsScale scale = state_.scale();
    PictureBox *cut = Picture3.value(selectedCut_);
    if (!enlarged_) {
        // Set before outer_.set below: the resize reaches applyResizeRule, which passes this flag
        // to galleryWindowWidth and must not size the window as a gallery. The way back clears it
        // first for the same reason.
        enlarged_ = true;
        // The position is the real frame's, but the size is the one outer_ counts with its fixed
        // allowances, because outer_.set gets it back on reducing.
        savedGalleryRect_ = {scale.toTwipsX(frameGeometry().x()), scale.toTwipsY(frameGeometry().y()),
                             outer_.outer().width, outer_.outer().height};
        Picture1->hide();
        VScroll1->hide();
        const ScreenMetrics screen = primaryScreenMetrics();
        EnlargedViewInput in;
        if (cut)
            in.cut = {scale.toTwipsX(cut->width()), scale.toTwipsY(cut->height())};
        in.screen = {screen.widthTwips(), screen.heightTwips()};
        in.frameWidth = FrameAllowanceWidth;
        in.frameHeight = FrameAllowanceHeight;
        const EnlargedView view = enlargedView(in);
        if (cut) {
            setTwipsGeometry(cut, view.cut, scale);
            cut->show();
        }
        outer_.set(view.window.width, view.window.height);
        moveOuterTwips(this, view.window.left, view.window.top, scale);
        const auto placeBar = [scale](QScrollBar *bar, const ScrollBarPlan &plan) {
            bar->setVisible(plan.shown);
            if (!plan.shown)
                return;
            // The range is set before the value. If the bar was left scrolled by an earlier view,
            // the return to 0 also moves the cut through followEnlargedBars.
            bar->setRange(0, int(plan.maximum));
            bar->setValue(0);
            setTwipsGeometry(bar, plan.place, scale);
            bar->raise();
        };
        placeBar(HScroll1, view.hScroll);
        placeBar(VScroll2, view.vScroll);
        // Cut, bars and toolbar share one parent, and the cut moves as the bars do, so the toolbar
        // is raised last to stay on top of it.
        SSPanel1->raise();
        SSCommand3->setText(ut::Reduce);
        return;
    }
    enlarged_ = false;
    Picture1->show();
    VScroll1->show();
    if (cut)
        cut->hide();
    // Uses the count at the time of reducing, not the one when the view was enlarged.
    const TwipsRect back = reducedWindowRect(savedGalleryRect_, cutCount_);
    outer_.set(back.width, back.height);
    moveOuterTwips(this, back.left, back.top, scale);
    VScroll2->hide();
    HScroll1->hide();
    SSCommand3->setText(ut::Enlarge);
}

void CutClipboardWindow::copySelected()
{
    const QImage cut = selectedCut();
    // With no picture the clipboard keeps what it had.
    if (!cut.isNull())
        putImageOnClipboard(cut);
}

namespace {

// The folder the last cut of this run was saved in; it outlives the window.
QString &lastCutSaveFolder()
{
    // Empty until the first successful save. The reference returned lets saveSelected assign to
    // it.
    static QString folder;
    return folder;
}

} // namespace

// Runs through callbacks: the file dialog, perhaps the overwrite question, then the write. The
// window may be closed and deleted between them, so they hold a QPointer and test it before use.
void CutClipboardWindow::saveSelected()
{
    QPointer<CutClipboardWindow> self(this);
    // The remembered folder counts just while it still exists as a folder; otherwise an empty
    // string is handed to cutSaveFolder beside the cut's own path and the current folder.
    const QString last = pathKind(lastCutSaveFolder()) == PathKind::Folder ? lastCutSaveFolder() : QString();
    const QString folder = cutSaveFolder(last, selectedCutPath(), currentFolder());
    openFileDialog(this, cutSaveDialogRequest(settings_.ImageSaveFormat, folder), this, [self](const std::optional<QString> &chosen) {
        // Covers a window that has gone, a cancelled dialog and an empty name; nothing is written
        // in these cases.
        if (!self || !chosen || chosen->isEmpty())
            return;
        const QString target = cutSaveName(*chosen, self->settings_.ImageSaveFormat);
        const auto write = [self, target] {
            // Tested again because the overwrite question can stay open after the dialog's
            // callback has returned.
            if (!self)
                return;
            const BusyPointer busy;
            QString error;
            // The cut is fetched at the moment of writing, so it is the one selected then, not
            // necessarily the one selected when the dialog opened.
            if (!saveStill(self->selectedCut(), target, self->settings_.ImageSaveFormat, self->settings_.JpegQuality,
                           &error)) {
                qCWarning(captureLog).noquote() << "cannot save the cut to" << shownPath(target) << "-" << error;
                openMessageBox(self, MessageBoxRequest{stillSaveFailureText(error), MsgIcon::Critical, MsgButtons::Ok,
                                                       ut::WriteErrorTitle, 0},
                               self, [](MsgAnswer) {});
                return;
            }
            // Reached after a successful write, so a failed save does not change the folder
            // offered next. For /a/b.bmp it keeps /a.
            lastCutSaveFolder() = QFileInfo(target).absolutePath();
        };
        // Just a path with nothing at it is written straight away; any other kind asks first. Any
        // answer but Yes ends the save without reopening the file dialog.
        if (pathKind(target) == PathKind::Missing) {
            write();
            return;
        }
        openMessageBox(self,
                       MessageBoxRequest{ut::OverwriteQuestion, MsgIcon::None, MsgButtons::YesNo, ut::OverwriteTitle, 0},
                       self, [write](MsgAnswer answer) {
                           if (answer == MsgAnswer::Yes)
                               write();
                       });
    });
}

void CutClipboardWindow::applyResizeRule()
{
    // outer_.set resizes the window, which leads back here through resizeEvent; the flag ends that
    // round after one step.
    if (applying_)
        return;
    // No value means the width is left as it is.
    const std::optional<double> width = galleryWindowWidth(enlarged_, cutCount_);
    if (!width)
        return;
    applying_ = true;
    outer_.set(*width, outer_.outer().height);
    applying_ = false;
}

void CutClipboardWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The toolbar is fitted before the rule runs. If the rule changes the width, the resize that
    // follows fits it again.
    setToolbarWidth(SSPanel1, state_.scale().toTwipsX(width()), state_.scale());
    applyResizeRule();
}

void CutClipboardWindow::closeEvent(QCloseEvent *event)
{
    // Every cut goes with the window.
    cutCount_ = 0;
    cutRowCount_ = 0;
    event->accept();
    deleteWhenSafe(this);
}

} // namespace quorvid
