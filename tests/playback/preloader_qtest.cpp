// The preloader's time budget and its end: a decode that runs too long makes
// its item unreadable without holding up the next, and a preloader that
// goes never waits for its workers.

#include "playback/Preloader.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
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
        return [released = released, slowCalls = slowCalls](const PreloadRequest &request) {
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

PreloadRequest item(const char *path)
{
    PreloadRequest request;
    request.path = QString::fromLatin1(path);
    return request;
}

// Takes `path` and waits for its result.
std::optional<PreloadResult> taken(Preloader &preloader, const char *path)
{
    std::optional<PreloadResult> result;
    preloader.take(item(path), [&result](PreloadResult r) { result = std::move(r); });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        return std::nullopt;
    return result;
}

} // namespace

class PreloaderTest : public QObject {
    Q_OBJECT

private slots:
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
