#include "app/commandrunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtGlobal>

#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QSet<QString>& machineCommands()
{
    // The monitoring relay and the statistics exporter (sheet_writer) are programs of the
    // project's own that change nothing outside the application directory: they run under the
    // record seam too.
    // Never destroyed: the relay keeper's thread may run a command while the process exits.
    static const QSet<QString>* const names = new QSet<QString>{
        "reboot", "init", "sync", "date", "hwclock", "mount", "umount", "notify-send",
        "killall", "ifconfig", "ip", "route", "iwconfig", "tsc", "vidsrv_main",
        "rovid20_upnetcard.py", "ipcrm", "poweroff", "shutdown",
    };
    return *names;
}

// How often a running command is looked at while it writes nothing, and how long a command killed
// at its time limit may take to go.
const int kPollMs = 10;
const int kKillMs = 1000;

// Starts argv[0] (looked up on the PATH) with its standard output and error into one pipe, whose
// reading end goes to *output (non-blocking), and its input from /dev/null. posix_spawn starts the
// child in the caller's address space until it runs the program: nothing of this process is
// copied, whatever its size, and no thread of it meets copy-on-write faults afterwards (a fork
// would copy the page tables of every mapping and write-protect every page). -1 when it did not
// start (also when the program cannot be run).
pid_t spawn(const QStringList& argv, int* output)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    std::vector<QByteArray> words;
    for (const QString& a : argv)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> args;
    for (QByteArray& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The child starts with no signal blocked and every signal at its default action, whatever
    // the calling thread blocks or this process handles.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (error != 0) {
        ::close(fds[0]);
        return -1;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    *output = fds[0];
    return pid;
}

// Appends what can be read from fd now to out; true at its end (every writer has closed it).
bool readAvailable(int fd, QByteArray* out)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            out->append(buffer, int(n));
        else if (n == 0)
            return true;
        else if (errno != EINTR)
            return false;
    }
}

} // namespace

QString CommandRunner::recordFile()
{
    return qEnvironmentVariable("MOULDMON_COMMAND_LOG");
}

bool CommandRunner::changesMachine(const QStringList& argv)
{
    if (argv.isEmpty())
        return false;
    const QString program = QFileInfo(argv.first()).fileName();
    if (machineCommands().contains(program))
        return true;
    // Copies into the system's configuration, e.g. the time zone into /etc/localtime.
    if ((program == "cp" || program == "mv") && argv.size() > 2 && argv.last().startsWith("/etc/"))
        return true;
    // Interpreters running one of our machine scripts, e.g. "python3 ./vez_net/rovid20_upnetcard.py".
    if ((program == "python3" || program == "python" || program == "sh") && argv.size() > 1)
        return machineCommands().contains(QFileInfo(argv.at(1)).fileName());
    return false;
}

bool CommandRunner::record(const QStringList& argv)
{
    QFile file(recordFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning("command record %s cannot be opened", qUtf8Printable(file.fileName()));
        return false;
    }
    // One line per command, its arguments joined by single spaces; an argument that a shell
    // would split or that holds non-ASCII text is written in double quotes.
    QStringList words;
    for (const QString& arg : argv) {
        bool plain = !arg.isEmpty();
        for (const QChar c : arg)
            plain = plain && c.unicode() > 0x20 && c.unicode() < 0x7f && c != '"' && c != '\'';
        words << (plain ? arg : '"' + QString(arg).replace('"', "\\\"") + '"');
    }
    file.write(words.join(' ').toUtf8() + '\n');
    return true;
}

CommandRunner::Result CommandRunner::run(const QStringList& argv, int timeoutMs)
{
    Result result;
    if (argv.isEmpty())
        return result;
    if (changesMachine(argv) && !recordFile().isEmpty()) {
        result.started = record(argv);
        result.finished = result.started;
        result.exitCode = result.started ? 0 : -1;
        return result;
    }
    int output = -1;
    const pid_t pid = spawn(argv, &output);
    if (pid < 0) {
        qWarning("command %s did not start", qUtf8Printable(argv.first()));
        return result;
    }
    result.started = true;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    bool ended = false, closed = false;
    while (!ended && clock.elapsed() < timeoutMs) {
        // Output is read as it comes, so a command that writes much never waits for the reader.
        // Its end closes the pipe, which wakes the wait; the process is gone a moment later.
        pollfd p {output, POLLIN, 0};
        if (closed)
            ::poll(nullptr, 0, 1);
        else
            ::poll(&p, 1, int(qBound<qint64>(1, timeoutMs - clock.elapsed(), kPollMs)));
        closed = readAvailable(output, &result.output) || closed;
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w < 0 && errno == ECHILD)
            status = -1; // reaped elsewhere: how it ended is unknown
        ended = w == pid || (w < 0 && errno == ECHILD);
    }
    if (!ended) {
        qWarning("command %s did not end within %d ms", qUtf8Printable(argv.first()), timeoutMs);
        ::kill(pid, SIGKILL);
        QElapsedTimer killed;
        killed.start();
        while (::waitpid(pid, &status, WNOHANG) == 0 && killed.elapsed() < kKillMs)
            ::poll(nullptr, 0, 1);
    }
    readAvailable(output, &result.output);
    ::close(output);
    result.finished = ended;
    if (ended && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

bool CommandRunner::startDetached(const QStringList& argv)
{
    if (argv.isEmpty())
        return false;
    if (changesMachine(argv) && !recordFile().isEmpty())
        return record(argv);
    return QProcess::startDetached(argv.first(), argv.mid(1));
}

QProcess* CommandRunner::startBackground(const QStringList& argv, QObject* owner)
{
    if (argv.isEmpty())
        return nullptr;
    if (changesMachine(argv) && !recordFile().isEmpty()) {
        record(argv);
        return nullptr;
    }
    auto* process = new QProcess(owner);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(argv.first(), argv.mid(1));
    if (!process->waitForStarted(5000)) {
        qWarning("command %s did not start", qUtf8Printable(argv.first()));
        delete process;
        return nullptr;
    }
    // Gone with its owner, or once it has ended and been reaped.
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     &QObject::deleteLater);
    return process;
}

bool CommandRunner::start(QProcess* process, const QStringList& argv, int startTimeoutMs)
{
    if (!process || argv.isEmpty())
        return false;
    if (changesMachine(argv) && !recordFile().isEmpty()) {
        record(argv);
        return false;
    }
    process->start(argv.first(), argv.mid(1));
    if (!process->waitForStarted(startTimeoutMs)) {
        qWarning("command %s did not start", qUtf8Printable(argv.first()));
        return false;
    }
    return true;
}
