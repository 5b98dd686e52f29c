// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for the test answerers of the message box and the file dialogs.
// They answer as a user would, from the event loop once the code that
// opened the box has gone on, so a test that made the program ask waits for
// the answer before it looks at what followed.

#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <memory>

namespace testsupport {

// Lets the event loop run until every box and dialog opened so far has been
// answered and what followed each answer has run, boxes opened by that
// included; false when a box is still up after `timeoutMs` (a window no
// answerer answers).
inline bool answersCame(int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        // The answers come in the order the boxes opened: once a mark
        // posted now has come, so have they.
        const auto reached = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&reached] { return *reached; }, int(deadline.remainingTime())))
            return false;
    } while (quorvid::openMessageBoxCount() > 0);
    return true;
}

} // namespace testsupport
