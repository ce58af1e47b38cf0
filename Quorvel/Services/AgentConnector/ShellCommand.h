#pragma once

#include "Support/CancelToken.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace Quorvel {

// Runs one script in the user's login shell, the way a terminal window
// would, so that tools installed through the user's own shell set-up are
// found although the app was not started from a terminal. The shell is
// started as [shell, "-ilc", script, arguments…]: the arguments become $0,
// $1 … of the script, so no outside text is ever parsed by a shell. It
// collects what the process prints (standard output and standard error on
// one pipe, standard input from /dev/null; the last `outputLimit` bytes of
// it, so a command that prints without end cannot fill memory), stops the process
// after a time-out, can be terminated from any thread, and reports the
// status, the output and whether the time-out struck.
//
// The shell is $SHELL, else "/bin/zsh"; when SHELL was unset or empty and
// "/bin/zsh" does not exist, the account's login shell from the user
// database, else "/bin/sh". A shell that cannot run POSIX scripts (fish,
// nu …) gives way to "/bin/sh -lc" with the same script and arguments.
//
// One instance serves one run and is never reused. It knows nothing of the
// tools it runs.
class ShellCommand {
public:
    // The most of a command's output that is kept, from its end.
    static constexpr qsizetype outputLimit = 64 * 1024;

    struct Result {
        // The exit status; 128 + n after signal n; -1 when the shell could not
        // be launched.
        int status = 0;
        // What the process printed (its last `outputLimit` bytes, starting at
        // a whole character), as UTF-8 with each invalid sequence shown as
        // U+FFFD; the system's error text when the launch failed.
        QString output;
        // Whether the process still ran when the time-out struck.
        bool timedOut = false;

        friend bool operator==(const Result&, const Result&) = default;
    };

    struct Timings {
        // From a terminate request to SIGKILL when the process still runs.
        std::chrono::milliseconds killDelay{2000};
        // How long the pipe is still read after the process exited (a
        // background child may hold it open).
        std::chrono::milliseconds drain{1000};
    };

    struct Options {
        // The environment the shell gets, with PATH replaced by searchPath.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The home folder of the search path's candidates; the account's
        // home from the user database when empty.
        QString home;
        Timings timings;
        // Called on the running thread right before the launch (tests).
        std::function<void()> beforeLaunch;
    };

    // The shell, its two flags and the script with its positional arguments;
    // nothing starts until `run`.
    ShellCommand(QString script, QStringList arguments, Options options);
    explicit ShellCommand(QString script);
    ~ShellCommand();
    ShellCommand(const ShellCommand&) = delete;
    ShellCommand& operator=(const ShellCommand&) = delete;

    // The prepared executable: $SHELL, else "/bin/zsh".
    const QString& executable() const { return m_executable; }
    // "-ilc", the script, then the positional arguments.
    const QStringList& arguments() const { return m_arguments; }
    // The child's environment.
    const QProcessEnvironment& environment() const { return m_environment; }

    // The search path given to the shell: the PATH of `environment` (else
    // "/usr/bin:/bin:/usr/sbin:/sbin") without empty components, followed by
    // those of the usual install folders under `home` and of the system
    // that it does not already name exactly.
    static QString searchPath(const QProcessEnvironment& environment, const QString& home);
    // The account's home folder and login shell, from the user database.
    static QString accountHome();
    static QString accountShell();

    // What is launched for a prepared executable: the program and its flag
    // ("-ilc", or "-lc" for the POSIX fallback). `shellGiven` says whether
    // SHELL was set and not empty; `exists` tells whether a path names an
    // executable file.
    struct Launch {
        QString program;
        QString flags;
        friend bool operator==(const Launch&, const Launch&) = default;
    };
    static Launch launchFor(const QString& executable, bool shellGiven, const QString& accountShell,
                            const std::function<bool(const QString&)>& exists);

    // Launches the process and blocks until it has ended and its output is
    // read (at most `drain` longer). After `timeout` the process is
    // terminated. When `stop` is already cancelled right after the launch,
    // the process is terminated at once. Called once.
    Result run(std::chrono::milliseconds timeout, QuorvelKit::CancelToken stop = {});

    // Asks a running process to stop (SIGTERM), and kills it `killDelay`
    // later if it still runs. Any thread, any time; nothing happens to a
    // process not launched yet or already ended.
    void terminate();

    // How many signals were sent to the process (tests).
    int signalsSent() const;

    struct State;

private:
    QString m_executable;
    bool m_shellGiven = false;
    QStringList m_arguments;
    QProcessEnvironment m_environment;
    Options m_options;
    std::shared_ptr<State> m_state;
};

} // namespace Quorvel
