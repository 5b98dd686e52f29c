// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form6, the print window: one still at its print size, the printer set-up,
// and the print settings panel (start position in millimetres from the
// printable area's top-left corner, magnification, the printed size and a
// preview of the page) that prints the still on one page. Opened, not
// modal, by the player's print (the still grabbed, PrintZoom and EditFlip
// applied) or by the cut clipboard's (the selected cut as it is); deleted
// when it closes.

#include "core/ProgramState.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"

#include <QImage>
#include <QString>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace quorvid {

class CommandButton;
class PictureBox;
class PrintImage;
class PrintImageBox;
struct Settings;

class PrintWindow : public QWidget {
    Q_OBJECT
public:
    PrintWindow(ProgramState &state, Settings &settings, QWidget *parent = nullptr);
    ~PrintWindow() override;

    // Load with the player's still and caption.
    void loadFromPlayer(const QImage &still, const QString &playerCaption);
    // Load with the selected cut and the path it was cut from.
    void loadFromCut(const QImage &cut, const QString &path);
    // The cut clipboard window asked for printing while this window was
    // open with the player's still: it waits for this window's closing too.
    void cutWindowWaits() { cutWindowAsked_ = true; }
    // Where the still came from (1 the player, 2 the cut clipboard).
    int openedFrom() const { return openedFrom_; }

    // The start position and the magnification in force.
    double startRightMm() const { return startRightMm_; }
    double startDownMm() const { return startDownMm_; }
    int magnification() const;

    // The toolbar's and the panel's commands.
    void openPanel();
    void cancelPanel();
    void printNow();
    void setUpPrinter();

    // Toolbar
    QFrame *SSPanel1;
    CommandButton *SSCommand1; // close
    CommandButton *SSCommand6; // the print settings panel
    CommandButton *SSCommand2; // printer set-up
    PrintImageBox *Picture2;   // the print image
    // The print settings panel
    QFrame *Picture3;
    QLabel *Label1;
    QLabel *Label2; // the printed size
    QGroupBox *Frame1;
    QLabel *Label3;
    QLabel *Label4;
    QLineEdit *Text1;
    QScrollBar *VScroll1;
    QLabel *Label6;
    QLabel *Label5;
    QLineEdit *Text2;
    QScrollBar *VScroll2;
    QLabel *Label7;
    QGroupBox *Frame2;
    QScrollBar *VScroll3;
    QLabel *Label10; // the magnification's value
    QLabel *Label8;
    QLabel *Label9;
    QFrame *Picture4;     // the preview page
    PictureBox *Picture5; // the preview picture
    CommandButton *SSCommand3; // print
    CommandButton *SSCommand4; // cancel

signals:
    // The window has closed; `cutWindowWaits`: the cut clipboard window
    // disabled itself for a print and takes input again.
    void closed(bool cutWindowWaits);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void placeImage(const PrintImage &image);
    void finishLoad();
    void setOuterTwips(double width, double height);
    // The print image's inner size in millimetres.
    QSizeF imageMm() const;
    void placeWindow(double extraWidth, double extraHeight);
    void offsetSpinChanged(bool right, int value);
    void offsetTextChanged(bool right);
    void magnificationSpinChanged(int value);
    void magnificationLabelChanged();

    ProgramState &state_;
    // Fixed size, with a border and a caption counted as the player window
    // counts its own.
    const FixedOuterSize outer_{this, {FrameAllowanceWidth, FrameAllowanceHeight}, state_.scale()};
    Settings &settings_;
    int openedFrom_ = 0;
    bool cutWindowAsked_ = false;
    double startRightMm_ = 5;
    double startDownMm_ = 5;
    // 1 an offset box was just emptied on focus, 2 editing; 0 before the
    // panel first opens.
    int offsetEntryState_ = 0;
    bool applyingEntry_ = false;
};

} // namespace quorvid
