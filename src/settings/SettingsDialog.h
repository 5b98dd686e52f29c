// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form3: the settings dialog. Three pages of controls over the Settings
// record; OK applies them (to the main window's lists, and to the movie
// component when the player window opened the dialog), save also writes
// QUORVID.CSF, cancel and the close box change nothing.

#include "settings/Settings.h"
#include "settings/SettingsDialogRules.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace quorvid {

class CommandButton;
class MoviePlayer;
struct ProgramState;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `movie`: the player window's movie component when the player opened
    // the dialog (SettingsFromPlayer 1), else null.
    SettingsDialog(Settings &settings, ProgramState &state, MoviePlayer *movie, QWidget *parent = nullptr);

    // Fills every control from the Settings record.
    void fillFromSettings();
    // OK: the controls go into the Settings record and wherever they act.
    void apply();
    // Save: apply, then QUORVID.CSF in `folder`. False when it could not
    // be written (the user is told; the applied settings stay).
    bool applyAndSave(const QString &folder);

    QTabWidget *SSTab1;
    CommandButton *SSCommand14;
    CommandButton *SSCommand15;
    CommandButton *SSCommand16;
    // Page 0
    QGroupBox *Frame2;
    QRadioButton *Option1, *Option2, *Option7, *Option8, *Option11, *Option12;
    QCheckBox *Check1;
    QFrame *Frame7;
    QLabel *Label14, *Label15, *Label2;
    QScrollBar *VScroll2;
    QCheckBox *Check2, *Check12, *Check11;
    QLabel *Label11, *Label13, *Label6;
    QScrollBar *VScroll1;
    // Page 1
    QFrame *Frame1;
    QLabel *Label12;
    QRadioButton *Option3, *Option4;
    QGroupBox *Frame3;
    QRadioButton *Option5, *Option6;
    QLabel *Label4, *Label5;
    QLineEdit *Text1;
    QGroupBox *Frame5;
    QRadioButton *Option9, *Option10;
    QLabel *Label1, *Label10;
    QLineEdit *Text2;
    QGroupBox *Frame4;
    QCheckBox *Check3, *Check4;
    QGroupBox *Frame8;
    QRadioButton *Option13, *Option14, *Option15;
    QLabel *Label17;
    QLineEdit *Text3;
    // Page 2
    QCheckBox *Check5, *Check6, *Check7, *Check8, *Check9, *Check10, *Check13;
    QFrame *Frame6;
    QLabel *Label7, *Label20, *Label3, *Label8, *Label9, *Label16;
    QScrollBar *VScroll3, *VScroll4;

signals:
    // The list font size was applied (the main window's lists follow it).
    void listFontSizeApplied(int points);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void updateAutoStartControls();
    void updateQualityControls();
    void onNumberBoxChanged(QLineEdit *box);

    Settings &settings_;
    ProgramState &state_;
    QPointer<MoviePlayer> movie_;
    PercentEntry percentEntry_;
};

} // namespace quorvid
