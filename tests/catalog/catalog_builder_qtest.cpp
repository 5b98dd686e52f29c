// SPDX-License-Identifier: GPL-3.0-or-later
// A catalog build on a real player window and catalog window: pictures,
// JPEGs, movies (their frame at the grab second) and sounds get their
// cells, unreadable files are listed, the stop question, a new sheet
// after 200 cells, a second build that appends. A long list of JPEGs read
// ahead: its cells in list order, each thumbnail the decode the player
// shows, every file in the caption, the last one in the player window; a
// stop frees what was read ahead.

#include "catalog/CatalogBuilder.h"
#include "catalog/CatalogRules.h"
#include "catalog/CatalogSheet.h"
#include "catalog/CatalogWindow.h"
#include "core/NumberText.h"
#include "core/PixelBudget.h"
#include "core/ProgramState.h"
#include "imaging/ImagingKit.h"
#include "imaging/PictureBox.h"
#include "imaging/StretchCopy.h"
#include "platform/BusyPointer.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/Controls.h"

#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>

using namespace quorvid;
using testsupport::runFfmpeg;

namespace {

bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return testsupport::nearColour(a, b, tolerance);
}

QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour in the middle of a thumbnail.
QRgb middle(const QImage &image)
{
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

// The photos of the long list: more than most machines decode at once.
constexpr int Photos = 40;

QColor photoColour(int i)
{
    return QColor::fromHsv(i * 9, 255, 255);
}

} // namespace

class CatalogBuilderTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ProgramState state_;
    Settings settings_;
    QPointer<PlayerWindow> player_;
    QPointer<CatalogWindow> catalog_;
    QList<MessageBoxRequest> messages_;
    MsgAnswer answer_ = MsgAnswer::No;
    QList<RunMode> handBacks_;
    QStringList failed_;
    bool finished_ = false;
    bool catalogMoved_ = false;
    QStringList photos_;
    QList<QImage> photoThumbnails_; // each photo as the player's kit decodes it for a cell
    // Runs on each cell the builder makes.
    std::function<void(int cellCount)> onCell_;
    bool clickBeforeTheFirstFile_ = false;

    QString path(const QString &name) const { return dir_.filePath(name); }

    // One build over `paths`, as the main window's catalog command starts
    // it; returns once the builder has ended.
    void build(const QStringList &paths)
    {
        finished_ = false;
        failed_.clear();
        handBacks_.clear();
        state_.runMode = RunMode::CatalogBuild;
        state_.CurrentPath.clear();
        PlayerContext context;
        context.state = &state_;
        context.settings = &settings_;
        context.registeredCount = [] { return 0; };
        player_ = new PlayerWindow(context);
        connect(player_, &PlayerWindow::handBack, this, [this](RunMode mode) { handBacks_ << mode; });
        const QString count = Str(qint64(paths.size()));
        connect(&player_->sequencer(), &Sequencer::catalogBuildRequested, this, [this, paths, count] {
            auto *builder = new CatalogBuilder(player_->buildView(), state_, settings_, {paths, count}, [this] {
                if (!catalog_)
                    catalog_ = new CatalogWindow(state_);
                return catalog_.data();
            });
            // Wired as the program wires it.
            connect(player_, &PlayerWindow::buildInterrupted, builder, [builder] { builder->setInterrupted(true); });
            if (clickBeforeTheFirstFile_)
                builder->setInterrupted(true);
            connect(builder, &CatalogBuilder::finished, this, [this, builder] {
                failed_ = builder->failedFiles();
                finished_ = true;
            });
            connect(builder, &CatalogBuilder::cellMade, this, [this](int cellCount) {
                if (onCell_)
                    onCell_(cellCount);
            });
            builder->BuildCatalog();
        });
        player_->show();
        QTRY_VERIFY_WITH_TIMEOUT(finished_, 120000);
    }

    QImage thumbnail(int cell) const
    {
        const CatalogCell *c = catalog_ ? catalog_->cellAt(cell) : nullptr;
        return c ? c->thumbnail : QImage();
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        QVERIFY(dir_.isValid());
        QVERIFY(filled(64, 48, qRgb(255, 0, 0)).save(path("red.bmp"), "BMP"));
        QVERIFY(filled(80, 60, qRgb(0, 0, 255)).save(path("blue.jpg"), "JPG"));
        QVERIFY(testsupport::writeFile(path("broken.bmp"), QByteArray("BM this is no picture at all")));
        QVERIFY(filled(4, 4, qRgb(0, 200, 0)).save(path("tiny.bmp"), "BMP"));
        // Four seconds, one colour each: red, blue, green, black; key frames
        // far apart, so only an exact seek finds the frame at a second.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i",
                           "color=c=black:size=64x48:rate=25:duration=4,format=yuv420p,"
                           "geq=lum='if(lt(T,1),76,if(lt(T,2),29,if(lt(T,3),150,16)))':"
                           "cb='if(lt(T,1),85,if(lt(T,2),255,if(lt(T,3),44,128)))':"
                           "cr='if(lt(T,1),255,if(lt(T,2),107,if(lt(T,3),21,128)))'",
                           "-c:v", "mpeg1video", "-g", "250", "-q:v", "2", "-f", "mpeg", path("clip.mpg")}));
        // The same with a key frame every 12 frames, as most movies have.
        QVERIFY(runFfmpeg({"-i", path("clip.mpg"), "-c:v", "mpeg1video", "-g", "12", "-q:v", "2", "-f", "mpeg",
                           path("keys.mpg")}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", path("half.wav")}));
        // Quarters and a middle of each photo's own colour.
        const QSize cell(89, 81);
        for (int i = 0; i < Photos; ++i) {
            QImage photo = testsupport::quartersPicture(400, 300);
            QPainter(&photo).fillRect(150, 100, 100, 100, photoColour(i));
            const QByteArray jpeg = encodeJpeg(photo, 90, JpegColour::Colour);
            photos_ << path(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(testsupport::writeFile(photos_.last(), jpeg));
            // Kept as the sheets keep thumbnails, at 3 bytes a pixel.
            photoThumbnails_ << stretchedCopy(decodeJpeg(jpeg, cell), cell).convertToFormat(QImage::Format_RGB888);
        }
        setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages_ << request;
            return answer_;
        });
    }

    void init()
    {
        state_ = ProgramState();
        settings_ = Settings();
        settings_.CatalogDrawWait = 3000;
        messages_.clear();
        answer_ = MsgAnswer::No;
        onCell_ = nullptr;
        clickBeforeTheFirstFile_ = false;
    }

    void cleanup()
    {
        delete player_;
        delete catalog_;
        showNormalPointer();
    }

    void anEmptyListGoesStraightBack()
    {
        build({});
        QVERIFY(!catalog_);
        QCOMPARE(handBacks_.value(0), RunMode::CatalogBuild);
        QTRY_VERIFY(!player_);
        QCOMPARE(state_.runMode, RunMode::Idle);
    }

    void everyKindGetsItsCellAndUnreadableFilesAreListed()
    {
        settings_.CatalogGrabSecond = 2;
        settings_.QuietErrors = 1; // no effect on a build
        build({path("red.bmp"), path("broken.bmp"), path("blue.jpg"), path("clip.mpg"), path("half.wav")});
        QVERIFY(catalog_);
        QCOMPARE(catalog_->cellCount(), 4);
        QVERIFY(catalog_->isVisible());
        const struct {
            QString path;
            QString details;
        } cells[] = {{path("red.bmp"), QStringLiteral(" 64× 48")},
                     {path("blue.jpg"), QStringLiteral(" 80× 60")},
                     {path("clip.mpg"), QString()},
                     {path("half.wav"), QStringLiteral(".50秒")}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(catalog_->cellAt(i)->path, cells[i].path);
            if (cells[i].details.isEmpty()) // a movie: its length as the component reads it
                QVERIFY(QRegularExpression(QStringLiteral("^[1-9]\\d*\\.\\d\\d秒$")).match(catalog_->cellAt(i)->details).hasMatch());
            else
                QCOMPARE(catalog_->cellAt(i)->details, cells[i].details);
            QCOMPARE(thumbnail(i).size(), QSize(89, 81));
        }
        QVERIFY(near(middle(thumbnail(0)), qRgb(255, 0, 0)));
        QVERIFY(near(middle(thumbnail(1)), qRgb(0, 0, 255)));
        QVERIFY2(near(middle(thumbnail(2)), qRgb(0, 255, 0), 80), "the movie's frame at 2 s is green");
        // The sound: the player's placeholder, stretched.
        const QImage placeholder = controlOf<PictureBox>(player_, "Picture7")->picture();
        QVERIFY(!placeholder.isNull());
        QCOMPARE(middle(thumbnail(3)), placeholder.pixel(placeholder.width() / 2, placeholder.height() / 2));
        // The unreadable file on the player's panel; the build waits for
        // its button.
        QCOMPARE(failed_, QStringList{path("broken.bmp")});
        QVERIFY(controlOf<QFrame>(player_, "SSPanel3")->isVisible());
        QCOMPARE(controlOf<QListWidget>(player_, "List1")->count(), 1);
        QCOMPARE(controlOf<QListWidget>(player_, "List1")->item(0)->text(), path("broken.bmp"));
        // Its yellow heading can be read: the ground beside the text, as
        // drawn, gives the yellow a contrast of 4.5:1 at least.
        const QImage heading = controlOf<QLabel>(player_, "Label2")->grab().toImage();
        const QRgb ground = heading.pixel(heading.width() - 4, heading.height() / 2);
        QVERIFY2(testsupport::contrastRatio(qRgb(255, 255, 0), ground) >= 4.5,
                 qPrintable(QColor(ground).name()));
        QCOMPARE(state_.runMode, RunMode::CatalogBuild);
        QTest::mouseClick(controlOf<CommandButton>(player_, "SSCommand9"), Qt::LeftButton);
        QTRY_VERIFY(!player_);
        QCOMPARE(state_.runMode, RunMode::Idle);
        QVERIFY(catalog_);
    }

    void aLongListOfJpegsIsReadAheadInItsOrder()
    {
        QStringList captions;
        QRgb lastShown = 0;
        onCell_ = [&](int cellCount) {
            captions << player_->windowTitle();
            if (cellCount == Photos)
                lastShown = middle(controlOf<PictureBox>(player_, "Picture2")->picture());
        };
        build(photos_);
        QVERIFY(catalog_);
        QCOMPARE(catalog_->cellCount(), Photos);
        QCOMPARE(captions.size(), Photos);
        for (int i = 0; i < Photos; ++i) {
            QCOMPARE(catalog_->cellAt(i)->path, photos_[i]);
            QCOMPARE(catalog_->cellAt(i)->details, QStringLiteral(" 400× 300"));
            QCOMPARE(thumbnail(i), photoThumbnails_[i]);
            QCOMPARE(captions[i], catalogCaption(i, Str(qint64(Photos)), photos_[i]));
        }
        // The player window may pass over photos, never the last.
        QVERIFY2(near(lastShown, photoColour(Photos - 1).rgb()), qPrintable(QColor(lastShown).name()));
    }

    void aStopFreesTheReadAheadAndKeepsTheCellsMade()
    {
        answer_ = MsgAnswer::Yes;
        onCell_ = [this](int cellCount) {
            // A click on the player window after the second cell.
            if (cellCount == 2)
                QTest::mouseClick(player_, Qt::LeftButton, {}, QPoint(2, 2));
        };
        build(QStringList{path("broken.bmp")} + photos_);
        QCOMPARE(messages_.size(), 1);
        QVERIFY(catalog_);
        QCOMPARE(catalog_->cellCount(), 2);
        QCOMPARE(thumbnail(1), photoThumbnails_[1]);
        // The failed file keeps the player window open on its panel, and
        // nothing read ahead holds pixels any more.
        QCOMPARE(failed_, QStringList{path("broken.bmp")});
        QVERIFY(player_ && controlOf<QFrame>(player_, "SSPanel3")->isVisible());
        QTRY_COMPARE(programPixelBudget()->held(), qint64(0));
    }

    void theMovieFrameIsTheOneAtTheGrabSecond_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("second");
        QTest::addColumn<QRgb>("colour");
        const QString clip = QStringLiteral("clip.mpg"), keys = QStringLiteral("keys.mpg");
        QTest::newRow("0 s") << clip << 0 << qRgb(255, 0, 0);
        QTest::newRow("1 s") << clip << 1 << qRgb(0, 0, 255);
        QTest::newRow("2 s") << clip << 2 << qRgb(0, 255, 0);
        QTest::newRow("past the end: the last frame") << clip << 10 << qRgb(0, 0, 0);
        QTest::newRow("key frames every 12: 1 s") << keys << 1 << qRgb(0, 0, 255);
        QTest::newRow("key frames every 12: past the end") << keys << 10 << qRgb(0, 0, 0);
        QTest::newRow("key frames every 12: at 4 s") << keys << 4 << qRgb(0, 0, 0);
    }

    void theMovieFrameIsTheOneAtTheGrabSecond()
    {
        QFETCH(QString, clip);
        QFETCH(int, second);
        QFETCH(QRgb, colour);
        settings_.CatalogGrabSecond = second;
        build({path(clip)});
        QVERIFY(catalog_);
        QCOMPARE(catalog_->cellCount(), 1);
        QVERIFY2(near(middle(thumbnail(0)), colour, 80),
                 qPrintable(QStringLiteral("%1").arg(middle(thumbnail(0)), 6, 16)));
    }

    void everyFileFailingShowsOnlyThePanel()
    {
        build({path("broken.bmp"), path("missing.jpg"), path("missing.mpg")});
        QVERIFY(!catalog_);
        QCOMPARE(failed_.size(), 3);
        QVERIFY(controlOf<QFrame>(player_, "SSPanel3")->isVisible());
        QCOMPARE(controlOf<QListWidget>(player_, "List1")->count(), 3);
    }

    void theStopQuestionBetweenFiles_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("cells");
        QTest::newRow("No: the same file goes on") << int(MsgAnswer::No) << 2;
        QTest::newRow("Yes: the build ends") << int(MsgAnswer::Yes) << 0;
    }

    void theStopQuestionBetweenFiles()
    {
        QFETCH(int, answer);
        QFETCH(int, cells);
        answer_ = MsgAnswer(answer);
        // A click on the player window before the first file.
        clickBeforeTheFirstFile_ = true;
        build({path("red.bmp"), path("tiny.bmp")});
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, QStringLiteral("カタログ製作を中止しますか？"));
        QCOMPARE(messages_[0].title, QStringLiteral("Ｑｕｏｒｖｉｄ カタログ"));
        QCOMPARE(messages_[0].buttons, MsgButtons::YesNo);
        QCOMPARE(messages_[0].icon, MsgIcon::Question);
        QCOMPARE(catalog_ ? catalog_->cellCount() : 0, cells);
        if (cells)
            QCOMPARE(catalog_->cellAt(0)->path, path("red.bmp"));
    }

    void twoHundredCellsStartASecondSheet_data()
    {
        QTest::addColumn<int>("firstBuild");
        QTest::newRow("in one build") << 201;
        QTest::newRow("a second build after a full sheet") << 200;
    }
    void twoHundredCellsStartASecondSheet()
    {
        QFETCH(int, firstBuild);
        QStringList paths;
        for (int i = 0; i < firstBuild; ++i)
            paths << path("tiny.bmp");
        build(paths);
        if (firstBuild < 201) {
            delete player_;
            build(QStringList(201 - firstBuild, path("tiny.bmp")));
        }
        QVERIFY(catalog_);
        QCOMPARE(catalog_->cellCount(), 201);
        QCOMPARE(catalog_->currentSheet(), 1);
        QCOMPARE(catalog_->Picture2.size(), 2);
        QCOMPARE(catalog_->HScroll1->maximum(), 1);
        QCOMPARE(catalog_->HScroll1->value(), 1);
        // Cell 200 is the first of sheet 1, in its row 0.
        QCOMPARE(catalog_->Picture2[1]->cellCount(), 1);
        QCOMPARE(catalog_->currentRow(), 0);
        QCOMPARE(catalog_->Picture2[0]->cellCount(), 200);
        QCOMPARE(catalog_->VScroll1->maximum(), 19992);
    }

    void aSecondBuildAppendsToTheOpenCatalog()
    {
        build({path("red.bmp"), path("red.bmp"), path("red.bmp")});
        QVERIFY(catalog_);
        const QPoint placed = catalog_->pos();
        delete player_;
        build({path("tiny.bmp"), path("blue.jpg")});
        QCOMPARE(catalog_->cellCount(), 5);
        QCOMPARE(catalog_->cellAt(3)->path, path("tiny.bmp"));
        QCOMPARE(catalog_->cellAt(4)->path, path("blue.jpg"));
        // Cell 3 took the right column of row 1; cell 4 opened row 2.
        QCOMPARE(catalog_->currentRow(), 2);
        QCOMPARE(catalog_->pos(), placed);
    }
};

QTEST_MAIN(CatalogBuilderTest)
#include "catalog_builder_qtest.moc"
