// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainLayout.h"

#include "core/Twips.h"

#include <algorithm>
#include <cmath>

namespace quorvid {

bool askToEnlargeAgain(EnlargeTries &tries, double outerWidth, double outerHeight)
{
    if (outerWidth != tries.width || outerHeight != tries.height) {
        tries.width = outerWidth;
        tries.height = outerHeight;
        tries.tries = 0;
    }
    if (tries.tries >= MaxEnlargeTries)
        return false;
    ++tries.tries;
    return true;
}

MainLayoutResult mainWindowLayout(double W, double H, double SW, bool minimized, TwipsScale scale,
                                  const MainControlSizes &sizes)
{
    MainLayoutResult r;
    if (minimized)
        return r;
    if (W < MainMinWidth || H < MainMinHeight) {
        r.action = MainLayoutResult::Enlarge;
        r.outerWidth = std::max(W, MainMinWidth);
        r.outerHeight = std::max(H, MainMinHeight);
        return r;
    }
    r.action = MainLayoutResult::Place;
    const auto x = [scale](double twips) { return scale.snapX(twips); };
    const auto y = [scale](double twips) { return scale.snapY(twips); };

    r.registerTop = y(H - 930);
    // The file-type box stands the register button's height above it; a
    // box whose font needs more height rises so that it still ends one gap
    // above the pattern box.
    r.combo1Top = std::min(y(r.registerTop - sizes.registerHeight),
                           y(r.registerTop - sizes.combo1Height - ControlGap));
    r.text1Top = r.registerTop;
    r.dir1Height = y(r.combo1Top - 700);
    r.middleLeft = x(2400);
    r.middleTop = y(1080);
    r.middleWidth = x((W - 2700) * 0.4602);
    r.middleHeight = y(r.registerTop - 1140);
    r.list2Left = x(r.middleLeft + r.middleWidth + ControlGap);
    r.list2Top = y(1080);
    r.list2Width = x((W - 2700) * 0.54);
    r.list2Height = r.middleHeight;
    // The registered list's header strip stands over its list; only when
    // the middle pane's strip has grown past that place (a long counter in
    // a narrow window) does it start one gap after that strip, keeping
    // within the window.
    r.picture1Left = std::max(r.list2Left, x(r.middleLeft + sizes.picture2Width + ControlGap));
    r.picture1Width = std::min(sizes.picture1Width, std::max(0.0, x(SW - r.picture1Left)));
    r.deleteLeft = x(r.list2Left + 300);
    r.deleteAllLeft = x(r.list2Left + 1500);
    r.deleteTop = y(H - 930);
    r.aboutLeft = x(SW - 650);
    r.aboutTop = y(H - 920);
    return r;
}

HeaderPlaces headerPlaces(const HeaderStrip &strip, double counterTextWidth)
{
    // Room the unit keeps before the end of the strip when it moves.
    constexpr double UnitEndMargin = 60;
    HeaderPlaces p{strip.counterLeft, strip.counterWidth, strip.unitLeft, strip.stripWidth};
    const double builtRight = strip.counterLeft + strip.counterWidth;
    if (builtRight - counterTextWidth >= strip.titleRight)
        return p;
    p.counterLeft = strip.titleRight;
    const double right = std::max(builtRight, strip.titleRight + counterTextWidth);
    p.counterWidth = right - p.counterLeft;
    p.unitLeft = strip.unitLeft + (right - builtRight);
    p.stripWidth = std::max(strip.stripWidth, p.unitLeft + strip.unitWidth + UnitEndMargin);
    return p;
}

std::int16_t nextAboutAngle(std::int16_t angle)
{
    int next = angle + 5;
    if (next > 360)
        next = 0;
    return static_cast<std::int16_t>(next);
}

TwipsPoint aboutTitlePlace(std::int16_t angle)
{
    return {1750 + 50 * std::cos(static_cast<double>(angle)), 360 + 50 * std::sin(static_cast<double>(angle))};
}

QStringList splitArgumentText(const QString &text)
{
    QStringList pieces;
    QString rest = text;
    while (!rest.isEmpty()) {
        qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0)
            blank = rest.size();
        pieces << rest.left(blank);
        rest = rest.mid(blank + 1);
    }
    return pieces;
}

QStringList argumentPieces(const QStringList &arguments)
{
    qsizetype first = 0;
    while (first < arguments.size() && arguments.at(first).isEmpty())
        ++first;
    return arguments.mid(first);
}

QStringList piecesInStartFolder(const QStringList &pieces, const QString &startFolder)
{
    QStringList paths;
    paths.reserve(pieces.size());
    for (const QString &piece : pieces) {
        if (piece.isEmpty() || piece.startsWith(QLatin1Char('/')) || startFolder.isEmpty())
            paths << piece;
        else if (startFolder.endsWith(QLatin1Char('/')))
            paths << startFolder + piece;
        else
            paths << startFolder + QLatin1Char('/') + piece;
    }
    return paths;
}

} // namespace quorvid
