// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include "core/NativePath.h"

#include "core/NumberText.h"
#include "core/TextFile.h"
#include "settings/SettingsLog.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvid {

namespace {

constexpr qint64 MaxNumberLineBytes = 256;
constexpr qint64 MaxPatternLineBytes = 64 * 1024;
constexpr double MaxZoom = 999;      // the settings dialog's largest entry
constexpr double MaxWindowTwips = 1e7;
constexpr int SettingsDigits = 15; // significant digits of a QUORVID.CSF number
constexpr int LayoutDigits = 7;    // of a QUORVID.INI window value

enum class Kind { Whole, Decimal, RasterOp };

struct Field {
    double (*get)(const Settings &);
    void (*set)(Settings &, double);
    Kind kind;
    double min;
    double max;
};

#define QV_FIELD(name, kind, lo, hi)                                                     \
    Field{[](const Settings &s) { return static_cast<double>(s.name); },                \
          [](Settings &s, double v) { s.name = static_cast<decltype(s.name)>(v); }, kind, \
          lo, hi}

// File order of QUORVID.CSF with each field's range.
const std::array<Field, 24> &fields()
{
    static const std::array<Field, 24> table{
        QV_FIELD(PlaySize, Kind::Whole, 0, 5),
        QV_FIELD(CaptureRasterOp, Kind::RasterOp, 0, 0),
        QV_FIELD(CutRange, Kind::Whole, 0, 1),
        QV_FIELD(AutoStart, Kind::Whole, 0, 1),
        QV_FIELD(CutZoom, Kind::Decimal, 1, MaxZoom),
        QV_FIELD(EditFlip, Kind::Whole, 0, 3),
        QV_FIELD(PrintRange, Kind::Whole, 0, 1),
        QV_FIELD(PrintZoom, Kind::Decimal, 1, MaxZoom),
        QV_FIELD(ListFontSize, Kind::Whole, 8, 20),
        QV_FIELD(ImageSeconds, Kind::Whole, 1, 60),
        QV_FIELD(CatalogDrawWait, Kind::Whole, 0, 10000),
        QV_FIELD(StopScreenSaver, Kind::Whole, 0, 1),
        QV_FIELD(ShowDisplayPanel, Kind::Whole, 0, 1),
        QV_FIELD(ShowControlPanel, Kind::Whole, 0, 1),
        QV_FIELD(ShowPositionControls, Kind::Whole, 0, 1),
        QV_FIELD(ShowSelectionControls, Kind::Whole, 0, 1),
        QV_FIELD(ShowTracker, Kind::Whole, 0, 1),
        QV_FIELD(PlayCount, Kind::Whole, 0, 1),
        QV_FIELD(CatalogGrabSecond, Kind::Whole, 0, 60),
        QV_FIELD(QuietErrors, Kind::Whole, 0, 1),
        QV_FIELD(FullScreenPlay, Kind::Whole, 0, 1),
        QV_FIELD(IncludeDat, Kind::Whole, 0, 1),
        QV_FIELD(ImageSaveFormat, Kind::Whole, 0, 2),
        QV_FIELD(JpegQuality, Kind::Whole, 0, 999),
    };
    return table;
}

#undef QV_FIELD

// `value` as a number line holds it: written with `significantDigits`
// digits and read back. A value read is kept so, so that saving what was
// read and reading it again gives the same value.
double asWritten(double value, int significantDigits)
{
    double held = value;
    parseFileNumber(fileNumberText(value, significantDigits), &held);
    return held;
}

// A number read for a field, brought into its range: whole fields are
// rounded half to even and clamped; a magnification below 1 is taken as
// 100, as the settings dialog does, and kept to the digits the file
// holds; an unknown raster operation is the display-colour one.
double normalised(const Field &field, double value)
{
    switch (field.kind) {
    case Kind::RasterOp:
        return value == RasterOpNotSrcCopy ? RasterOpNotSrcCopy : RasterOpSrcCopy;
    case Kind::Decimal:
        if (value < field.min)
            return 100;
        return asWritten(std::min(value, field.max), SettingsDigits);
    case Kind::Whole:
        break;
    }
    return std::clamp(std::nearbyint(value), field.min, field.max);
}

QString pathIn(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

QString wholeNumberLine(long long value)
{
    return Str(value) + QLatin1Char(' ');
}

// The own pattern as its line holds it: a CR or LF in it is a blank.
QString patternLine(QString pattern)
{
    return pattern.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A window value read, as the file holds it once written.
float windowTwips(double value)
{
    if (std::fabs(value) > MaxWindowTwips)
        value = std::copysign(MaxWindowTwips, value);
    return static_cast<float>(asWritten(static_cast<float>(value), LayoutDigits));
}

} // namespace

QStringList settingsFileLines(const Settings &settings)
{
    QStringList lines;
    for (const Field &field : fields())
        lines << fileNumberText(field.get(settings), SettingsDigits);
    return lines;
}

namespace {

// Writes one of the two files; a failure is logged with the system's reason.
bool writeLogged(const QString &path, const QStringList &lines)
{
    QString error;
    if (writeTextLines(path, lines, LineText::Text, &error))
        return true;
    qCWarning(settingsLog).noquote() << "cannot save" << shownPath(path) << "-" << error;
    return false;
}

// Why a read of a file of `lines` lines is not used, or "" when it is
// (a missing file gives "no such file").
QString unusableBecause(const TextReadResult &read, int lines)
{
    switch (read.status) {
    case TextReadResult::Missing:
        return QStringLiteral("no such file");
    case TextReadResult::Unreadable:
        return QStringLiteral("cannot be read");
    case TextReadResult::LineTooLong:
        return QStringLiteral("a line is too long");
    case TextReadResult::Ok:
        break;
    }
    if (read.lines.size() < lines)
        return QStringLiteral("too short: %1 of %2 lines").arg(read.lines.size()).arg(lines);
    return {};
}

QString notANumber(int line)
{
    return QStringLiteral("line %1 is not a number").arg(line);
}

// `fallback`, when given, receives why the defaults were taken instead.
Settings settingsFrom(const TextReadResult &read, QString *fallback = nullptr)
{
    const auto defaults = [fallback](const QString &why) {
        if (fallback)
            *fallback = why;
        return DefaultSettings;
    };
    const QString unusable = unusableBecause(read, static_cast<int>(fields().size()));
    if (!unusable.isEmpty())
        return defaults(unusable);
    Settings settings;
    for (size_t i = 0; i < fields().size(); ++i) {
        double value = 0;
        if (!parseFileNumber(read.lines[static_cast<int>(i)], &value))
            return defaults(notANumber(int(i) + 1));
        fields()[i].set(settings, normalised(fields()[i], value));
    }
    return settings;
}

} // namespace

Settings ReadSettingsFile(const QString &folder)
{
    const QString path = pathIn(folder, SettingsFileName);
    const TextReadResult read = readTextLines(path, static_cast<int>(fields().size()), MaxNumberLineBytes);
    QString fallback;
    const Settings settings = settingsFrom(read, &fallback);
    // No file yet is the first start, not a failure.
    if (!fallback.isEmpty() && read.status != TextReadResult::Missing)
        qCWarning(settingsLog).noquote() << "settings file" << shownPath(path) << "not used, defaults taken -"
                                         << fallback;
    return settings;
}

Settings readSettings(QIODevice &device)
{
    return settingsFrom(readTextLines(device, static_cast<int>(fields().size()), MaxNumberLineBytes));
}

bool WriteSettingsFile(const QString &folder, const Settings &settings)
{
    return writeLogged(pathIn(folder, SettingsFileName), settingsFileLines(settings));
}

QStringList layoutFileLines(const WindowLayout &layout)
{
    return {fileNumberText(layout.Left, LayoutDigits),  fileNumberText(layout.Top, LayoutDigits),
            fileNumberText(layout.Width, LayoutDigits), fileNumberText(layout.Height, LayoutDigits),
            wholeNumberLine(layout.FilterIndex),       wholeNumberLine(layout.WindowState),
            patternLine(layout.UserPattern)};
}

namespace {

// `failure`, when given, receives why a file that is there is not used.
LayoutReadResult layoutFrom(const TextReadResult &read, QString *failure = nullptr)
{
    LayoutReadResult result;
    if (read.status == TextReadResult::Missing) {
        result.outcome = LayoutReadResult::Missing;
        return result;
    }
    result.outcome = LayoutReadResult::ReadFailure;
    const auto failed = [&result, failure](const QString &why) {
        if (failure)
            *failure = why;
        return result;
    };
    const QString unusable = unusableBecause(read, 7);
    if (!unusable.isEmpty())
        return failed(unusable);
    double values[6];
    for (int i = 0; i < 6; ++i) {
        if (!parseFileNumber(read.lines[i], &values[i]))
            return failed(notANumber(i + 1));
    }
    // A pattern that, written again as UTF-8, would pass the line limit
    // (CP932 text grows so) is taken as a line too long.
    const QString pattern = patternLine(read.lines[6]);
    if (pattern.toUtf8().size() > MaxPatternLineBytes)
        return failed(QStringLiteral("a line is too long"));
    WindowLayout &layout = result.layout;
    layout.Left = windowTwips(values[0]);
    layout.Top = windowTwips(values[1]);
    layout.Width = windowTwips(values[2]);
    layout.Height = windowTwips(values[3]);
    const double filter = std::nearbyint(values[4]);
    layout.FilterIndex = static_cast<std::int16_t>(filter >= 0 && filter <= 6 ? filter : 0);
    const double state = std::nearbyint(values[5]);
    layout.WindowState = static_cast<std::int16_t>(state >= 0 && state <= 2 ? state : 0);
    qsizetype blanks = 0;
    // Leading blanks go, and so does a byte order mark among them (it would
    // be taken off when the file is read again).
    while (blanks < pattern.size() &&
           (pattern.at(blanks) == QLatin1Char(' ') || pattern.at(blanks) == QChar(0xFEFF)))
        ++blanks;
    layout.UserPattern = pattern.mid(blanks);
    result.outcome = LayoutReadResult::Complete;
    return result;
}

} // namespace

LayoutReadResult ReadLayoutFile(const QString &folder)
{
    const QString path = pathIn(folder, LayoutFileName);
    QString failure;
    const LayoutReadResult result = layoutFrom(readTextLines(path, 7, MaxPatternLineBytes), &failure);
    if (result.outcome == LayoutReadResult::ReadFailure)
        qCWarning(settingsLog).noquote() << "window layout file" << shownPath(path)
                                         << "not used, the initial place taken -" << failure;
    return result;
}

LayoutReadResult readLayout(QIODevice &device)
{
    return layoutFrom(readTextLines(device, 7, MaxPatternLineBytes));
}

bool WriteLayoutFile(const QString &folder, const WindowLayout &layout)
{
    return writeLogged(pathIn(folder, LayoutFileName), layoutFileLines(layout));
}

bool isSettingsTemporaryName(const QString &name)
{
    constexpr qsizetype RandomPart = 6;
    for (const QString &file : {LayoutFileName, SettingsFileName}) {
        if (name.size() != file.size() + 1 + RandomPart || !name.startsWith(file) ||
            name.at(file.size()) != QLatin1Char('.'))
            continue;
        const QStringView random = QStringView(name).last(RandomPart);
        return std::all_of(random.begin(), random.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        });
    }
    return false;
}

void removeStaleSettingsTemporaries(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(
        {LayoutFileName + QStringLiteral(".*"), SettingsFileName + QStringLiteral(".*")},
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::CaseSensitive);
    const std::time_t now = std::time(nullptr);
    for (const QString &name : names) {
        if (!isSettingsTemporaryName(name))
            continue;
        // The entry itself, not what a link would lead to.
        const QByteArray path = nativeFromPath(pathIn(folder, name));
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (now - info.st_mtime > StaleTemporarySeconds)
            ::unlink(path.constData());
    }
}

} // namespace quorvid
