// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog as a user works it: opening, the number boxes, the
// spin bars, OK, save and cancel.

#include "core/ProgramState.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "movie/MoviePlayer.h"
#include "platform/WrappingCheckBox.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvid;

namespace {

// The focus a widget gets back, with the reason the toolkit gives.
class FocusLog : public QObject {
public:
    // The log holds just the focus events that come after it is made, so create it once the first
    // focus has arrived.
    explicit FocusLog(QWidget *widget) { widget->installEventFilter(this); }
    bool cameBack(Qt::FocusReason reason) const { return reasons_.contains(reason); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            reasons_ << static_cast<QFocusEvent *>(event)->reason();
        // False passes the event on, so the watched widget handles its focus as usual.
        return false;
    }

private:
    QList<Qt::FocusReason> reasons_;
};

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

    ProgramState state_;
    // Goes to the dialog in open(). The tests read it back after the dialog has gone, to see what
    // was stored.
    Settings settings_;
    // Turns null when the dialog is deleted. No test deletes it: they close it and wait for this
    // to become null.
    QPointer<SettingsDialog> dialog_;
    // Filled by the answerer set in initTestCase() and emptied before each test.
    QList<MessageBoxRequest> messages_;

    SettingsDialog *open(MoviePlayer *movie = nullptr)
    {
        dialog_ = new SettingsDialog(settings_, state_, movie);
        dialog_->show();
        dialog_->activateWindow();
        // A warning rather than QVERIFY, which returns without a value and so cannot be used in a
        // function that returns a pointer. Tests that need the focus wait for it themselves.
        if (!QTest::qWaitForWindowActive(dialog_))
            qWarning("the settings dialog did not become active");
        return dialog_;
    }

    // Values away from the defaults, so that a control which fails to load or store its field
    // shows up as a difference after OK.
    static Settings unusual()
    {
        Settings s;
        s.PlaySize = 4;
        s.CaptureRasterOp = RasterOpNotSrcCopy;
        s.CutRange = 1;
        s.AutoStart = 0;
        // The fraction must survive the trip through the text box and back.
        s.CutZoom = 150.5;
        s.EditFlip = 3;
        s.PrintRange = 1;
        s.PrintZoom = 33;
        s.ListFontSize = 14;
        s.ImageSeconds = 9;
        s.CatalogDrawWait = 2500;
        s.StopScreenSaver = 1;
        s.ShowDisplayPanel = 0;
        s.ShowControlPanel = 0;
        s.ShowPositionControls = 0;
        s.ShowSelectionControls = 1;
        s.ShowTracker = 0;
        s.PlayCount = 0;
        s.CatalogGrabSecond = 7;
        s.QuietErrors = 1;
        s.FullScreenPlay = 1;
        s.IncludeDat = 1;
        s.ImageSaveFormat = 2;
        s.JpegQuality = 85;
        return s;
    }

private slots:
    void initTestCase()
    {
        // Done before the first dialog exists, because the caption test measures text in the
        // dialog's fonts.
        installFontSubstitutions();
        // Requests are recorded and answered with Ok at once, so a test can count the messages and
        // does not wait for a user.
        setMessageBoxAnswerer([this](const MessageBoxRequest &r) {
            messages_ << r;
            return MsgAnswer::Ok;
        });
    }

    // Runs before each test and each data row, so no test sees the settings another one stored.
    void init()
    {
        state_ = ProgramState{};
        settings_ = Settings{};
        messages_.clear();
    }

    // Also runs after a failed test, whose QVERIFY may have returned with the dialog still open.
    // The wait lets the event loop finish the deletion before init() resets the settings.
    void cleanup()
    {
        if (dialog_)
            dialog_->close();
        QTRY_VERIFY(!dialog_);
    }

    void okWithoutChangesKeepsEverything_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("defaults") << 0;
        QTest::newRow("unusual") << 1;
    }
    void okWithoutChangesKeepsEverything()
    {
        QFETCH(int, which);
        settings_ = which ? unusual() : Settings{};
        // Copied before the dialog opens, since OK writes into settings_ itself.
        const Settings before = settings_;
        open();
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("Quorvidの設定"));
        QCOMPARE(dialog_->SSTab1->currentIndex(), 0);
        QTest::mouseClick(dialog_->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!dialog_);
        QCOMPARE(settings_, before);
    }

    // Focus empties both boxes, and OK is then pressed with nothing typed. The two read emptiness
    // differently: the zoom in Text1 is stored as 100, the JPEG quality in Text3 as 0.
    void enteringANumberBoxEmptiesIt()
    {
        open();
        dialog_->SSTab1->setCurrentIndex(1);
        dialog_->Text1->setFocus();
        QTRY_VERIFY(dialog_->Text1->hasFocus());
        QCOMPARE(dialog_->Text1->text(), QString());
        // A disabled widget does not take the focus, so the format has to change before the box
        // can be entered.
        dialog_->Text3->setFocus(); // the JPEG quality box is disabled for BMP...
        dialog_->Option14->setChecked(true);
        QVERIFY(dialog_->Text3->isEnabled());
        dialog_->Text3->setFocus();
        QTRY_VERIFY(dialog_->Text3->hasFocus());
        QCOMPARE(dialog_->Text3->text(), QString());
        QTest::mouseClick(dialog_->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!dialog_);
        QCOMPARE(settings_.CutZoom, 100.0);
        QCOMPARE(settings_.JpegQuality, 0);
        QCOMPARE(settings_.ImageSaveFormat, 1);
    }

    // Entering a box empties it and leaves the first change unchecked. Neither may happen again
    // when the focus returns from another window or a popup, or half-typed input would be lost.
    void focusComingBackIsNotEnteringTheBox()
    {
        open();
        dialog_->SSTab1->setCurrentIndex(1);
        QTest::mouseClick(dialog_->Text1, Qt::LeftButton);
        QTRY_VERIFY(dialog_->Text1->hasFocus());
        QCOMPARE(dialog_->Text1->text(), QString());
        QTest::keyClicks(dialog_->Text1, QStringLiteral("150"));
        // Made after the click, so the reasons it holds come from the two returns below.
        FocusLog log(dialog_->Text1);

        // Another window takes the focus, then the dialog is active again.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        dialog_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog_));
        // Waits for the focus event itself, not just for the active window: text compared before
        // the event arrived would prove nothing.
        QTRY_VERIFY(log.cameBack(Qt::ActiveWindowFocusReason));
        QCOMPARE(dialog_->Text1->text(), QStringLiteral("150"));

        // A popup opens over the dialog and closes.
        QMenu menu;
        menu.addAction(QStringLiteral("x"));
        menu.popup(dialog_->Text1->mapToGlobal(QPoint(0, dialog_->Text1->height())));
        QTRY_VERIFY(menu.isVisible());
        menu.close();
        // The popup has its own focus reason, so the earlier return from the other window cannot
        // satisfy this wait.
        QTRY_VERIFY(log.cameBack(Qt::PopupFocusReason));
        QCOMPARE(dialog_->Text1->text(), QStringLiteral("150"));

        // The user is still editing: the next digit is checked.
        QTest::keyClick(dialog_->Text1, Qt::Key_End);
        // 150 becomes 1500, which is out of range and resets to 100. Had the return counted as
        // entering, this would be an unchecked first change and 1500 would stay.
        QTest::keyClicks(dialog_->Text1, QStringLiteral("0"));
        QCOMPARE(dialog_->Text1->text(), QStringLiteral("100"));
        // 100 loses its last digit and becomes 10, then the 5 makes 105, which is in range and is
        // what OK stores.
        QTest::keyClick(dialog_->Text1, Qt::Key_Backspace);
        QTest::keyClicks(dialog_->Text1, QStringLiteral("5"));
        QTest::mouseClick(dialog_->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!dialog_);
        QCOMPARE(settings_.CutZoom, 105.0);
    }

    void typingOutOfRangeResetsTo100()
    {
        open();
        dialog_->SSTab1->setCurrentIndex(1);
        dialog_->Text2->setFocus();
        QTRY_VERIFY(dialog_->Text2->hasFocus());
        QTest::keyClicks(dialog_->Text2, QStringLiteral("150"));
        QCOMPARE(dialog_->Text2->text(), QStringLiteral("150"));
        // The fourth digit makes 1500. The three changes before it, 1, 15 and 150, were left
        // alone.
        QTest::keyClicks(dialog_->Text2, QStringLiteral("0"));
        QCOMPARE(dialog_->Text2->text(), QStringLiteral("100"));
        dialog_->Text1->setFocus();
        QTRY_VERIFY(dialog_->Text1->hasFocus());
        // The minus sign is the first change after entering and goes unchecked; the 5 then makes
        // -5, which is reset to 100.
        QTest::keyClicks(dialog_->Text1, QStringLiteral("-5"));
        QCOMPARE(dialog_->Text1->text(), QStringLiteral("100"));
        QTest::keyClick(dialog_->Text1, Qt::Key_End);
        // Typed at the end of the reset text, this gives 100.5, so a box stays usable after a
        // reset and keeps fractions.
        QTest::keyClicks(dialog_->Text1, QStringLiteral(".5"));
        QTest::mouseClick(dialog_->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!dialog_);
        QCOMPARE(settings_.CutZoom, 100.5);
        QCOMPARE(settings_.PrintZoom, 100.0);
    }

    void spinBarsAndTheirLabels()
    {
        settings_.CatalogDrawWait = 3000;
        open();
        QCOMPARE(dialog_->Label20->text(), QStringLiteral("3.0"));
        // One step is 100 ms, a tenth of a second on the label: 3000 becomes 3100, shown as 3.1.
        dialog_->VScroll3->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the lower arrow
        QCOMPARE(dialog_->Label20->text(), QStringLiteral("3.1"));
        dialog_->VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub); // the upper arrow
        QCOMPARE(dialog_->Label13->text(), QStringLiteral("11"));
        QCOMPARE(dialog_->Label15->text(), QStringLiteral("5"));
        // Ticking the box shows Ω in place of the number and disables the bar and its label.
        // Unticking brings back 5, so the bar's value has to outlast the tick.
        QTest::mouseClick(dialog_->Check1, Qt::LeftButton);
        QCOMPARE(dialog_->Label15->text(), QStringLiteral("Ω"));
        QVERIFY(!dialog_->VScroll2->isEnabled());
        QVERIFY(!dialog_->Label15->isEnabled());
        QTest::mouseClick(dialog_->Check1, Qt::LeftButton);
        QCOMPARE(dialog_->Label15->text(), QStringLiteral("5"));
        // Attached before OK, since the dialog is gone afterwards. The spy keeps what it recorded
        // and can still be read then.
        QSignalSpy fonts(dialog_.data(), &SettingsDialog::listFontSizeApplied);
        QTest::mouseClick(dialog_->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!dialog_);
        QCOMPARE(settings_.CatalogDrawWait, 3100);
        QCOMPARE(settings_.ListFontSize, 11);
        QCOMPARE(fonts.count(), 1);
        QCOMPARE(fonts.at(0).at(0).toInt(), 11);
    }

    // Every spin bar is a Tab stop of its page, and the keys move it as its
    // arrows do, its value label following.
    void spinBarsByTheKeyboard()
    {
        settings_.CatalogDrawWait = 3000;
        open();
        // Starting from 5, 12 and 3.0, the first three keys move one step. Page Down on the wait
        // bar moves as far as its arrow does, and End goes to the largest value, 60.
        struct Case {
            QScrollBar *bar;
            int key;
            QLabel *label;
            QString shown;
        } cases[] = {
            {dialog_->VScroll2, Qt::Key_Down, dialog_->Label15, QStringLiteral("6")},
            {dialog_->VScroll1, Qt::Key_Up, dialog_->Label13, QStringLiteral("11")},
            {dialog_->VScroll3, Qt::Key_PageDown, dialog_->Label20, QStringLiteral("3.1")},
            {dialog_->VScroll4, Qt::Key_End, dialog_->Label9, QStringLiteral("60")},
        };
        for (const Case &c : cases) {
            QWidget *page = c.bar->parentWidget();
            // Climbs from the bar to the ancestor that is a page of the tab widget; indexOf()
            // gives -1 for the frames in between.
            while (page && dialog_->SSTab1->indexOf(page) < 0)
                page = page->parentWidget();
            QVERIFY(page);
            dialog_->SSTab1->setCurrentWidget(page);
            dialog_->SSTab1->setFocus();
            bool reached = false;
            // Tab goes round in a circle, so the count ends the search when the bar is not a stop.
            for (int i = 0; i < 40 && !reached; ++i) {
                // The key goes to whichever widget has the focus now, because each Tab moves it
                // on.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                reached = QApplication::focusWidget() == c.bar;
            }
            QVERIFY2(reached, qPrintable(c.bar->objectName() + QStringLiteral(" is not a Tab stop")));
            QTest::keyClick(c.bar, Qt::Key(c.key));
            QCOMPARE(c.label->text(), c.shown);
        }
    }

    void enableRules()
    {
        open();
        QVERIFY(!dialog_->Text3->isEnabled()); // BMP
        QVERIFY(!dialog_->Label17->isEnabled());
        dialog_->Option15->setChecked(true); // JPEG grey
        QVERIFY(dialog_->Text3->isEnabled());
        QVERIFY(dialog_->Label17->isEnabled());
        // Leaving JPEG disables the quality box again, so the rule works in both directions.
        dialog_->Option13->setChecked(true);
        QVERIFY(!dialog_->Text3->isEnabled());
        QVERIFY(dialog_->Frame6->isEnabled());
        // Disabling the frame blocks the controls in it but must not clear them: Check7 keeps its
        // tick.
        dialog_->Check6->setChecked(false);
        QVERIFY(!dialog_->Frame6->isEnabled());
        QVERIFY(dialog_->Check7->isChecked()); // marks kept
    }

    // The same dialog is run twice with one movie, and SettingsFromPlayer decides whether OK
    // reaches the movie as well as the settings.
    void loopAndTheMovieComponent()
    {
        MoviePlayer movie;
        // A known start that differs from the 0 expected at the end, so a change in the count can
        // be seen.
        movie.setRepeatCount(1);
        // From the main window the component is never touched.
        state_.SettingsFromPlayer = 0;
        open(&movie);
        dialog_->Check10->setChecked(true);
        dialog_->Option8->setChecked(true);
        QTest::mouseClick(dialog_->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!dialog_);
        QCOMPARE(settings_.PlayCount, 0);
        QCOMPARE(settings_.PlaySize, 3);
        // The settings took the loop and the size, while the movie still has its old count and
        // window mode.
        QCOMPARE(movie.RepeatCount(), 1);
        QCOMPARE(movie.WindowSizeMode(), 0);
        // From the player window it is.
        state_.SettingsFromPlayer = 1;
        // This dialog opens on the settings stored by the first run. Just Check5 is changed here,
        // yet the repeat count 0 and size mode 3 reach the movie too.
        open(&movie);
        dialog_->Check5->setChecked(false);
        QTest::mouseClick(dialog_->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!dialog_);
        QCOMPARE(movie.RepeatCount(), 0);
        QCOMPARE(movie.WindowSizeMode(), 3);
        QVERIFY(!movie.DisplayPanelVisible());
        QVERIFY(!movie.FullScreen());
    }

    void longCaptionsBreakAtTheirBlanksAndFit()
    {
        open();
        struct Case {
            QWidget *widget;
            QStringList lines;
        };
        const auto label = [](QLabel *l) { return static_cast<QWidget *>(l); };
        const Case cases[] = {
            {label(dialog_->Label14), {"・画像ファイルの表示時間", "(*.bmp;*.dib;*.ico)"}},
            {dialog_->Check12, {"処理できないファイルの場合でも", "エラーメッセージを表示しない。"}},
            {label(dialog_->Label12), {"ｶｯﾄ､ｺﾋﾟｰ､", "印刷色"}},
            {label(dialog_->Label17), {"・ JPEG", "圧縮係数"}},
            {label(dialog_->Label7), {"・カタログ製作中、ＭＰＥＧ", "ファイルの描画待ち時間"}},
            {label(dialog_->Label8), {"・カタログ製作中、イメージ", "をコピーするポジション"}},
            {dialog_->Check13, {"動画の拡張子に＊．ｄａｔを含める。", "（Ｖｉｄｅｏ ＣＤ）"}},
        };
        for (const Case &c : cases) {
            // The table holds plain widgets of two kinds, so the real class is found at run time;
            // a caption that is neither kind fails the next check.
            const auto *box = qobject_cast<WrappingCheckBox *>(c.widget);
            const auto *text = qobject_cast<WrappingLabel *>(c.widget);
            QVERIFY(box || text);
            const QStringList lines = box ? box->lines() : text->lines();
            const QRect room = box ? box->textRect() : text->contentsRect();
            const QString caption = box ? box->text() : text->text();
            QCOMPARE(lines, c.lines);
            // The caption itself is what assistive technology reads.
            QAccessibleInterface *access = QAccessible::queryAccessibleInterface(c.widget);
            QVERIFY(access);
            QCOMPARE(access->text(QAccessible::Name), caption);
            // The line breaks belong to the drawing alone: the caption still begins with the first
            // line and ends with the last.
            QVERIFY(caption.startsWith(c.lines.first()) && caption.endsWith(c.lines.last()));
            // Every line and all of them together fit their room.
            const QFontMetricsF metrics(c.widget->font());
            for (const QString &line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= room.width(), qPrintable(line));
            // Line spacing can be fractional while the room is in whole pixels, so one pixel over
            // is allowed.
            QVERIFY2(metrics.lineSpacing() * lines.size() <= room.height() + 1, qPrintable(caption));
        }
    }

    void saveWritesTheFile()
    {
        QTemporaryDir folder;
        open();
        // Saving also applies the settings and closes the dialog, so no click on OK follows.
        QVERIFY(dialog_->applyAndSave(folder.path()));
        QTRY_VERIFY(!dialog_);
        QFile file(QDir(folder.path()).filePath(SettingsFileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The lines are joined by CR LF, with one more after the last, and written as UTF-8.
        // Comparing bytes also catches a changed line ending.
        QCOMPARE(file.readAll(), settingsFileLines(DefaultSettings).join("\r\n").toUtf8() + "\r\n");
        // Spells out the lines themselves, with a blank on both sides of each number, so a change
        // in the formatting function cannot pass unnoticed by altering both sides of the
        // comparison above.
        QCOMPARE(settingsFileLines(DefaultSettings).join("|"),
                 QStringLiteral(" 0 | 13369376 | 0 | 1 | 100 | 0 | 0 | 100 | 12 | 5 | 3000 | 0 | 1 | 1 | 1 | 0 | 1 "
                                "| 1 | 0 | 0 | 0 | 0 | 0 | 100 "));
        QVERIFY(messages_.isEmpty());
    }

    void saveThatCannotWriteTellsTheUserAndKeepsTheSettings()
    {
        open();
        dialog_->Option2->setChecked(true);
        // The write fails and false comes back, but the dialog still closes, the new size stays in
        // memory and the user gets exactly one message.
        QVERIFY(!dialog_->applyAndSave(QStringLiteral("/no/such/folder")));
        QTRY_VERIFY(!dialog_);
        QCOMPARE(settings_.PlaySize, 1);
        QCOMPARE(messages_.size(), 1);
    }

    // Two controls are changed first, so equal settings afterwards show that the changes were
    // dropped and not that there were none.
    void cancelChangesNothing()
    {
        const Settings before = settings_;
        open();
        dialog_->Option12->setChecked(true);
        dialog_->Check2->setChecked(true);
        // Cancel must report the end of the dialog once; the spy has to be in place before the
        // click that closes it.
        QSignalSpy finished(dialog_.data(), &QDialog::finished);
        QTest::mouseClick(dialog_->SSCommand16, Qt::LeftButton);
        QTRY_VERIFY(!dialog_);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(settings_, before);
    }
};

// Supplies main() with a QApplication and runs the private slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_qtest.moc"
