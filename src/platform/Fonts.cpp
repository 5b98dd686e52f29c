#include "platform/Fonts.h"

namespace quorvid {

void installFontSubstitutions()
{
    QFont::insertSubstitution(FontPGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(FontGothic, QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(FontPMincho, QStringLiteral("IPAPMincho"));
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
