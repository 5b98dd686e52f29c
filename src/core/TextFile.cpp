#include "core/TextFile.h"

#include "core/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace quorvid {

namespace {

QString decodeCp932(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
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
    iconv_close(cd);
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

TextReadResult readTextLines(const QString &path, int maxLines, qint64 maxLineBytes)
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
    result.status = TextReadResult::Ok;
    while (result.lines.size() < maxLines) {
        QByteArray line = file.readLine(maxLineBytes + 3);
        if (line.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                result.status = TextReadResult::Unreadable;
            result.atEnd = true;
            return result;
        }
        const bool ended = line.endsWith('\n');
        if (ended)
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > maxLineBytes || (!ended && !file.atEnd())) {
            result.status = TextReadResult::LineTooLong;
            return result;
        }
        result.lines.append(decodeLocalText(line));
    }
    result.atEnd = file.atEnd();
    return result;
}

QByteArray encodeTextLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool writeTextLines(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encodeTextLines(lines);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace quorvid
