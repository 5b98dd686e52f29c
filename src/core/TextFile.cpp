// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextFile.h"

#include "core/NativePath.h"

#include "core/RegularFile.h"
#include "core/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace quorvid {

namespace {

// One converter per thread, opened on first use (opening one costs far
// more than a line's conversion) and closed when the thread ends.
class Cp932Converter {
public:
    Cp932Converter() : cd_(iconv_open("UTF-16LE", "CP932")) {}
    ~Cp932Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Cp932Converter(const Cp932Converter &) = delete;
    Cp932Converter &operator=(const Cp932Converter &) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

QString decodeCp932(const QByteArray &bytes)
{
    thread_local Cp932Converter converter;
    if (!converter.valid())
        return QString::fromLatin1(bytes);
    iconv_t cd = converter.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // a fresh start for each line
    QString out;
    QByteArray buffer(4096, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const auto produced = static_cast<qsizetype>(buffer.size() - static_cast<qsizetype>(outLeft));
        out += QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer.constData()), produced / 2);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: one replacement character per
            // bad byte, then go on after it.
            out += QChar(QChar::ReplacementCharacter);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

} // namespace

QString decodeLocalText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // The decoder drops one byte order mark; any further marks at the
        // start go too, so no line read starts with one (and saving what
        // was read gives it back).
        qsizetype marks = 0;
        while (marks < text.size() && text.at(marks) == QChar(0xFEFF))
            ++marks;
        return marks ? text.mid(marks) : text;
    }
    return decodeCp932(bytes);
}

QString decodePathLine(const QByteArray &bytes)
{
    bool foreign = false;
    const QString path = pathFromNative(bytes, &foreign);
    return foreign ? path : decodeLocalText(bytes);
}

TextReadResult readTextLines(const QString &path, int maxLines, qint64 maxLineBytes, LineText kind)
{
    TextReadResult result;
    QFile file;
    switch (openRegularFile(path, file)) {
    case FileOpenStatus::Ok:
        break;
    case FileOpenStatus::Missing:
        result.status = TextReadResult::Missing;
        return result;
    case FileOpenStatus::NotRegular:
    case FileOpenStatus::Unreadable:
        result.status = TextReadResult::Unreadable;
        return result;
    }
    return readTextLines(file, maxLines, maxLineBytes, kind);
}

TextReadResult readTextLines(QIODevice &device, int maxLines, qint64 maxLineBytes, LineText kind)
{
    TextReadResult result;
    result.status = TextReadResult::Ok;
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    // One buffer for every line: room for the longest line allowed, its CR
    // LF, one byte more to tell a longer line, and the terminating NUL.
    QByteArray buffer(maxLineBytes + 4, Qt::Uninitialized);
    while (result.lines.size() < maxLines) {
        const qint64 got = device.readLine(buffer.data(), buffer.size());
        QByteArray line = got > 0 ? QByteArray(buffer.constData(), got) : QByteArray();
        if (line.isEmpty()) {
            if (file && file->error() != QFileDevice::NoError)
                result.status = TextReadResult::Unreadable;
            result.atEnd = true;
            return result;
        }
        const bool ended = line.endsWith('\n');
        if (ended)
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > maxLineBytes || (!ended && !device.atEnd())) {
            result.status = TextReadResult::LineTooLong;
            return result;
        }
        result.lines.append(kind == LineText::Path ? decodePathLine(line) : decodeLocalText(line));
    }
    result.atEnd = device.atEnd();
    return result;
}

QByteArray encodeTextLines(const QStringList &lines, LineText kind)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += kind == LineText::Path ? nativeFromPath(line) : line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool writeTextLines(const QString &path, const QStringList &lines, LineText kind, QString *systemError)
{
    return writeFileSafely(path, encodeTextLines(lines, kind), systemError);
}

} // namespace quorvid
