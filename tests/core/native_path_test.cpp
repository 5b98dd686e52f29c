// SPDX-License-Identifier: GPL-3.0-or-later
// File names as bytes: held, given back, shown.

#include "support/TestFiles.h"
#include "core/NativePath.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace quorvid;

namespace {

// Runs file names through the held form of a path and checks what comes out. Bytes go into
// pathFromNative, and from the string it gives come the same bytes again (nativeFromPath), a text
// for the eye (shownPath) and the answer whether some bytes were not UTF-8 (pathHasForeignBytes).
// The cases are rows of a table, so a new name needs only a new row. The last test goes the
// opposite way, from shown text to the held path, and needs a real folder tree, because the answer
// depends on which entries exist.
QByteArray bytesOf(const char *text)
{
    // The length is found by the closing zero, so a name with a zero byte inside would be cut
    // there.
    return QByteArray(text);
}

} // namespace

TEST(NativePathTest, NamesAreHeldGivenBackAndShown)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QString shown;
        bool foreign;
    } cases[] = {
        {"ASCII", bytesOf("/d/a.jpg"), QStringLiteral("/d/a.jpg"), false},
        {"UTF-8", bytesOf("/d/\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.jpg"), QStringLiteral("/d/テスト.jpg"), false},
        {"CP932", bytesOf("/d/\x83\x65\x83\x58\x83\x67.jpg"), QStringLiteral("/d/テスト.jpg"), true},
        {"CP932 folder and file", bytesOf("/\x93\xae\x89\xe6/\x93\xae\x89\xe6.mpg"), QStringLiteral("/動画/動画.mpg"),
         true},
        {"half-width katakana", bytesOf("\xb6\xc0\xb6\xc5.bmp"), QStringLiteral("ｶﾀｶﾅ.bmp"), true},
        {"a byte that starts nothing", bytesOf("bad\xff.bmp"), QStringLiteral("bad\uFFFD.bmp"), true},
        {"a lead byte at the end", bytesOf("x\x83"), QStringLiteral("x\uFFFD"), true},
        {"a lead byte before no trail", bytesOf("\x83/a"), QStringLiteral("\uFFFD/a"), true},
        {"mixed: CP932 beside a stray byte", bytesOf("\x83\x65\x80z"), QStringLiteral("テ\uFFFDz"), true},
        {"a UTF-8 folder above a CP932 name", bytesOf("/\xe5\x8b\x95/\x83\x65"), QStringLiteral("/動/テ"), true},
        // Valid in both encodings: UTF-8 wins. (As CP932: "繝ｦ" ...)
        {"valid in both", bytesOf("\xe7\xb9\x9d"), QStringLiteral("繝"), false},
        // Not UTF-8, so read as CP932: a pair and a stray byte, two
        // half-width katakana.
        {"an encoded surrogate is no UTF-8", bytesOf("\xed\xa0\x80"), QStringLiteral("\u605D\uFFFD"), true},
        {"an overlong slash is no UTF-8", bytesOf("\xc0\xaf"), QStringLiteral("ﾀｯ"), true},
        {"a four-byte character", bytesOf("\xf0\x9f\x98\x80"), QString::fromUtf8("\xf0\x9f\x98\x80"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = pathFromNative(c.bytes);
        // The bytes must come back exactly, also where the name is shown with U+FFFD: they alone
        // name the file to the system.
        EXPECT_EQ(nativeFromPath(path), c.bytes);
        EXPECT_EQ(pathHasForeignBytes(path), c.foreign);
        EXPECT_EQ(shownPath(path), c.shown);
        // Shown text no longer carries the held bytes, so this is false even in the rows where the
        // path itself is foreign.
        EXPECT_FALSE(pathHasForeignBytes(shownPath(path)));
        if (!c.foreign) {
            // Held exactly as the toolkit holds a UTF-8 name.
            EXPECT_EQ(path, QFile::decodeName(c.bytes));
            // For a UTF-8 name the held string can thus go straight to QFile and names the same
            // file.
            EXPECT_EQ(nativeFromPath(path), QFile::encodeName(path));
        }
    }
}

TEST(NativePathTest, ALeadingByteOrderMarkIsPartOfTheName)
{
    // The toolkit's own decoding drops it, and so names another file.
    const QByteArray bytes("\xEF\xBB\xBFx.jpg");
    const QString path = pathFromNative(bytes);
    // The three bytes EF BB BF become the one character U+FEFF, ahead of the five of the name.
    EXPECT_EQ(path, QString(QChar(0xFEFF)) + QStringLiteral("x.jpg"));
    EXPECT_EQ(nativeFromPath(path), bytes);
    EXPECT_FALSE(pathHasForeignBytes(path));
}

TEST(NativePathTest, EveryHighByteAloneComesBackAsItself)
{
    // An int counter, because an 8-bit one would wrap from FF to 0 and never end the loop.
    for (int b = 0x80; b <= 0xFF; ++b) {
        // Alone, between ASCII letters, after a complete UTF-8 character and before a slash: in
        // none of these places can a single high byte be part of valid UTF-8, so each name must
        // count as foreign.
        for (const QByteArray &bytes : {QByteArray(1, char(b)), QByteArray("a") + char(b) + "z",
                                        QByteArray("\xe3\x83\x86") + char(b), QByteArray(1, char(b)) + "/x"}) {
            SCOPED_TRACE(bytes.toHex().toStdString());
            const QString path = pathFromNative(bytes);
            EXPECT_TRUE(pathHasForeignBytes(path));
            EXPECT_EQ(nativeFromPath(path), bytes);
            // One name has one held form: turning the bytes in again gives an equal string.
            EXPECT_EQ(pathFromNative(nativeFromPath(path)), path);
            // The byte is shown as a half-width katakana or as U+FFFD,
            // never as itself.
            const QString shown = shownPath(path);
            EXPECT_FALSE(pathHasForeignBytes(shown));
            // Taken from the byte by itself, as a neighbour could join it: in "a\x83z" the bytes
            // 83 7A are a CP932 pair.
            const QChar one = shownPath(pathFromNative(QByteArray(1, char(b)))).at(0);
            EXPECT_TRUE(one == QChar::ReplacementCharacter || (one.unicode() >= 0xFF61 && one.unicode() <= 0xFF9F))
                << std::hex << b << " shown as " << int(one.unicode());
        }
    }
}

// Where shownPath puts U+FFFD for a byte it cannot read, cp932ReadingOf keeps the byte as a code
// unit: FF becomes 0xDC00 + 0xFF = 0xDCFF. A name that is valid UTF-8 is left as it is.
TEST(NativePathTest, TheCp932ReadingKeepsWhatItCannotRead)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QString reading;
    } cases[] = {
        {"CP932", bytesOf("/d/\x83\x65\x83\x58\x83\x67.jpg"), QStringLiteral("/d/テスト.jpg")},
        {"UTF-8", bytesOf("/d/\xe3\x83\x86.jpg"), QStringLiteral("/d/テ.jpg")},
        {"a stray byte", bytesOf("/d/\x83\x65\xff.jpg"), QStringLiteral("/d/テ") + QChar(char16_t(0xDCFF)) + QStringLiteral(".jpg")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp932ReadingOf(pathFromNative(c.bytes)), c.reading);
    }
}

TEST(NativePathTest, APathTypedOrListedAsShownLeadsToItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after dir, so its destructor runs before the one of QTemporaryDir.
    const testsupport::TreeRemoval clear(dir.path());
    const QString root = dir.path();
    const QByteArray bytes = QFile::encodeName(root);
    // The folder "写真" and in it "テスト.mxd" in CP932, and two names the
    // toolkit shows alike.
    ASSERT_EQ(::mkdir((bytes + "/\x8e\xca\x90\x5e").constData(), 0755), 0);
    // FE and FF both come out as U+FFFD, which gives the ambiguous case below its two candidates.
    for (const QByteArray &name : {QByteArray("/\x8e\xca\x90\x5e/\x83\x65\x83\x58\x83\x67.mxd"),
                                   QByteArray("/a\xfe.mxd"), QByteArray("/a\xff.mxd")}) {
        // The system call takes the bytes as they are, with no encoding between. The files stay
        // empty, as only their names matter.
        const int fd = ::open((bytes + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Parts of the path that match one entry take that entry's bytes. What matches nothing, or two
    // entries, is encoded as UTF-8 as typed: "new.mxd" stays itself below the CP932 folder, and
    // U+FFFD becomes EF BF BD.
    const struct {
        const char *name;
        QString typed;
        QByteArray held;
    } cases[] = {
        {"a file in a CP932 folder, typed as shown", root + QStringLiteral("/写真/テスト.mxd"),
         bytes + "/\x8e\xca\x90\x5e/\x83\x65\x83\x58\x83\x67.mxd"},
        {"a new file there", root + QStringLiteral("/写真/new.mxd"), bytes + "/\x8e\xca\x90\x5e/new.mxd"},
        {"as the toolkit lists it",
         root + QLatin1Char('/') + QFile::decodeName("\x8e\xca\x90\x5e") + QLatin1Char('/')
             + QFile::decodeName("\x83\x65\x83\x58\x83\x67.mxd"),
         bytes + "/\x8e\xca\x90\x5e/\x83\x65\x83\x58\x83\x67.mxd"},
        // Two entries shown alike: neither is guessed.
        {"ambiguous", root + QStringLiteral("/a\uFFFD.mxd"), bytes + "/a\xef\xbf\xbd.mxd"},
        {"a missing folder", root + QStringLiteral("/gone/x.mxd"), bytes + "/gone/x.mxd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nativeFromPath(heldPathOfShownPath(c.typed)), c.held);
    }
}
