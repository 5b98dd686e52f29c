// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WrappingCheckBox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quorvid {

namespace {

// Breaks captions into lines that fit a width and paints them in a check box and a label. Both
// widgets compute the lines afresh from their text, width and font whenever they paint, so no
// stored lines can go stale after a resize or font change. The check box has the style draw the
// control with an empty text, then draws the joined lines itself beside the indicator.
bool isBlank(QChar c)
{
    // U+3000 is the full-width ideographic space. A tab or line feed counts as part of a word, so
    // it gives no break here.
    return c == QLatin1Char(' ') || c == QChar(0x3000);
}

std::function<double(const QString &)> widthIn(const QFont &font)
{
    // The metrics are copied into the function, which therefore does not depend on the font
    // reference after the return.
    return [metrics = QFontMetricsF(font)](const QString &text) { return metrics.horizontalAdvance(text); };
}

} // namespace

QStringList captionLines(const QString &caption, double width, const std::function<double(const QString &)> &measure)
{
    QStringList lines;
    QString line;
    bool first = true;
    qsizetype pos = 0;
    const qsizetype n = caption.size();
    while (pos < n) {
        const qsizetype blanksStart = pos;
        while (pos < n && isBlank(caption.at(pos)))
            ++pos;
        const qsizetype wordStart = pos;
        while (pos < n && !isBlank(caption.at(pos)))
            ++pos;
        const QString blanks = caption.mid(blanksStart, wordStart - blanksStart);
        const QString word = caption.mid(wordStart, pos - wordStart);
        // The first word is taken unmeasured: its leading blanks stay, and one wider than the
        // width leaves no empty line before it.
        if (first) {
            line = blanks + word;
            first = false;
            continue;
        }
        const QString longer = line + blanks + word;
        // With one unit per character and a width of 5, "ab cd ef" keeps "ab cd" (5), refuses the
        // 8 of the whole, and starts the next line with "ef".
        if (measure(longer) <= width) {
            line = longer;
        } else if (!word.isEmpty()) {
            lines << line;
            line = word;
        }
        // (Blanks at the very end that do not fit are left off.)
    }
    // An empty caption gives an empty list; one of blanks alone gives a single line of them.
    if (!first)
        lines << line;
    return lines;
}

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

QRect WrappingCheckBox::textRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // QRect::right() is the last column inside the rectangle, hence the 1 before the spacing.
    const int left = indicator.right() + 1 + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    return QRect(left, 0, width() - left, height());
}

QStringList WrappingCheckBox::lines() const
{
    return captionLines(text(), textRect().width(), widthIn(font()));
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Left in, the text would be drawn by the style too, unwrapped beneath the lines.
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    const QRect room = textRect();
    const QString shown = lines().join(QLatin1Char('\n'));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = painter.boundingRect(room, Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QStringList WrappingLabel::lines() const
{
    return captionLines(text(), contentsRect().width(), widthIn(font()));
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // This replaces the label's own painting, so the frame has to be drawn here as well.
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          lines().join(QLatin1Char('\n')), foregroundRole());
}

} // namespace quorvid
