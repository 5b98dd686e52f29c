// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ConverterProcess.h"

#include "core/SystemError.h"
#include "platform/PlatformLog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvid {

namespace {

// The program's end of the connection to the helper; -1 while none runs.
std::atomic<int> helperSocket{-1};
// Requests to the helper go one at a time (each is one small message).
std::mutex helperMutex;
// What the helper's children run; set before the fork, so they have it.
ConverterJob helperJob = nullptr;

using Clock = std::chrono::steady_clock;

// ---- the helper's side (single-threaded, never returns) ----------------

bool readFully(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

bool writeFully(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t put = ::send(fd, data, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= size_t(put);
    }
    return true;
}

// One conversion, in a fresh child: the pid first (so the program can kill
// it), then the request's length and bytes in, the reply's out.
[[noreturn]] void runJob(int fd)
{
    const qint32 pid = qint32(::getpid());
    quint64 length = 0;
    if (!writeFully(fd, reinterpret_cast<const char *>(&pid), sizeof pid)
        || !readFully(fd, reinterpret_cast<char *>(&length), sizeof length)
        || length > quint64(MaxConverterMessageBytes))
        ::_exit(1);
    QByteArray request(qsizetype(length), Qt::Uninitialized);
    if (!readFully(fd, request.data(), size_t(length)))
        ::_exit(1);
    const QByteArray reply = helperJob(request);
    const quint64 replyLength = quint64(reply.size());
    if (!writeFully(fd, reinterpret_cast<const char *>(&replyLength), sizeof replyLength)
        || !writeFully(fd, reply.constData(), size_t(reply.size())))
        ::_exit(1);
    ::_exit(0);
}

// Takes the socket of one conversion out of a message from the program;
// -1 when the program has gone (end of the connection) or sent nonsense.
int receiveSocket(int control)
{
    char byte = 0;
    iovec io{&byte, 1};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    for (;;) {
        const ssize_t got = ::recvmsg(control, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        break;
    }
    const cmsghdr *header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS
        || header->cmsg_len != CMSG_LEN(sizeof(int)))
        return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
}

[[noreturn]] void helperMain(int control, pid_t program)
{
    // The helper and its children go with the program, however it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != program)
        ::_exit(0);
    // Children are reaped by the system; the program's own signals (the
    // terminal's Ctrl+C, the session's end) are the program's to handle.
    ::signal(SIGCHLD, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    const pid_t helper = ::getpid();
    for (;;) {
        const int fd = receiveSocket(control);
        if (fd < 0)
            ::_exit(0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(control);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != helper)
                ::_exit(1);
            runJob(fd);
        }
        ::close(fd);
    }
}

// ---- the program's side --------------------------------------------------

bool sendSocket(int control, int fd)
{
    char byte = 0;
    iovec io{&byte, 1};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))]{};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    for (;;) {
        const ssize_t sent = ::sendmsg(control, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        return sent == 1;
    }
}

// One conversion's connection, non-blocking, with a deadline for every
// transfer.
class Connection {
public:
    Connection(int fd, Clock::time_point deadline) : fd_(fd), deadline_(deadline) {}
    ~Connection() { ::close(fd_); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    enum Status { Ok, Late, Broken };

    Status read(char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t got = ::read(fd_, data, size);
            if (got > 0) {
                data += got;
                size -= size_t(got);
                continue;
            }
            if (got == 0)
                return Broken;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return Broken;
            if (const Status waited = wait(POLLIN); waited != Ok)
                return waited;
        }
        return Ok;
    }

    Status write(const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t put = ::send(fd_, data, size, MSG_NOSIGNAL);
            if (put > 0) {
                data += put;
                size -= size_t(put);
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return Broken;
            if (const Status waited = wait(POLLOUT); waited != Ok)
                return waited;
        }
        return Ok;
    }

private:
    Status wait(short events)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
            if (left.count() <= 0)
                return Late;
            pollfd entry{fd_, events, 0};
            const int ready = ::poll(&entry, 1, int(std::min<qint64>(left.count(), 1 << 30)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return Broken;
            if (ready == 0)
                return Late;
            return Ok; // readable, writable or hung up: the transfer tells which
        }
    }

    int fd_;
    Clock::time_point deadline_;
};

} // namespace

bool startConverterProcess(ConverterJob job)
{
    if (helperSocket.load() >= 0)
        return true;
    if (!job)
        return false;
    helperJob = job;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        qCWarning(platformLog).noquote() << "metafile converter not started, conversions run in the program -"
                                         << systemErrorText(errno);
        return false;
    }
    const pid_t program = ::getpid();
    const pid_t helper = ::fork();
    if (helper < 0) {
        qCWarning(platformLog).noquote() << "metafile converter not started, conversions run in the program -"
                                         << systemErrorText(errno);
        ::close(sockets[0]);
        ::close(sockets[1]);
        return false;
    }
    if (helper == 0) {
        ::close(sockets[0]);
        helperMain(sockets[1], program);
    }
    ::close(sockets[1]);
    helperSocket.store(sockets[0]);
    return true;
}

bool converterProcessRunning()
{
    return helperSocket.load() >= 0;
}

ConverterResult runInConverter(const QByteArray &request, int budgetMs)
{
    ConverterResult result;
    const int control = helperSocket.load();
    if (control < 0)
        return result;
    result.outcome = ConverterOutcome::Failed;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, budgetMs));
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return result;
    bool sent = false;
    {
        const std::lock_guard lock(helperMutex);
        sent = sendSocket(control, sockets[1]);
    }
    ::close(sockets[1]);
    ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    Connection connection(sockets[0], deadline);
    if (!sent)
        return result;

    qint32 pid = 0;
    Connection::Status status = connection.read(reinterpret_cast<char *>(&pid), sizeof pid);
    if (status == Connection::Ok && pid <= 1)
        status = Connection::Broken;
    const quint64 length = quint64(request.size());
    if (status == Connection::Ok)
        status = connection.write(reinterpret_cast<const char *>(&length), sizeof length);
    if (status == Connection::Ok)
        status = connection.write(request.constData(), size_t(request.size()));
    quint64 replyLength = 0;
    if (status == Connection::Ok)
        status = connection.read(reinterpret_cast<char *>(&replyLength), sizeof replyLength);
    if (status == Connection::Ok && replyLength > quint64(MaxConverterMessageBytes))
        status = Connection::Broken;
    if (status == Connection::Ok) {
        result.reply.resize(qsizetype(replyLength));
        status = connection.read(result.reply.data(), size_t(replyLength));
    }
    if (status == Connection::Ok) {
        result.outcome = ConverterOutcome::Done;
        return result;
    }
    result.reply.clear();
    // A child that has not answered in time is still at work: it goes now.
    // One that broke the connection has ended (or ends on its next write),
    // and its number may already be another process's.
    if (status == Connection::Late) {
        if (pid > 1)
            ::kill(pid_t(pid), SIGKILL);
        result.outcome = ConverterOutcome::TimedOut;
    }
    return result;
}

} // namespace quorvid
