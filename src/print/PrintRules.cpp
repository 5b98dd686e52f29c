// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintRules.h"

#include "capture/CaptureRules.h"
#include "core/NumberText.h"
#include "core/Twips.h"
#include "print/PrintTexts.h"
#include "settings/SettingsDialogRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace quorvid {

// Computes the print window's geometry as pure functions, with no printer or widget involved.
// Opening the panel goes through panelPlan, which takes its preview picture from
// previewPictureSize and its spin values from spinValueFor; a typed offset uses the same rounding
// and preview scale. Spin values are whole millimetres, while offsets and printed sizes keep their
// fractions.
std::optional<QSize> printImageSize(QSize stillPixels, double printZoom)
{
    return magnifiedSize(stillPixels, printZoom);
}

QSizeF millimetresOf(TwipsSize twips)
{
    return {twips.width / TwipsPerMillimetre, twips.height / TwipsPerMillimetre};
}

TwipsRect printWindowRect(TwipsSize printImage, TwipsSize screen, double extraWidth, double extraHeight)
{
    // The minimum applies after the extra is added, and centring uses the widened value: an image
    // 2000 wide with 100 extra gives 2760, and on a screen 15000 wide its left is 6120.
    const double width = std::max(MinPrintWindowWidth, printImage.width + extraWidth);
    const double height = printImage.height + extraHeight;
    return {std::max(0.0, (screen.width - width) / 2), std::max(0.0, (screen.height - height) / 2), width,
            height};
}

int spinValueFor(double mm)
{
    // Clamping would let a NaN through, and casting it to int is undefined.
    if (std::isnan(mm))
        return 0;
    // Clamped before the cast, since a double outside int's range has no defined conversion.
    const double clamped = std::clamp(mm, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return static_cast<int>(roundHalfEven(clamped));
}

PanelPlan panelPlan(const PanelInput &in)
{
    PanelPlan plan;
    // Without a printer the preview shows an A4 portrait page, so the panel
    // keeps its shape; the spin bars and the printed size stay those of no
    // printer.
    const QSizeF page = in.printableMm.isEmpty() ? QSizeF(NoPrinterPreviewMm) : in.printableMm;
    plan.previewPage = {PreviewPageLeft, PreviewPageTop, PreviewTwipsPerMm * page.width(),
                        PreviewTwipsPerMm * page.height()};
    // At 100 percent the picture's scale equals PreviewTwipsPerMm, so it matches the page.
    const TwipsSize picture = previewPictureSize(in.imageMm, 100);
    plan.previewPicture = {PreviewTwipsPerMm * in.rightMm, PreviewTwipsPerMm * in.downMm, picture.width,
                           picture.height};

    plan.panelWidth = PreviewPageLeft + plan.previewPage.width + PanelMargin;
    // For an A4 page, 2970 + 1200 = 4170 exceeds an inner height of 4095, so the panel becomes
    // 4320 high. A shorter page leaves the height unset.
    if (plan.previewPage.height + PreviewPageTop > in.panelInnerHeight)
        plan.panelHeight = plan.previewPage.height + PreviewPageTop + PanelMargin;
    // The window must fit the panel as it will be, so a newly planned height takes precedence over
    // the present one.
    const double panelHeight = plan.panelHeight.value_or(in.panelHeight);

    if (plan.panelWidth > in.windowInner.width)
        plan.windowWidth = plan.panelWidth + WindowGrowWidth;
    if (panelHeight > in.windowInner.height)
        plan.windowHeight = panelHeight + WindowGrowHeight;

    // An empty printable size can be negative; the maximum then stays at 0.
    plan.rightMaximum = spinValueFor(std::max(0.0, in.printableMm.width()));
    plan.downMaximum = spinValueFor(std::max(0.0, in.printableMm.height()));
    plan.rightSpin = spinValueFor(in.rightMm);
    plan.downSpin = spinValueFor(in.downMm);
    return plan;
}

OffsetEntry applyTypedOffset(const QString &text, int maximum)
{
    const double v = leadingNumber(text);
    // The range is tested before rounding: with a maximum of 200, 200.4 is refused although it
    // would round to 200.
    if (v < 0 || v > maximum)
        return {true, spinValueFor(DefaultOffsetMm), DefaultOffsetMm, PreviewTwipsPerMm * DefaultOffsetMm};
    // Typing 12.5 shows 12 in the spin bar, keeps 12.5 as the offset and moves the preview to 125.
    return {false, spinValueFor(v), v, PreviewTwipsPerMm * v};
}

TwipsSize previewPictureSize(QSizeF imageMm, int magnification)
{
    return {imageMm.width() * magnification * 0.1, imageMm.height() * magnification * 0.1};
}

QString printedSizeText(QSizeF imageMm, int magnification)
{
    const QString pattern = QStringLiteral("###.0");
    return printtexts::SizeWidthLead + Format(imageMm.width() * magnification / 100, pattern) +
           printtexts::SizeHeightLead + Format(imageMm.height() * magnification / 100, pattern) +
           printtexts::SizeTail;
}

QRectF printedRectMm(double rightMm, double downMm, QSizeF imageMm, int magnification)
{
    // The product is a double before the division, so nothing is truncated: 101.6 mm at 50 percent
    // gives 50.8.
    return {rightMm, downMm, imageMm.width() * magnification / 100, imageMm.height() * magnification / 100};
}

} // namespace quorvid
