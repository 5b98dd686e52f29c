// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form5, the cut clipboard window: the cuts as a scrolling gallery of two
// columns (thumbnail, the file it came from, its size), each kept at full
// size for copy, print, save and the enlarged view. Closing it discards
// every cut. Made by the first cut, deleted when it closes.

#include "capture/CutRules.h"
#include "core/ProgramState.h"
#include "platform/WindowPlacement.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollBar;

namespace quorvid {

class CommandButton;
class PictureBox;
struct Settings;

class CutClipboardWindow : public QWidget {
    Q_OBJECT
public:
    CutClipboardWindow(ProgramState &state, Settings &settings, QWidget *parent = nullptr);
    ~CutClipboardWindow() override;

    // The bytes the gallery's full-size cuts may take together (cutBudget()
    // unless set otherwise).
    void setCutBudgetBytes(qint64 bytes) { budgetBytes_ = bytes; }

    // Cuts in the gallery: the next cut's index.
    int cutCount() const { return cutCount_; }
    // The row of the last cell from 0.
    int lastRow() const { return cutRowCount_; }
    // The cut the window's commands act on.
    int selectedIndex() const { return selectedCut_; }

    // Adds `still` as cut cutCount(): magnified by CutZoom and mirrored by
    // EditFlip at full size and in its thumbnail, labelled with `path` and
    // `sizeText` (empty: the full-size cut's size in pixels). False, with
    // everything made for it taken back, when it cannot be made.
    bool addCut(const QImage &still, const QString &path, const QString &sizeText);

    bool enlarged() const { return enlarged_; }
    // The selected full-size cut's picture.
    QImage selectedCut() const;
    // The file the selected cut was cut from.
    QString selectedCutPath() const;

    void select(int cut);
    void enlargeOrReduce();
    void copySelected();
    void saveSelected();

    // Controls (the cells' arrays grow with the cuts).
    QFrame *SSPanel1;
    CommandButton *SSCommand1; // close
    CommandButton *SSCommand4; // copy
    CommandButton *SSCommand6; // print
    CommandButton *SSCommand5; // save
    CommandButton *SSCommand3; // enlarge / reduce
    QWidget *Picture1;         // the gallery box
    QWidget *Shape1;           // the selection frame
    QScrollBar *VScroll1;
    QScrollBar *VScroll2;
    QScrollBar *HScroll1;
    QList<PictureBox *> Picture3; // full-size cuts
    QList<PictureBox *> Picture4; // thumbnails
    QList<QLabel *> Label1;       // names
    QList<QLabel *> Label3;       // sizes

signals:
    // "印刷": the selected cut is to be printed; the window waits, disabled,
    // until the print window closes.
    void printRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // Element i of the four arrays (element 0 is the design's).
    void makeCell(int i);
    void dropCell(int i);
    void applyResizeRule();
    void placeGallery(int scrollValue);

    ProgramState &state_;
    // Fixed size, with a border and a caption counted as the player window
    // counts its own.
    const FixedOuterSize outer_{this, {FrameAllowanceWidth, FrameAllowanceHeight}, state_.scale()};
    Settings &settings_;
    bool enlarged_ = false;
    qint64 budgetBytes_ = cutBudget();
    bool applying_ = false;
    TwipsRect savedGalleryRect_;
    int cutCount_ = 0;
    int cutRowCount_ = 0;
    int selectedCut_ = 0;
};

} // namespace quorvid
