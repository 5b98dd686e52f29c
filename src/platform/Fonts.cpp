#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>

namespace quorvid {

void installFontSubstitutions()
{
    QFont::insertSubstitution(FontPGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(FontGothic, QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(FontPMincho, QStringLiteral("IPAPMincho"));
}

FontConfigurationReader::FontConfigurationReader()
    : thread_([] { FcInit(); })
{
}

FontConfigurationReader::~FontConfigurationReader()
{
    wait();
}

void FontConfigurationReader::wait()
{
    if (thread_.joinable())
        thread_.join();
}

QFont programFont(const QString &family, double pointSize, bool bold, bool italic)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace quorvid
