// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace quorvid {

namespace {

// Supplies the style's standard icons, preferring the PNG pictures built into Qt to asking the
// style. standardIcon() looks in its cache first, then in the table, whose entry readIcon() turns
// into an icon with readPicture() decoding each size. An icon that is not in the table, or whose
// pictures cannot be read, comes from the application's style. It works with pixmaps and an
// unlocked cache, so it belongs on the user-interface thread, once the QApplication exists.
struct ToolkitPicture {
    QStyle::StandardPixmap which;
    const char *name; // the toolkit's picture, without its size and suffix
    bool large;       // the style also has a 32-pixel picture of it
};

// The pictures the style gives for these icons when no theme has them; the
// 16- and 32-pixel ones are all the program draws.
constexpr ToolkitPicture Pictures[] = {
    {QStyle::SP_ArrowRight, "right", true},
    {QStyle::SP_DialogCloseButton, "standardbutton-close", true},
    {QStyle::SP_DialogDiscardButton, "standardbutton-delete", true},
    {QStyle::SP_DialogOpenButton, "standardbutton-open", true},
    {QStyle::SP_DialogSaveButton, "standardbutton-save", true},
    {QStyle::SP_DirClosedIcon, "dirclosed", false},
    {QStyle::SP_DirOpenIcon, "diropen", false},
    {QStyle::SP_DriveHDIcon, "harddrive", false},
    {QStyle::SP_FileDialogContentsView, "filecontents", true},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed", true},
    {QStyle::SP_FileDialogInfoView, "fileinfo", true},
    {QStyle::SP_FileDialogListView, "viewlist", true},
    {QStyle::SP_FileDialogNewFolder, "newdirectory", true},
    {QStyle::SP_MediaPause, "media-pause", true},
    {QStyle::SP_MediaPlay, "media-play", true},
    {QStyle::SP_MediaSeekForward, "media-seek-forward", true},
    {QStyle::SP_MediaSkipBackward, "media-skip-backward", true},
    {QStyle::SP_MediaSkipForward, "media-skip-forward", true},
    {QStyle::SP_MediaStop, "media-stop", true},
    {QStyle::SP_TitleBarMaxButton, "titlebar-max", true},
    {QStyle::SP_TrashIcon, "trash", true},
};

// For "trash" and 16 this reads trash-16.png. A missing or unreadable resource gives a null
// pixmap, which readIcon() tests for.
QPixmap readPicture(const char *name, int size)
{
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                            .arg(QLatin1String(name))
                            .arg(size),
                        "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon readIcon(const ToolkitPicture &picture)
{
    QIcon icon;
    for (int size : {16, 32}) {
        if (size == 32 && !picture.large)
            break;
        const QPixmap pixmap = readPicture(picture.name, size);
        // One failed size discards the whole icon, so pictures from two sources never mix in it.
        if (pixmap.isNull())
            return {}; // not this toolkit's pictures: the style's own
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon standardIcon(QStyle::StandardPixmap which)
{
    // Entries stay until the process ends, so a later change of style does not alter icons already
    // asked for.
    static QHash<int, QIcon> read;
    const auto found = read.constFind(which);
    if (found != read.constEnd())
        return *found;
    QIcon icon;
    for (const ToolkitPicture &picture : Pictures)
        if (picture.which == which)
            icon = readIcon(picture);
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(which);
    read.insert(which, icon);
    return icon;
}

} // namespace quorvid
