#pragma once
// The three Japanese font names the program's windows ask for, and the
// installed fonts that stand in for them.

#include <QFont>
#include <QString>

namespace quorvid {

inline const QString FontPGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString FontGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString FontPMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Maps the three names to IPAPGothic, IPAGothic and IPAPMincho. Call once
// after the application object exists.
void installFontSubstitutions();

// A font of the given family and size in points.
QFont programFont(const QString &family, double pointSize, bool bold = false, bool italic = false);

} // namespace quorvid
