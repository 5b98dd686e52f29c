// SPDX-License-Identifier: GPL-3.0-or-later
// The one atomic writer under every file the program writes.

#include "core/NativePath.h"
#include "core/SafeWrite.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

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

constexpr uid_t Nobody = 65534;

// Gives `folder` to root (0755) and `file` to nobody: nobody may write the
// file but make nothing beside it.
void giveOnlyTheFileToNobody(const QString &folder, const QString &file)
{
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
}

// Becomes nobody with no supplementary groups (in a child process).
bool becomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

// A child process running `work` (as nobody when asked), which ends with
// work's status and may tell the parent what it likes on `told`, the pipe
// whose other end `heard` is.
struct Child {
    pid_t pid = -1;
    int heard = -1;
};
Child startChild(bool asNobody, const std::function<int(int told)> &work)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        ::_exit(asNobody && !becomeNobody() ? 2 : work(ends[1]));
    }
    ::close(ends[1]);
    return {pid, ends[0]};
}

// Reads what the child writes on `fd` until it closes its end.
QByteArray readToEnd(int fd)
{
    QByteArray bytes;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

// In a folder the user may not write to, nothing is written: not a new
// file, and not the user's own file either (it could only be written in
// place, and a write cut short there would leave a partial file), with the
// system's words. Root may write anywhere, so a child process does this as
// nobody.
TEST(SafeWriteTest, NothingIsWrittenInAFolderTheUserMayNotWrite)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user; as a plain user, chmod the folder instead";
    QTemporaryDir dir;
    const QString mine = dir.filePath("mine.mxd");
    ASSERT_TRUE(writeFile(mine, "old list\r\n"));
    giveOnlyTheFileToNobody(dir.path(), mine);

    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"the user's own file", mine},
        {"a new file", dir.filePath("new.mxd")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Child child = startChild(true, [&c](int told) {
            QString error;
            const bool ok = writeFileSafely(c.path, QByteArray("new\r\n"), &error);
            const QByteArray text = error.toLocal8Bit();
            if (::write(told, text.constData(), size_t(text.size())) < 0)
                return 3;
            return ok ? 0 : 1;
        });
        ASSERT_GT(child.pid, 0);
        const QByteArray error = readToEnd(child.heard);
        ::close(child.heard);
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << error.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(error), QString::fromLocal8Bit(std::strerror(EACCES)));
    }
    EXPECT_EQ(readFile(mine), QByteArray("old list\r\n"));
    EXPECT_EQ(entries(dir.path()), QStringList{"mine.mxd"});
}

// A process killed in the middle of a write leaves the target as it was:
// the child writes 2 MiB of the new content and waits there to be killed.
// In the user's own folder, and (as root) as nobody in a folder where only
// the file is nobody's.
class KilledWrite : public ::testing::TestWithParam<bool> {};

TEST_P(KilledWrite, LeavesTheOldFile)
{
    const bool asNobody = GetParam();
    if (asNobody && geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const QByteArray old("/m/old.mpg\r\n/m/older.mpg\r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("list.mxd");
    ASSERT_TRUE(writeFile(path, old));
    if (asNobody)
        giveOnlyTheFileToNobody(dir.path(), path);

    const Child child = startChild(asNobody, [&path](int told) {
        auto halfThenWait = [told](QIODevice &device, QString *) {
            const QByteArray chunk(64 * 1024, 'n');
            for (int i = 0; i < 32; ++i) {
                if (device.write(chunk) != chunk.size())
                    return false;
            }
            if (::write(told, "w", 1) != 1)
                return false;
            for (;;)
                ::pause();
        };
        return writeFileSafely(path, halfThenWait) ? 0 : 1;
    });
    ASSERT_GT(child.pid, 0);
    // "w" once 2 MiB went out; nothing when the write ended before its
    // content (refused at its open).
    char said = 0;
    const bool halfway = ::read(child.heard, &said, 1) == 1 && said == 'w';
    if (halfway) {
        ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
    }
    ::close(child.heard);
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
    if (!asNobody) {
        // Where the write may go ahead it was killed halfway.
        EXPECT_TRUE(halfway);
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    const QByteArray now = readFile(path);
    EXPECT_TRUE(now == old) << "the target holds " << now.size() << " bytes: " << now.left(24).toStdString();
}

INSTANTIATE_TEST_SUITE_P(SafeWriteTest, KilledWrite, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "AsNobodyInAFolderOnlyTheFileIsTheirs" : "InTheUsersOwnFolder";
                         });


// The folder's entries as the system names them.
std::vector<std::string> nativeEntries(const QByteArray &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

TEST(SafeWriteTest, WritesUnderTheNamesOwnBytesWithTheRightsANewFileGets)
{
    QTemporaryDir dir;
    const testsupport::TreeRemoval clear(dir.path());
    const QByteArray root = QFile::encodeName(dir.path());
    // A folder and a file named in CP932 ("動画/テスト.mxd"), and one with
    // a byte that is no character at all.
    const QByteArray folder = root + "/\x93\xae\x89\xe6";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const mode_t mask = ::umask(022);
    for (const QByteArray &name : {QByteArray("\x83\x65\x83\x58\x83\x67.mxd"), QByteArray("bad\xff.mxd")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray target = folder + '/' + name;
        ASSERT_TRUE(writeFileSafely(pathFromNative(target), QByteArray("one\r\n")));
        struct stat info {};
        ASSERT_EQ(::stat(target.constData(), &info), 0) << "written under another name";
        EXPECT_EQ(info.st_mode & 0777, 0644u);
        EXPECT_EQ(info.st_size, 5);
        // Written again: replaced, its rights kept.
        ASSERT_EQ(::chmod(target.constData(), 0600), 0);
        ASSERT_TRUE(writeFileSafely(pathFromNative(target), QByteArray("two\r\n")));
        ASSERT_EQ(::stat(target.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    ::umask(mask);
    EXPECT_EQ(nativeEntries(folder).size(), 2u) << "no temporary file left";
}

TEST(SafeWriteTest, ALinkStaysALinkAndItsFileIsReplaced)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(writeFile(file, "old"));
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(writeFileSafely(link, QByteArray("new")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(entries(dir.path()).size(), 2);
}

} // namespace
