#include "app/commandrunner.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtGlobal>

namespace {

const QSet<QString>& machineCommands()
{
    // The monitoring relay and the statistics exporter (sheet_writer) are programs of the
    // project's own that change nothing outside the application directory: they run under the
    // record seam too.
    static const QSet<QString> names = {
        "reboot", "init", "sync", "date", "hwclock", "mount", "umount", "notify-send",
        "killall", "ifconfig", "ip", "route", "iwconfig", "tsc", "vidsrv_main",
        "rovid20_upnetcard.py", "ipcrm", "poweroff", "shutdown",
    };
    return names;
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
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(argv.first(), argv.mid(1));
    if (!process.waitForStarted(timeoutMs)) {
        qWarning("command %s did not start", qUtf8Printable(argv.first()));
        return result;
    }
    result.started = true;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        qWarning("command %s did not end within %d ms", qUtf8Printable(argv.first()), timeoutMs);
        process.kill();
        process.waitForFinished(1000);
    }
    result.output = process.readAll();
    if (result.finished && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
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
