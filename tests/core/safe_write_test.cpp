// The one atomic writer under every file the program writes.

#include "core/SafeWrite.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvid;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(SafeWriteTest, AFailingContentWriterKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("QUORVID.INI");
    ASSERT_TRUE(writeFile(path, "old\r\n"));
    QString error;
    auto halfThenFail = [](QIODevice &device, QString *why) {
        device.write("half of the new");
        *why = QStringLiteral("the encoder gave up");
        return false;
    };
    EXPECT_FALSE(writeFileSafely(path, halfThenFail, &error));
    EXPECT_EQ(error, QStringLiteral("the encoder gave up"));
    EXPECT_EQ(readFile(path), QByteArray("old\r\n"));
    EXPECT_EQ(entries(dir.path()), QStringList{"QUORVID.INI"});

    ASSERT_TRUE(writeFileSafely(path, QByteArray("new\r\n"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(path), QByteArray("new\r\n"));
    EXPECT_EQ(entries(dir.path()), QStringList{"QUORVID.INI"});
}

// In a folder the user may not write to, a file the user may write is
// still replaced (in place), and a new file is refused with the system's
// words. Root may write anywhere, so a child process does this as nobody.
TEST(SafeWriteTest, AWritableFileInAReadOnlyFolderCanBeOverwritten)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user; as a plain user, chmod the folder instead";
    QTemporaryDir dir;
    const uid_t nobody = 65534;
    const QString mine = dir.filePath("mine.mxd");
    ASSERT_TRUE(writeFile(mine, "old list\r\n"));
    const QByteArray minePath = QFile::encodeName(mine);
    ASSERT_EQ(::chown(minePath.constData(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    struct Case {
        const char *name;
        QString path;
        QByteArray bytes;
        bool ok;
        int error;
    } cases[] = {
        {"the user's own file, made shorter", mine, "new\r\n", true, 0},
        {"a new file", dir.filePath("new.mxd"), "x\r\n", false, EACCES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(2);
            QString error;
            const bool ok = writeFileSafely(c.path, c.bytes, &error);
            const QByteArray text = error.toLocal8Bit();
            if (::write(pipeEnds[1], text.constData(), size_t(text.size())) < 0)
                ::_exit(3);
            ::_exit(ok ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        QByteArray error;
        char buffer[256];
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            error.append(buffer, got);
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.ok ? 0 : 1) << error.toStdString();
        if (c.ok)
            EXPECT_EQ(readFile(c.path), c.bytes);
        else
            EXPECT_EQ(QString::fromLocal8Bit(error), QString::fromLocal8Bit(std::strerror(c.error)));
    }
    EXPECT_EQ(entries(dir.path()), QStringList{"mine.mxd"});
}

} // namespace
