// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/CatalogSheet.h"

#include "core/NativePath.h"
#include "capture/CutRules.h"
#include "catalog/CatalogTexts.h"
#include "core/Twips.h"
#include "platform/Fonts.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <mutex>

namespace quorvid {

namespace {

// The sheet's background and the frame's colour (blue-violet, 3 pixels).
const QColor SheetColour(0xC0, 0xC0, 0xC0);
const QColor FrameColour(0x80, 0x80, 0xFF);
constexpr int FramePixels = 3;

} // namespace

// A cell as assistive technology sees it: an item of the sheet's list,
// named by its path, described by its details; pressing it chooses it.
class CatalogCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps the slot, not a pointer to the cell: the sheet's list may move its cells when it
    // grows, and the sheet itself may go while a client still holds this item.
    CatalogCellAccessible(CatalogSheet *sheet, int slot) : sheet_(sheet), slot_(slot) {}

    bool isValid() const override { return sheet_ && sheet_->cell(slot_); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return sheet_ ? sheet_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(sheet_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const CatalogCell *c = sheet_ ? sheet_->cell(slot_) : nullptr;
        if (!c)
            return {};
        if (t == QAccessible::Name)
            return c->path;
        if (t == QAccessible::Description)
            return c->details.trimmed();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!sheet_)
            return {};
        const CatalogCellPlaces p = sheet_->placesOf(slot_);
        // The name label tops the row and the frame ends it, so their union also spans the height
        // of the details line between them.
        const QRect r = sheet_->pixels(p.frame).united(sheet_->pixels(p.nameLabel));
        return QRect(sheet_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        // A sheet's frame slot is 0 until it is set, so the visibility is tested too; otherwise
        // the first cell of a sheet with no choice would read as selected.
        s.selected = sheet_ && sheet_->frameVisible() && sheet_->frameSlot() == slot_;
        s.invisible = !sheet_ || !sheet_->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is the second base class, so the cast has to adjust the pointer;
        // handing out the first base instead would call the wrong functions.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // Goes out as the sheet's signal, so that CatalogWindow selects the cell through the same
        // showSelection as for a mouse click.
        if (action == pressAction() && isValid())
            emit sheet_->slotPressed(slot_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<CatalogSheet> sheet_;
    int slot_;
};

// The sheet: a list whose items are its cells.
class CatalogSheetAccessible : public QAccessibleWidget {
public:
    explicit CatalogSheetAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::List) {}
    ~CatalogSheetAccessible() override
    {
        // Registering a cell's interface puts it in Qt's accessibility cache, which does not
        // delete it along with the sheet's interface; it is released here by its id.
        for (const QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
    }

    CatalogSheet *sheet() const { return static_cast<CatalogSheet *>(widget()); }
    int childCount() const override { return sheet()->cellCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are made on first request and in slot order, so position i of the list is
        // slot i. Asking for child 5 first makes 0 to 5.
        while (children_.size() <= index) {
            auto *cell = new CatalogCellAccessible(sheet(), int(children_.size()));
            children_ << QAccessible::registerAccessibleInterface(cell);
        }
        return QAccessible::accessibleInterface(children_[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < children_.size(); ++i) {
            if (QAccessible::accessibleInterface(children_[i]) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = sheet()->mapFromGlobal(QPoint(x, y));
        // Screen pixels become sheet pixels, then twips, then a slot. A point past the last row
        // (-1) or over a place with no cell yet finds no cell and gives nullptr.
        const int slot = CatalogSheet::slotAt(sheet()->scale_.toTwipsX(local.x()),
                                              sheet()->scale_.toTwipsY(local.y()));
        return sheet()->cell(slot) ? child(slot) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return catalogtexts::Sheet;
        return QAccessibleWidget::text(t);
    }

private:
    mutable QList<QAccessible::Id> children_;
};

namespace {

QAccessibleInterface *catalogSheetAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("quorvid::CatalogSheet") && object && object->isWidgetType())
        return new CatalogSheetAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

CatalogSheet::CatalogSheet(int index, TwipsScale scale, QWidget *parent)
    : QWidget(parent), index_(index), scale_(scale)
{
    // The factory list belongs to the whole process, so the first sheet installs the factory and
    // later sheets leave it alone.
    static std::once_flag factoryInstalled;
    std::call_once(factoryInstalled, [] { QAccessible::installFactory(catalogSheetAccessible); });
    setObjectName(QStringLiteral("Picture2_%1").arg(index));
    setAccessibleName(catalogtexts::Sheet);
    // The sheet paints every pixel it covers: what lies under it is never drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(programFont(FontGothic, 9.75));
    setTwipsGeometry(this, {SheetLeft, SheetTop, SheetWidth, SheetHeight}, scale_);
    // Cell 0's place, so that the frame can be shown before setFrame has been called, as
    // CatalogWindow does for sheet 0.
    frame_ = catalogCellPlaces(0, 0).frame;
}

CatalogSheet::~CatalogSheet() = default;

const CatalogCell *CatalogSheet::cell(int slot) const
{
    // Points into the list, so it is for use at once: the next setCellTexts that enlarges the list
    // may move the cells.
    return slot >= 0 && slot < cells_.size() ? &cells_[slot] : nullptr;
}

void CatalogSheet::setCellTexts(int slot, const QString &path, const QString &details)
{
    if (slot < 0 || slot >= CellsPerSheet)
        return;
    if (cells_.size() <= slot)
        cells_.resize(slot + 1);
    cells_[slot].path = path;
    cells_[slot].details = details;
    updateCell(slot);
}

void CatalogSheet::placeCell(int slot, int row)
{
    // A slot that setCellTexts has not yet made is ignored, so the texts have to come first.
    if (slot < 0 || slot >= cells_.size())
        return;
    // updateCell works from the stored row, so it runs before the change to repaint the old place
    // and after it to repaint the new one.
    updateCell(slot);
    cells_[slot].row = row;
    cells_[slot].placed = true;
    updateCell(slot);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectCreated);
        event.setChild(slot);
        QAccessible::updateAccessibility(&event);
    }
}

// The image should come at its final size in pixels, since paintEvent draws it unscaled from the
// top left corner of its place.
void CatalogSheet::setThumbnail(int slot, const QImage &thumbnail)
{
    if (slot < 0 || slot >= cells_.size())
        return;
    // Three bytes a pixel: a thumbnail is kept as small as it can be.
    cells_[slot].thumbnail = thumbnail.convertToFormat(QImage::Format_RGB888);
    updateCell(slot);
}

void CatalogSheet::setFrame(const TwipsRect &frame, int slot)
{
    update(pixels(frame_).adjusted(-1, -1, 1, 1));
    frame_ = frame;
    frameSlot_ = slot;
    update(pixels(frame_).adjusted(-1, -1, 1, 1));
}

void CatalogSheet::setFrameVisible(bool visible)
{
    if (frameVisible_ == visible)
        return;
    frameVisible_ = visible;
    update(pixels(frame_).adjusted(-1, -1, 1, 1));
}

int CatalogSheet::slotAt(double x, double y)
{
    // Rows end at 100 × 2040 = 204000, so the sheet's last 15 twips give -1. The width needs no
    // test, because catalogSelectionAt puts every x into one of two columns.
    if (y < 0 || y >= RowsPerSheet * CatalogRowPitch)
        return -1;
    return catalogSelectionAt(0, x, y).selectedCell;
}

QRect CatalogSheet::pixels(const TwipsRect &rect) const
{
    return scale_.toPixels(rect);
}

CatalogCellPlaces CatalogSheet::placesOf(int slot) const
{
    const CatalogCell *c = cell(slot);
    // A cell that is not made yet has no stored row, so its slot's own row is used: slot 7 gives
    // row 3.
    return catalogCellPlaces(slot, c ? c->row : slot / 2);
}

void CatalogSheet::updateCell(int slot)
{
    const CatalogCellPlaces p = placesOf(slot);
    update(pixels(p.nameLabel).united(pixels(p.detailsLabel)).united(pixels(p.frame)).adjusted(-1, -1, 1, 1));
}

void CatalogSheet::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, SheetColour);
    // Only the rows the exposed part crosses.
    const int firstRow = std::max(0, int(scale_.toTwipsY(exposed.top()) / CatalogRowPitch) - 1);
    const int lastRow = std::min(RowsPerSheet - 1, int(scale_.toTwipsY(exposed.bottom() + 1) / CatalogRowPitch));
    painter.setPen(Qt::black);
    // A cell's row is its slot's, or one further down when an earlier
    // build ended on a full sheet.
    for (int slot = std::max(0, firstRow - 1) * 2; slot <= lastRow * 2 + 1 && slot < cells_.size(); ++slot) {
        const CatalogCell &c = cells_[slot];
        // The loop starts one row early for cells placed one row down: with firstRow 5 it begins
        // at slot 8, whose own row is 4 but may be stored as 5. Those that lie elsewhere are
        // dropped here.
        if (c.row < firstRow || c.row > lastRow)
            continue;
        const CatalogCellPlaces p = placesOf(slot);
        if (!c.thumbnail.isNull())
            painter.drawImage(pixels(p.thumbnail).topLeft(), c.thumbnail);
        if (!c.placed)
            continue;
        const QRect name = pixels(p.nameLabel);
        painter.save();
        // A long name is cut at the label's edge. The clip is undone before the details are drawn,
        // which may run past their place.
        painter.setClipRect(name);
        painter.drawText(name, int(nameLabelAlignment(c.path) | Qt::AlignTop), shownPath(c.path));
        painter.restore();
        // The details label sizes itself to its text, centred over its place.
        const QRect details = pixels(p.detailsLabel);
        painter.drawText(details, int(Qt::AlignHCenter | Qt::AlignTop) | Qt::TextDontClip, c.details);
    }
    if (frameVisible_) {
        QPen pen(FrameColour, FramePixels);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The border lies inside the frame's rectangle.
        const QRect f = pixels(frame_);
        // A pen's stroke is centred on its path; moving the path in by half of the 3 pixels keeps
        // the stroke within the rectangle.
        painter.drawRect(QRectF(f).adjusted(FramePixels / 2.0, FramePixels / 2.0, -FramePixels / 2.0,
                                            -FramePixels / 2.0));
    }
}

void CatalogSheet::mouseReleaseEvent(QMouseEvent *event)
{
    // The mouse stays grabbed while a button is down, so the release may lie outside the sheet;
    // CatalogWindow rejects such points.
    const QPointF at = event->position();
    emit released(event->button(), scale_.toTwipsX(int(at.x())), scale_.toTwipsY(int(at.y())));
}

void CatalogSheet::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    emit doubleClicked(scale_.toTwipsX(int(at.x())), scale_.toTwipsY(int(at.y())));
}

} // namespace quorvid
