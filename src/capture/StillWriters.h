// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a cut as a still file: BMP through the program's BMP writer, colour
// or 8-bit grey JPEG through the imaging kit's writer, by the setting
// ImageSaveFormat. The JPEG is encoded from the cut in memory: no bitmap
// swap file is written on the way, so none can be left behind.
//
// Every still goes through writeFileSafely: a failed save leaves an older
// file of that name whole and no partial or temporary file.

#include <QImage>
#include <QString>

namespace quorvid {

// The values of the setting ImageSaveFormat.
enum class StillFormat { Bmp = 0, ColourJpeg = 1, GreyJpeg = 2 };

// Writes `still` to `path` as ImageSaveFormat `imageSaveFormat` says (0 BMP,
// 1 colour JPEG, 2 grey JPEG) at `jpegQuality` (for JPEG: above 100 taken
// as 100, 0 allowed). The path is used as given. False on failure, with
// `systemError` set to the system's description of it ("No space left on
// device"); an ImageSaveFormat outside 0 to 2 writes nothing and fails
// with "Invalid argument".
bool saveStill(const QImage &still, const QString &path, int imageSaveFormat, int jpegQuality,
               QString *systemError = nullptr);

// The save failure's message: the system's description, then on the next
// line cuttexts::WriteError (a line feed: a carriage return alone breaks no
// line in a message box).
QString stillSaveFailureText(const QString &systemError);

} // namespace quorvid
