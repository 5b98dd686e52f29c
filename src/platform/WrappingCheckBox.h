// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Captions that run onto further lines within their width, as the settings
// dialog's long captions do: a check box (the whole box takes the click)
// and a label. A caption breaks only at the blanks it carries, so a line
// never ends inside a word; text() and the accessible name stay the
// caption as given.

#include <QCheckBox>
#include <QLabel>
#include <QStringList>
#include <functional>

namespace quorvid {

// The lines of `caption` within `width`, filled from the left: a line takes
// the next run of blanks and the word after it while they fit; otherwise
// the next line starts with that word and the blanks are not shown. A word
// (a run of characters without blanks) is never broken: one wider than
// `width` stands on its own line. Leading blanks stay on the first line.
// `measure` gives the width of a text.
QStringList captionLines(const QString &caption, double width, const std::function<double(const QString &)> &measure);

class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);

    // The caption's lines at the present width and font.
    QStringList lines() const;
    // Where the caption is drawn: right of the indicator.
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    // Top left aligned, as a caption above or beside its control.
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvid
