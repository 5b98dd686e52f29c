// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of any kind as one of the program's text files, read line by line
// with limits taken from the first byte; and each line's decoding (UTF-8,
// else CP932). The lines read must be the file's lines as TextFile.h
// describes them, cut at the limits, and decoding must keep every NUL, CR
// and LF and make no more characters than bytes.

#include "FuzzFiles.h"
#include "core/TextFile.h"

#include <QStringDecoder>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quorvid;

namespace {

void checkDecoding(const QByteArray &bytes)
{
    const QString text = decodeLocalText(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // Valid UTF-8 comes back byte for byte (byte order marks at the
        // start are not part of the text).
        const QByteArray bom("\xEF\xBB\xBF");
        qsizetype start = 0;
        while (bytes.mid(start, 3) == bom)
            start += 3;
        FUZZ_CHECK(text.toUtf8() == bytes.mid(start));
        return;
    }
    // CP932: one or two bytes a character, a replacement character for each
    // byte it cannot read, all in the Basic Multilingual Plane; a control
    // byte is never part of a two-byte character.
    FUZZ_CHECK(text.size() <= bytes.size());
    for (const char c : {'\0', '\r', '\n'})
        FUZZ_CHECK(text.count(QChar(c)) == bytes.count(c));
    for (const QChar ch : text)
        FUZZ_CHECK(!ch.isSurrogate());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static constexpr std::array<qint64, 16> lineLimits{0,  1,   2,   3,    4,     5,     7,      8,
                                                        15, 16, 255, 256, 1024, 4096, 32768, 65536};
    const uint8_t choice = size > 0 ? data[0] : 0;
    const int maxLines = choice & 0x0f;
    const qint64 maxLineBytes = lineLimits[choice >> 4];
    const QByteArray bytes = size > 0 ? fuzz::inputBytes(data + 1, size - 1) : QByteArray();

    fuzz::MemoryFile file(bytes);
    const TextReadResult read = readTextLines(file.device(),
                                              maxLines, maxLineBytes);

    const QList<QByteArray> lines = fuzz::fileLines(bytes);
    QStringList expected;
    bool tooLong = false;
    for (qsizetype i = 0; i < lines.size() && i < maxLines && !tooLong; ++i) {
        if (lines[i].size() > maxLineBytes)
            tooLong = true;
        else
            expected.append(decodeLocalText(lines[i]));
    }
    FUZZ_CHECK(read.status == (tooLong ? TextReadResult::LineTooLong : TextReadResult::Ok));
    FUZZ_CHECK(read.lines == expected);
    if (!tooLong)
        FUZZ_CHECK(read.atEnd == (lines.size() <= maxLines));

    checkDecoding(bytes);
    for (const QByteArray &line : lines)
        checkDecoding(line);
    return 0;
}
