// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One sheet of the catalog: 100 rows of two cells on light grey. A cell is
// its path, its details and its thumbnail, kept as a small image; the sheet
// paints the cells that are exposed, with their name and details texts, and
// its own selection frame. No widget per cell, so a catalog of many
// thousands of files stays small. Assistive technology reads each cell as
// an item of the sheet (its path as the name, its details as the
// description) and can choose it.

#include "catalog/CatalogRules.h"
#include "platform/WindowPlacement.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

namespace quorvid {

struct CatalogCell {
    QString path;       // the name label's caption
    QString details;    // the details label's caption
    QImage thumbnail;   // as painted, at the thumbnail's size in pixels
    int row = 0;        // the sheet's row the cell was placed in
    bool placed = false; // the labels are shown once the cell is placed
};

class CatalogSheet : public QWidget {
    Q_OBJECT
public:
    // Sheet `index` of the catalog, sized 3255 x 204015 twips.
    CatalogSheet(int index, TwipsScale scale, QWidget *parent = nullptr);
    ~CatalogSheet() override;

    int index() const { return index_; }
    // Cell `slot` (0 .. 199) of this sheet; nullptr where none is made.
    const CatalogCell *cell(int slot) const;
    int cellCount() const { return int(cells_.size()); }

    // The builder's steps for a cell: its texts (hidden), placed (shown),
    // its thumbnail.
    void setCellTexts(int slot, const QString &path, const QString &details);
    void placeCell(int slot, int row);
    void setThumbnail(int slot, const QImage &thumbnail);

    // The sheet's selection frame (hidden until a cell of this sheet is
    // chosen), in twips of the sheet; the cell it marks.
    void setFrame(const TwipsRect &frame, int slot);
    void setFrameVisible(bool visible);
    bool frameVisible() const { return frameVisible_; }
    TwipsRect frame() const { return frame_; }
    int frameSlot() const { return frameSlot_; }

    // The cell under a point of the sheet in twips (the selection rule);
    // -1 past the sheet.
    static int slotAt(double x, double y);

signals:
    // A mouse button released, or a double click, at a place in twips of
    // the sheet.
    void released(Qt::MouseButton button, double x, double y);
    void doubleClicked(double x, double y);
    // Assistive technology chose cell `slot` of this sheet.
    void slotPressed(int slot);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect pixels(const TwipsRect &rect) const;
    void updateCell(int slot);
    CatalogCellPlaces placesOf(int slot) const;
    friend class CatalogSheetAccessible;
    friend class CatalogCellAccessible;

    int index_;
    TwipsScale scale_;
    QList<CatalogCell> cells_;
    TwipsRect frame_;
    int frameSlot_ = 0;
    bool frameVisible_ = false;
};

} // namespace quorvid
