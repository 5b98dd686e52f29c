// SPDX-License-Identifier: GPL-3.0-or-later
// The picture loader as the program runs it, with a GUI application
// object: metafiles that draw text reach the toolkit's font look-up, which
// needs one. Converted in this process (no converter process is started),
// so a conversion that loops is a time-out: a finding.

#include "imaging/PictureLoader.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Lives as long as the fuzzer runs.
    static QGuiApplication *application = new QGuiApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const quorvid::PictureLoad load = quorvid::loadPictureData(bytes);
    if (load.ok() != load.error.isEmpty())
        std::abort(); // a picture with an error, or a failure without one
    if (load.ok() && !quorvid::pictureSizeAllowed(load.image.width(), load.image.height()))
        std::abort();
    return 0;
}
