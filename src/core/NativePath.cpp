// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NativePath.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <array>
#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvid {

namespace {

constexpr char16_t ByteBase = 0xDC00;

bool isByteMark(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The length of the valid UTF-8 sequence at `at`, or 0: no overlong form,
// no surrogate, nothing past U+10FFFF.
int utf8SequenceAt(const uchar *bytes, qsizetype size, qsizetype at, char32_t *code)
{
    const uchar lead = bytes[at];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (size - at < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const uchar next = bytes[at + i];
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return length;
}

// CP932 as the toolkit's converter reads it, one character at a time: the
// single bytes 0x00-0x7F and 0xA1-0xDF, and the pairs of a lead byte
// (0x81-0x9F, 0xE0-0xFC) and a trail byte (0x40-0x7E, 0x80-0xFC) that
// name a character. Read once, into a table.
class Cp932 {
public:
    static const Cp932 &table()
    {
        static const Cp932 *const kept = new Cp932; // never destroyed: names are shown at exit
        return *kept;
    }

    static bool isLead(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
    static bool isTrail(uchar b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

    // The character of the pair, or 0 when the pair names none.
    char16_t pair(uchar lead, uchar trail) const { return pairs_[index(lead, trail)]; }
    // The character of a single byte, or 0 when it is none.
    char16_t single(uchar byte) const { return singles_[byte]; }

private:
    static constexpr int Leads = 0xFC - 0x81 + 1;
    static constexpr int Trails = 0xFC - 0x40 + 1;
    static int index(uchar lead, uchar trail) { return (lead - 0x81) * Trails + (trail - 0x40); }

    Cp932()
    {
        pairs_.fill(0);
        singles_.fill(0);
        for (int b = 0; b < 0x80; ++b)
            singles_[b] = char16_t(b);
        const auto decodeOne = [](const char *bytes, int size) -> char16_t {
            QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
            if (!decoder.isValid())
                return 0;
            const QString text = decoder.decode(QByteArrayView(bytes, size));
            if (decoder.hasError() || text.size() != 1 || text.at(0) == QChar::ReplacementCharacter)
                return 0;
            return text.at(0).unicode();
        };
        for (int b = 0xA1; b <= 0xDF; ++b) {
            const char byte = char(b);
            singles_[b] = decodeOne(&byte, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLead(uchar(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!isTrail(uchar(trail)))
                    continue;
                const char bytes[2] = {char(lead), char(trail)};
                pairs_[index(uchar(lead), uchar(trail))] = decodeOne(bytes, 2);
            }
        }
    }

    std::array<char16_t, Leads * Trails> pairs_;
    std::array<char16_t, 256> singles_;
};

// One name read as CP932: U+FFFD for a byte that starts no character, or
// the byte's own mark when `keepBytes`.
QString cp932Name(const QByteArray &bytes, bool keepBytes)
{
    const Cp932 &cp932 = Cp932::table();
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString text;
    text.reserve(size);
    for (qsizetype at = 0; at < size;) {
        const uchar b = data[at];
        if (Cp932::isLead(b) && at + 1 < size && Cp932::isTrail(data[at + 1])) {
            if (const char16_t c = cp932.pair(b, data[at + 1])) {
                text.append(QChar(c));
                at += 2;
                continue;
            }
        }
        if (const char16_t c = cp932.single(b); c || b == 0)
            text.append(QChar(c));
        else
            text.append(keepBytes ? QChar(char16_t(ByteBase + b)) : QChar(QChar::ReplacementCharacter));
        ++at;
    }
    return text;
}

// Each '/'-separated name of the path that holds foreign bytes, read as
// CP932; the other names as they are.
QString readNamesAsCp932(const QString &path, bool keepBytes)
{
    if (!pathHasForeignBytes(path))
        return path;
    QString text;
    text.reserve(path.size());
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        const QString name = path.mid(start, end - start);
        text += pathHasForeignBytes(name) ? cp932Name(nativeFromPath(name), keepBytes) : name;
        if (end < path.size())
            text += QLatin1Char('/');
        start = end + 1;
    }
    return text;
}

} // namespace

QString pathFromNative(QByteArrayView bytes, bool *foreign)
{
    // Valid UTF-8 as the toolkit decodes it, but for a leading byte order
    // mark, which in a name is part of the name.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (foreign)
        *foreign = utf8.hasError();
    if (!utf8.hasError())
        return text;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString path;
    path.reserve(size);
    for (qsizetype at = 0; at < size;) {
        char32_t code = 0;
        const int length = utf8SequenceAt(data, size, at, &code);
        if (length == 0) {
            path.append(QChar(char16_t(ByteBase + data[at])));
            ++at;
            continue;
        }
        // Appended as code units: a converter would take a lone U+FEFF for
        // a byte order mark and drop it.
        if (QChar::requiresSurrogates(code)) {
            path.append(QChar(QChar::highSurrogate(code)));
            path.append(QChar(QChar::lowSurrogate(code)));
        } else {
            path.append(QChar(char16_t(code)));
        }
        at += length;
    }
    return path;
}

bool pathHasForeignBytes(const QString &path)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(path.utf16());
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isByteMark(units[i]) && (i == 0 || !isHighSurrogate(units[i - 1])))
            return true;
    }
    return false;
}

QByteArray nativeFromPath(const QString &path)
{
    if (!pathHasForeignBytes(path))
        return path.toUtf8();
    const char16_t *units = reinterpret_cast<const char16_t *>(path.utf16());
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    qsizetype run = 0; // the start of the text not yet encoded
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isByteMark(units[i]) && (i == 0 || !isHighSurrogate(units[i - 1]))) {
            bytes += QStringView(path).mid(run, i - run).toUtf8();
            bytes += char(units[i] - ByteBase);
            run = i + 1;
        }
    }
    bytes += QStringView(path).mid(run).toUtf8();
    return bytes;
}

QString shownPath(const QString &path)
{
    return readNamesAsCp932(path, false);
}

QString cp932ReadingOf(const QString &path)
{
    return readNamesAsCp932(path, true);
}

PathKind pathKind(const QString &path)
{
    if (path.isEmpty())
        return PathKind::Missing;
    struct stat info {};
    if (::stat(nativeFromPath(path).constData(), &info) != 0)
        return PathKind::Missing;
    if (S_ISREG(info.st_mode))
        return PathKind::File;
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

QString openablePath(const QString &entry)
{
    if (!pathHasForeignBytes(entry) || pathKind(entry) != PathKind::Missing)
        return entry;
    const QString reading = cp932ReadingOf(entry);
    return pathKind(reading) != PathKind::Missing ? reading : entry;
}

namespace {

// The one entry of `folder` shown as `name`, or an empty string.
QString entryShownAs(const QString &folder, const QString &name)
{
    DIR *dir = ::opendir(nativeFromPath(folder.isEmpty() ? QStringLiteral("/") : folder).constData());
    if (!dir)
        return {};
    QString found;
    int matches = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView bytes(entry->d_name);
        bool foreign = false;
        const QString held = pathFromNative(bytes, &foreign);
        // The toolkit's own decoding, lossy on purpose: it is the name its
        // dialog showed.
        if (foreign && (shownPath(held) == name || QFile::decodeName(entry->d_name) == name)) {
            found = held;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 ? found : QString();
}

} // namespace

QString heldPathOfShownPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || pathKind(path) != PathKind::Missing)
        return path;
    const QStringList names = path.split(QLatin1Char('/'));
    QString held; // the names before the one looked at, as held
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString &name = names.at(i);
        QString next = held + QLatin1Char('/') + name;
        if (!name.isEmpty() && pathKind(next) == PathKind::Missing) {
            const QString entry = entryShownAs(held, name);
            if (!entry.isEmpty())
                next = held + QLatin1Char('/') + entry;
        }
        held = next;
    }
    return held;
}

QString absolutePathOf(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    return QDir::cleanPath(currentFolder() + QLatin1Char('/') + path);
}

QString currentFolder()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return {};
    return pathFromNative(QByteArray(buffer));
}

} // namespace quorvid
