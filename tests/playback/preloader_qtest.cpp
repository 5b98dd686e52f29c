// SPDX-License-Identifier: GPL-3.0-or-later
// The preloader's time budget and its end: a decode that runs too long makes
// its item unreadable without holding up the next, and a preloader that
// goes never waits for its workers. Its memory budget: a read-ahead past it
// is dropped while the item shown still shows, a picture past it alone is
// unreadable, and the pixels held are counted until they go. Its read-ahead:
// on every worker the machine has, in list order, as far as its bytes allow,
// all of it gone at once when cancelled.

#include "playback/Preloader.h"

#include "core/RegularFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace quorvid;

namespace {

// Decodes "slow..." items only once released; every other item at once.
struct HeldDecoder {
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> slowCalls = std::make_shared<std::atomic<int>>(0);

    Preloader::Decoder decoder() const
    {
        return [released = released, slowCalls = slowCalls](const PreloadRequest &request,
                                                            const Preloader::PixelRequest &) {
            PreloadResult result;
            result.request = request;
            if (request.path.startsWith(QLatin1String("slow"))) {
                ++*slowCalls;
                while (!released->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return result;
            }
            result.ownPicture = QImage(1, 1, QImage::Format_RGB32);
            result.ok = true;
            return result;
        };
    }
};

// The pictures of these tests: 100 x 100 pixels, 40000 bytes.
constexpr int Side = 100;
const qint64 PictureBytes = pixelBytes(Side, Side);

// Reads the item's file and makes a picture of Side x Side for it, its
// pixels asked for as the real decode asks; notes the order of the items
// (by file name) and how many decodes ran at once; holds each decode while
// `held` is set.
struct CountingDecoder {
    struct Shared {
        std::mutex mutex;
        QStringList order;
        int atOnce = 0;
        int mostAtOnce = 0;
        std::atomic<bool> held{false};
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    Preloader::Decoder decoder() const
    {
        return [shared = shared](const PreloadRequest &request, const Preloader::PixelRequest &askPixels) {
            {
                const std::lock_guard lock(shared->mutex);
                shared->order << QFileInfo(request.path).fileName();
                shared->mostAtOnce = std::max(shared->mostAtOnce, ++shared->atOnce);
            }
            while (shared->held.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            PreloadResult result;
            result.request = request;
            const FileBytes read = readRegularFile(request.path, 1 << 20);
            result.fileSize = read.fileSize;
            result.modified = read.modified;
            if (read.ok() && askPixels(PictureBytes)) {
                result.ownPicture = QImage(Side, Side, QImage::Format_RGB32);
                result.ownPicture.fill(Qt::darkCyan);
                result.ok = true;
            }
            const std::lock_guard lock(shared->mutex);
            --shared->atOnce;
            return result;
        };
    }
    QStringList order() const
    {
        const std::lock_guard lock(shared->mutex);
        return shared->order;
    }
    int atOnce() const
    {
        const std::lock_guard lock(shared->mutex);
        return shared->atOnce;
    }
    int mostAtOnce() const
    {
        const std::lock_guard lock(shared->mutex);
        return shared->mostAtOnce;
    }
};

PreloadRequest item(const QString &path, int playSize = 0)
{
    PreloadRequest request;
    request.path = path;
    request.kind = path.endsWith(QLatin1String(".jpg")) ? MediaKind::JpegItem : MediaKind::PictureItem;
    request.playSize = playSize;
    return request;
}

// Takes the item and waits for its result.
std::optional<PreloadResult> taken(Preloader &preloader, const PreloadRequest &request)
{
    std::optional<PreloadResult> result;
    preloader.take(request, [&result](PreloadResult r) { result = std::move(r); });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        return std::nullopt;
    return result;
}

std::optional<PreloadResult> taken(Preloader &preloader, const char *path)
{
    return taken(preloader, item(QString::fromLatin1(path)));
}

QList<PreloadRequest> items(const QStringList &paths)
{
    QList<PreloadRequest> requests;
    for (const QString &path : paths)
        requests << item(path);
    return requests;
}

} // namespace

class PreloaderTest : public QObject {
    Q_OBJECT

    QTemporaryDir media_;

    QString media(const QString &name) const { return QDir(media_.path()).filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(media_.isValid());
        QImage picture(Side, Side, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (const char *name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"})
            QVERIFY(picture.save(media(name), "BMP"));
        QVERIFY(testsupport::writeFile(media("photo.jpg"), encodeJpeg(picture, 80, JpegColour::Colour)));
    }

    void aReadAheadPastTheBudgetIsDroppedAndTheShownItemStillShows()
    {
        auto budget = std::make_shared<PixelBudget>(PictureBytes * 5 / 2);
        // The read-ahead's own bound is far off.
        Preloader preloader(PictureDecodeBudgetMs, {}, budget, {0, 100 * PictureBytes});
        // Shown at its own size, the picture is its own shown copy.
        auto shown = taken(preloader, item(media("a.bmp")));
        QVERIFY(shown && shown->ok);
        QCOMPARE(budget->held(), PictureBytes);
        preloader.start({item(media("b.bmp"))});
        QTRY_VERIFY(!preloader.busy());
        QCOMPARE(budget->held(), 2 * PictureBytes);
        // A third would pass the budget: it is not read ahead...
        preloader.start({item(media("b.bmp")), item(media("c.bmp"))});
        QTRY_VERIFY(!preloader.busy());
        QCOMPARE(budget->held(), 2 * PictureBytes);
        // ...but shown when stepped to, the first still on the screen.
        auto next = taken(preloader, item(media("c.bmp")));
        QVERIFY(next && next->ok);
        QCOMPARE(next->shownPicture.size(), QSize(Side, Side));
        QCOMPARE(budget->held(), 3 * PictureBytes);
        // The bytes go back with the last copy of the pixels, wherever it is.
        const QImage kept = next->shownPicture;
        shown.reset();
        next.reset();
        preloader.cancel();
        QTRY_COMPARE(budget->held(), PictureBytes);
        QCOMPARE(kept.pixel(0, 0), QColor(Qt::darkCyan).rgb());
    }

    void anItemCountsItsPixelsAndOnePastTheBudgetAloneIsUnreadable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("playSize");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("readAheadFirst");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<qint64>("held");
        const qint64 p = PictureBytes;
        // Doubled: 40000 bytes of its own and 160000 of the copy shown.
        QTest::newRow("picture at the budget") << "a.bmp" << 0 << p << false << true << p;
        QTest::newRow("picture one byte past it") << "a.bmp" << 0 << p - 1 << false << false << qint64(0);
        QTest::newRow("read ahead, then shown") << "a.bmp" << 0 << p - 1 << true << false << qint64(0);
        QTest::newRow("doubled picture at the budget") << "a.bmp" << 1 << 5 * p << true << true << 5 * p;
        QTest::newRow("its stretched copy counts") << "a.bmp" << 1 << 4 * p << false << false << qint64(0);
        QTest::newRow("JPEG at the budget") << "photo.jpg" << 0 << p << false << true << p;
        QTest::newRow("JPEG past it") << "photo.jpg" << 0 << p - 1 << false << false << qint64(0);
    }
    void anItemCountsItsPixelsAndOnePastTheBudgetAloneIsUnreadable()
    {
        QFETCH(QString, file);
        QFETCH(int, playSize);
        QFETCH(qint64, budget);
        QFETCH(bool, readAheadFirst);
        QFETCH(bool, shows);
        QFETCH(qint64, held);
        auto pixelBudget = std::make_shared<PixelBudget>(budget);
        Preloader preloader(PictureDecodeBudgetMs, {}, pixelBudget);
        const PreloadRequest request = item(media(file), playSize);
        if (readAheadFirst) {
            preloader.start({request});
            QTRY_VERIFY(!preloader.busy());
        }
        auto result = taken(preloader, request);
        QVERIFY(result);
        QCOMPARE(result->ok, shows);
        QCOMPARE(pixelBudget->held(), held);
        result.reset();
        QCOMPARE(pixelBudget->held(), qint64(0));
    }

    void theReadAheadGoesInListOrderAsFarAsItsBytesAllow()
    {
        CountingDecoder decoder;
        auto budget = std::make_shared<PixelBudget>(100 * PictureBytes);
        // One decode at a time, so the order shows; room for two and a half
        // results.
        Preloader preloader(PictureDecodeBudgetMs, decoder.decoder(), budget, {1, PictureBytes * 5 / 2});
        QList<PreloadRequest> requests;
        for (const char *name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"})
            requests << item(media(name));
        preloader.start(requests);
        // The third passes the bound: the fourth waits.
        QTRY_VERIFY(!preloader.busy());
        QCOMPARE(decoder.order(), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(budget->held(), 3 * PictureBytes);
        // Taking one makes room for the next.
        auto a = taken(preloader, requests[0]);
        QVERIFY(a && a->ok);
        QTRY_VERIFY(!preloader.busy());
        QCOMPARE(decoder.order(), (QStringList{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
        // An item still waiting is decoded when it is taken, ahead of the
        // rest.
        auto f = taken(preloader, requests[5]);
        QVERIFY(f && f->ok);
        QTRY_VERIFY(!preloader.busy());
        QCOMPARE(decoder.order(), (QStringList{"a.bmp", "b.bmp", "c.bmp", "d.bmp", "f.bmp"}));
        // Cancelled: what was read ahead goes, what was taken stays.
        preloader.cancel();
        QTRY_COMPARE(budget->held(), 2 * PictureBytes);
        a.reset();
        f.reset();
        QCOMPARE(budget->held(), qint64(0));
    }

    void aReadAheadRefusedGoesOnOnceAnItemIsTaken()
    {
        CountingDecoder decoder;
        auto budget = std::make_shared<PixelBudget>(2 * PictureBytes);
        // The pictures on the screen hold the whole budget.
        QVERIFY(budget->tryTake(2 * PictureBytes));
        Preloader preloader(PictureDecodeBudgetMs, decoder.decoder(), budget, {1, 100 * PictureBytes});
        const QList<PreloadRequest> requests = items({media("a.bmp"), media("b.bmp")});
        preloader.start(requests);
        QTRY_VERIFY(!preloader.busy());
        QCOMPARE(decoder.order(), QStringList{"a.bmp"});
        // They go; the refused item is stepped to and holds nothing read
        // ahead, yet the rest is still read ahead.
        budget->giveBack(2 * PictureBytes);
        auto a = taken(preloader, requests[0]);
        QVERIFY(a && a->ok);
        QTRY_VERIFY(!preloader.busy());
        QVERIFY(decoder.order().contains(QLatin1String("b.bmp")));
        QCOMPARE(budget->held(), 2 * PictureBytes);
    }

    void theReadAheadRunsOnEveryWorkerOfTheMachine()
    {
        CountingDecoder decoder;
        decoder.shared->held = true;
        Preloader preloader(PictureDecodeBudgetMs, decoder.decoder());
        const int workers = std::max(2, QThread::idealThreadCount());
        QStringList paths;
        for (int i = 0; i < workers + 2; ++i)
            paths << QStringLiteral("item%1").arg(i);
        preloader.start(items(paths));
        QTRY_COMPARE(decoder.atOnce(), workers);
        // No more than that, however long they take.
        QTest::qWait(50);
        QCOMPARE(decoder.mostAtOnce(), workers);
        decoder.shared->held = false;
        QTRY_VERIFY(!preloader.busy());
        QCOMPARE(decoder.order().size(), paths.size());
        QCOMPARE(decoder.mostAtOnce(), workers);
    }

    void aDecodePastItsBudgetIsUnreadableAndTheNextStillDecodes()
    {
        HeldDecoder held;
        {
            Preloader preloader(200, held.decoder());
            // Two decodes that never end hold both workers: each is given
            // up, and the item after them still decodes.
            for (const char *path : {"slow1", "slow2"}) {
                const auto result = taken(preloader, path);
                QVERIFY2(result, path);
                QVERIFY(!result->ok);
                QCOMPARE(result->request.path, QString::fromLatin1(path));
            }
            const auto fast = taken(preloader, "fast");
            QVERIFY(fast);
            QVERIFY(fast->ok);
            // A read-ahead given up is not decoded again when its item is
            // stepped to.
            preloader.start({item("slow3")});
            QTRY_COMPARE(held.slowCalls->load(), 3);
            QTRY_VERIFY(!preloader.busy());
            const auto ahead = taken(preloader, "slow3");
            QVERIFY(ahead);
            QVERIFY(!ahead->ok);
            QCOMPARE(held.slowCalls->load(), 3);
            QVERIFY(decodesRunning());
        }
        held.released->store(true);
        QTRY_VERIFY(!decodesRunning());
    }

    void goingAwayWaitsForNoWorker()
    {
        HeldDecoder held;
        bool reported = false;
        {
            auto preloader = std::make_unique<Preloader>(PictureDecodeBudgetMs, held.decoder());
            preloader->take(item("slow"), [&reported](PreloadResult) { reported = true; });
            QTRY_COMPARE(held.slowCalls->load(), 1);
            preloader.reset();
            // Gone while its worker is still at work.
            QVERIFY(decodesRunning());
        }
        held.released->store(true);
        QTRY_VERIFY(!decodesRunning());
        // The worker has posted nothing, or what it posted went with the
        // preloader.
        QCoreApplication::processEvents();
        QVERIFY(!reported);
    }
};

QTEST_MAIN(PreloaderTest)
#include "preloader_qtest.moc"
