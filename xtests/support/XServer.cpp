#include "XServer.h"

#include <QByteArray>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnel::xtest {

namespace {
pid_t serverPid = -1;
// Xvfb may start slowly on a loaded machine; only a broken server takes this long.
constexpr int kStartBoundMs = 60000;
} // namespace

QString startXServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return QStringLiteral("Xvfb is not installed (Debian package xvfb)");
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("no pipe for Xvfb's display number");
    const QByteArray program = xvfb.toLocal8Bit();
    const QByteArray fd = QByteArray::number(fds[1]);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return QStringLiteral("cannot start Xvfb");
    }
    if (pid == 0) {
        // The server goes when the test program does, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        close(fds[0]);
        setpgid(0, 0);
        // Its notes on the display numbers it tries say nothing to the tests.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, 2);
        execl(program.constData(), program.constData(), "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24",
              "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    serverPid = pid;
    // The server writes its display number once it accepts connections.
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    for (;;) {
        const int ready = poll(&p, 1, kStartBoundMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, int(n));
        if (number.contains('\n'))
            break;
    }
    close(fds[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        stopXServer();
        return QStringLiteral("Xvfb did not start");
    }
    qputenv("DISPLAY", ":" + number);
    return {};
}

void stopXServer()
{
    if (serverPid <= 0)
        return;
    kill(serverPid, SIGTERM);
    int status = 0;
    while (waitpid(serverPid, &status, 0) < 0 && errno == EINTR) {
    }
    serverPid = -1;
}

} // namespace varnel::xtest
