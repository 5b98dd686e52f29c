// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintImage.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace quorvid {

namespace {

// Bytes of pixels painted at once: a band of rows of the print image.
constexpr qint64 BandBytes = 4 << 20;

// The still's line (column or row) that line `index` of a print image
// `printLength` lines long shows, the still being `stillLength` lines
// long: nearest neighbour, counted from the far edge when mirrored.
int stillLine(int index, int printLength, int stillLength, bool mirrored)
{
    const int from = mirrored ? printLength - 1 - index : index;
    return int(qint64(from) * stillLength / printLength);
}

} // namespace

PrintImage::PrintImage(const QImage &still, QSize size, int editFlip)
    : still_(still.format() == QImage::Format_RGB32 || still.isNull() ? still
                                                                      : still.convertToFormat(QImage::Format_RGB32))
    , size_(size)
{
    if (editFlip == 1 || editFlip == 3)
        mirrored_ |= Qt::Vertical;
    if (editFlip == 2 || editFlip == 3)
        mirrored_ |= Qt::Horizontal;
}

namespace {

// The print image's pixels at the print image's columns `columns` and rows
// `rows`, as a picture of columns x rows.
QImage sample(const QImage &still, QSize printSize, Qt::Orientations mirrored, const std::vector<int> &columns,
              const std::vector<int> &rows)
{
    QImage out(int(columns.size()), int(rows.size()), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    std::vector<int> fromColumn(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        fromColumn[i] =
            stillLine(columns[i], printSize.width(), still.width(), mirrored.testFlag(Qt::Horizontal));
    for (size_t y = 0; y < rows.size(); ++y) {
        const int fromRow = stillLine(rows[y], printSize.height(), still.height(), mirrored.testFlag(Qt::Vertical));
        const auto *in = reinterpret_cast<const quint32 *>(still.constScanLine(fromRow));
        auto *line = reinterpret_cast<quint32 *>(out.scanLine(int(y)));
        for (size_t x = 0; x < fromColumn.size(); ++x)
            line[x] = in[fromColumn[x]] | 0xff000000u;
    }
    return out;
}

std::vector<int> run(int first, int count)
{
    std::vector<int> lines(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        lines[size_t(i)] = first + i;
    return lines;
}

// The lines of a picture `from` lines long that a stretch to `to` lines
// takes, as stretchedCopy takes them.
std::vector<int> stretchedLines(int from, int to)
{
    std::vector<int> lines(size_t(std::max(0, to)));
    for (int i = 0; i < to; ++i)
        lines[size_t(i)] = int(qint64(i) * from / to);
    return lines;
}

} // namespace

QImage PrintImage::printedStill() const
{
    if (!mirrored_)
        return still_;
    return still_.mirrored(mirrored_.testFlag(Qt::Horizontal), mirrored_.testFlag(Qt::Vertical));
}

QImage PrintImage::part(const QRect &part) const
{
    const QRect clipped = part & QRect(QPoint(0, 0), size());
    if (isNull() || clipped.isEmpty())
        return {};
    return sample(still_, size_, mirrored_, run(clipped.x(), clipped.width()), run(clipped.y(), clipped.height()));
}

QImage PrintImage::stretched(QSize size) const
{
    if (isNull() || size.isEmpty())
        return {};
    return sample(still_, size_, mirrored_, stretchedLines(size_.width(), size.width()),
                  stretchedLines(size_.height(), size.height()));
}

void PrintImage::paint(QPainter &painter, const QRect &region) const
{
    const QRect clipped = region & QRect(QPoint(0, 0), size());
    if (clipped.isEmpty())
        return;
    const int bandRows = int(std::max<qint64>(1, BandBytes / (qint64(clipped.width()) * 4)));
    for (int top = clipped.top(); top <= clipped.bottom(); top += bandRows) {
        const QRect band(clipped.left(), top, clipped.width(), std::min(bandRows, clipped.bottom() + 1 - top));
        painter.drawImage(band.topLeft(), part(band));
    }
}

} // namespace quorvid
