// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A control of a window found by its object name, for tests and benchmarks
// that press or look at controls the window keeps to itself. A name that
// is not there ends the program with it named.

#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename T>
T *controlOf(const QObject *window, const char *name)
{
    T *found = window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("no control %s", name);
    return found;
}
