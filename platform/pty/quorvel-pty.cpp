// quorvel-pty -- <tool> <args…>
//
// Runs a command-line tool on a pseudo-terminal of its own, for tools that
// act differently (or refuse to act) when their output is not a terminal.
// The tool gets a new session with the terminal's slave side as its
// controlling terminal and as its standard input, output and error; nothing
// is ever written to its input. This program copies everything the tool
// writes to its own standard output, prints nothing of its own, forwards
// SIGTERM, SIGHUP and SIGINT to the tool's process group, and exits with the
// tool's exit status (128 + n when signal n ended it). It stops copying at
// the terminal's end (EOF or EIO), and at most one second after the tool
// exited, since a background process of the tool may keep the terminal open.
//
// No Qt: the app starts it as the last step of a login shell's script.

#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int forwarded[] = {SIGTERM, SIGHUP, SIGINT};
// The terminal's fixed size.
constexpr unsigned short rows = 40;
constexpr unsigned short columns = 120;
// How long the terminal is still read after the tool exited.
constexpr long drainMilliseconds = 1000;

volatile sig_atomic_t pendingSignals[3] = {0, 0, 0};
volatile sig_atomic_t childChanged = 0;
int wakeWrite = -1;

void onSignal(int signal)
{
    const int saved = errno;
    for (int i = 0; i < 3; ++i)
        if (forwarded[i] == signal) pendingSignals[i] = 1;
    if (signal == SIGCHLD) childChanged = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

long nowMilliseconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Writes all of it to standard output; gives up (for good) when the reader is gone.
void copyOut(const char* data, ssize_t size, bool& broken)
{
    while (!broken && size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            broken = true;
        }
    }
}

int exitCode(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--") != 0) return 2;

    int wake[2];
    if (::pipe(wake) != 0) return 126;
    for (int fd : wake) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    wakeWrite = wake[1];

    // Signals wait until the tool is known; then each reaches the handler.
    sigset_t held;
    sigset_t previous;
    sigemptyset(&held);
    for (int s : forwarded) sigaddset(&held, s);
    sigaddset(&held, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &held, &previous);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NOCLDSTOP;
    struct sigaction before[4] {};
    for (int i = 0; i < 3; ++i) ::sigaction(forwarded[i], &action, &before[i]);
    ::sigaction(SIGCHLD, &action, &before[3]);

    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return 126;
    if (child == 0) {
        for (int i = 0; i < 3; ++i) ::sigaction(forwarded[i], &before[i], nullptr);
        ::sigaction(SIGCHLD, &before[3], nullptr);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::execvp(argv[2], argv + 2);
        _exit(errno == ENOENT ? 127 : 126);
    }
    ::signal(SIGPIPE, SIG_IGN);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);

    bool reading = true;
    bool broken = false;
    bool exited = false;
    int status = 0;
    long drainUntil = 0;
    char buffer[65536];
    for (;;) {
        for (int i = 0; i < 3; ++i) {
            if (!pendingSignals[i]) continue;
            pendingSignals[i] = 0;
            if (!exited && ::kill(-child, forwarded[i]) != 0) ::kill(child, forwarded[i]);
        }
        if (childChanged || !exited) {
            childChanged = 0;
            int s = 0;
            if (!exited && ::waitpid(child, &s, WNOHANG) == child) {
                exited = true;
                status = s;
                drainUntil = nowMilliseconds() + drainMilliseconds;
            }
        }
        if (exited && (!reading || nowMilliseconds() >= drainUntil)) break;

        pollfd fds[2] = {{wake[0], POLLIN, 0}, {reading ? master : -1, POLLIN, 0}};
        const int wait = exited ? int(drainUntil - nowMilliseconds()) : -1;
        const int ready = ::poll(fds, 2, exited && wait < 0 ? 0 : wait);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (fds[0].revents) {
            while (::read(wake[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (fds[1].revents) {
            for (;;) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0) {
                    copyOut(buffer, n, broken);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // EOF, or EIO once no process holds the terminal open.
                if (n == 0 || errno != EAGAIN) reading = false;
                break;
            }
        }
    }
    ::close(master);
    if (!exited) {
        // Only a failing poll gets here; the tool's status is still owed.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return exitCode(status);
}
