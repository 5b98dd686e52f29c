// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns SIGTERM, SIGHUP and SIGINT (the session ending, the terminal
// closing, Ctrl+C) into a Qt signal on the UI thread, so the program closes
// its windows in order instead of dying mid-write.

#include <QObject>

class QSocketNotifier;

namespace quorvid {

class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject *parent = nullptr);
    ~TerminationRequests() override;

signals:
    void requested();

private:
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace quorvid
