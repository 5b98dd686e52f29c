#pragma once
// The program's icon, drawn in code: a strip of film with a play mark.

#include <QIcon>
#include <QPixmap>

namespace quorvid {

QPixmap programIconPixmap(int size);
QIcon programIcon();

} // namespace quorvid
