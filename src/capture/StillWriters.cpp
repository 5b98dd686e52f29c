// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/StillWriters.h"

#include "capture/CutTexts.h"
#include "core/SystemError.h"

#include "imaging/ImagingKit.h"
#include "imaging/PictureLoader.h"

#include <cerrno>

namespace quorvid {

// The format comes as the plain number of the setting, so each case casts the enum's value to int,
// and a number without a case drops out of the switch. The quality goes to the JPEG writer as
// given.
bool saveStill(const QImage &still, const QString &path, int imageSaveFormat, int jpegQuality,
               QString *systemError)
{
    switch (imageSaveFormat) {
    case int(StillFormat::Bmp):
        return writeBmp(still, path, systemError);
    case int(StillFormat::ColourJpeg):
        return writeJpeg(still, path, jpegQuality, JpegColour::Colour, systemError);
    case int(StillFormat::GreyJpeg):
        return writeJpeg(still, path, jpegQuality, JpegColour::Grey, systemError);
    }
    // Reached for a format such as 3 or -1: no writer has run, so the error text is made here from
    // EINVAL.
    if (systemError)
        *systemError = systemErrorText(EINVAL);
    return false;
}

QString stillSaveFailureText(const QString &systemError)
{
    return systemError + QLatin1Char('\n') + cuttexts::WriteError;
}

} // namespace quorvid
