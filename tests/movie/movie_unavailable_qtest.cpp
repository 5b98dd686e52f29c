// SPDX-License-Identifier: GPL-3.0-or-later
// The movie player component when libmpv cannot be loaded: it reports
// PlayerUnavailable, in its own display, and the rest of it still works.

#include "movie/MoviePlayer.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvid;

class MovieUnavailableTest : public QObject {
    Q_OBJECT

private slots:
    void reportsThePlayerUnavailable();
};

void MovieUnavailableTest::reportsThePlayerUnavailable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("movie.mpg"));
    {
        QFile movie(file);
        QVERIFY(movie.open(QIODevice::WriteOnly) && movie.write("not looked at") > 0);
    }
    // Asked ahead, the load fails on its worker; a player made meanwhile
    // waits for that verdict.
    MpvCore::preloadLibrary();
    QWidget window;
    auto *player = new MoviePlayer(&window);
    QCOMPARE(MpvCore::libraryState(), MpvLibraryState::Unavailable);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<int> codes;
    connect(player, &MoviePlayer::PlaybackError, this,
            [&](MoviePlayer::ErrorCode code) { codes.append(code); });
    QSignalSpy opened(player, &MoviePlayer::OpenCompleted);
    for (int round = 0; round < 2; ++round) {
        player->setSourcePath(file);
        QCOMPARE(codes.size(), round); // never inside the setter
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), round + 1, 5000);
        QCOMPARE(codes.last(), int(MoviePlayer::PlayerUnavailable));
        QVERIFY(!player->isOpen());
        QVERIFY(player->noticeText().endsWith(file));
        QVERIFY(player->findChild<QLabel *>(QStringLiteral("MovieNotice"))->isVisible());
    }
    player->StartPlayback();
    QCOMPARE(player->playState(), MovieStopped);
    QVERIFY(player->setWindowSizeMode(MovieDoubleSize));
    QCOMPARE(opened.count(), 0);
}

int main(int argc, char **argv)
{
    // A library file that is nowhere, read when libmpv is first loaded.
    qputenv("QUORVID_MPV_LIBRARY", "libquorvid-absent-player.so.9");
    QApplication app(argc, argv);
    MovieUnavailableTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "movie_unavailable_qtest.moc"
