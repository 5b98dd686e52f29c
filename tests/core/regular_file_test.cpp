// SPDX-License-Identifier: GPL-3.0-or-later
// Outside files are opened only when they are regular files, at once and
// without blocking, and read whole only up to a limit.

#include "core/RegularFile.h"
#include "core/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvid;

namespace {

// Sets up a folder with a plain file and things that only look like files by their names, then
// tries to open and read them. Each test gets a new folder with a small text, a FIFO, links to a
// device and to the FIFO, a subfolder and a bound socket. openRegularFile, readRegularFile and
// readTextLines are all held to the same rule: only the plain file may be opened, and the rest is
// told apart by status.
class RegularFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once and the test body is not run, so no test works on a
        // half-built folder.
        ASSERT_TRUE(dir_.isValid());
        QFile file(path("small.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Two lines of 10 bytes each with their CR LF, 20 in all; the limit test counts on this
        // size.
        file.write("line one\r\nline two\r\n");
        file.close();
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.jpg")).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.jpg")));
        // A link is judged by what it leads to, here through a link to the FIFO.
        ASSERT_TRUE(QFile::link(path("pipe.jpg"), path("link-to-pipe.bmp")));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.bmp")));
        socketFd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed first, so the path copied in below is followed by a zero.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(path("socket.mpg"));
        // Strictly less, to leave room for the closing zero.
        ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        // Binding is what creates the socket's entry in the folder; nobody needs to listen on it.
        ASSERT_EQ(::bind(socketFd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    }
    void TearDown() override
    {
        // TearDown runs also after a SetUp that failed early, when the descriptor is still -1.
        if (socketFd_ >= 0)
            ::close(socketFd_);
    }
    QString path(const char *name) const { return QDir(dir_.path()).filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    int socketFd_ = -1;
};

TEST_F(RegularFile, OpensOnlyRegularFilesAndNeverBlocks)
{
    // A FIFO without a writer would block a plain open for good; a link to
    // a device would be read without end.
    const struct {
        const char *name;
        FileOpenStatus status;
    } cases[] = {
        {"small.txt", FileOpenStatus::Ok},
        {"missing.txt", FileOpenStatus::Missing},
        {"folder.bmp", FileOpenStatus::NotRegular},
        {"pipe.jpg", FileOpenStatus::NotRegular},
        {"link-to-pipe.bmp", FileOpenStatus::NotRegular},
        {"zero.jpg", FileOpenStatus::NotRegular},
        {"socket.mpg", FileOpenStatus::NotRegular},
    };
    for (const auto &c : cases) {
        QFile file;
        EXPECT_EQ(openRegularFile(path(c.name), file), c.status) << c.name;
        // The QFile is open exactly when the status is Ok, so a caller need not close it after a
        // refusal.
        EXPECT_EQ(file.isOpen(), c.status == FileOpenStatus::Ok) << c.name;
        // The limit lies far above the 20 bytes, so the status here comes from the kind of file
        // and not from its size.
        const FileBytes read = readRegularFile(path(c.name), 1024);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.ok(), c.status == FileOpenStatus::Ok) << c.name;
    }
}

TEST_F(RegularFile, ReadsWholeFilesUpToTheLimit)
{
    // The limit is inclusive: 20 bytes pass at 20.
    const FileBytes whole = readRegularFile(path("small.txt"), 20);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.data, QByteArray("line one\r\nline two\r\n"));
    EXPECT_EQ(whole.fileSize, 20);
    EXPECT_TRUE(whole.modified.isValid());

    // One byte over gives no data at all, not the first 19 bytes, so a cut text cannot be taken
    // for a whole one.
    const FileBytes over = readRegularFile(path("small.txt"), 19);
    EXPECT_FALSE(over.ok());
    EXPECT_TRUE(over.tooLarge);
    EXPECT_TRUE(over.data.isEmpty());
}

TEST_F(RegularFile, TextReaderTakesTheSameRule)
{
    EXPECT_EQ(readTextLines(path("small.txt"), 10, 256).status, TextReadResult::Ok);
    EXPECT_EQ(readTextLines(path("missing.txt"), 10, 256).status, TextReadResult::Missing);
    // The text reader has no status of its own for things that are not regular files; they are
    // Unreadable, and only an absent name is Missing.
    for (const char *name : {"pipe.jpg", "zero.jpg", "folder.bmp", "socket.mpg"})
        EXPECT_EQ(readTextLines(path(name), 10, 256).status, TextReadResult::Unreadable) << name;
}

} // namespace
