#ifndef COMMANDRUNNER_H
#define COMMANDRUNNER_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class QObject;
class QProcess;

// The one way the program runs outside commands. A command is an argument vector (never a
// shell string built from data), runs with a time limit and hands back its exit code and output.
//
// Commands that change the machine (reboot, init, sync, date, mount, ...) are only recorded,
// not run, while the environment variable MOULDMON_COMMAND_LOG names a file: each one is appended
// to it as one line, its argument vector joined by single spaces.
class CommandRunner
{
public:
    struct Result {
        bool started = false;  // the program was started (or recorded)
        bool finished = false; // it ended within the time limit
        int exitCode = -1;
        QByteArray output;     // standard output and error, merged
        bool ok() const { return started && finished && exitCode == 0; }
    };

    // Runs argv[0] with the remaining arguments and waits up to timeoutMs for it to end; one that
    // runs longer is killed. The command is started without copying this process (see spawn in
    // the source), so its cost does not grow with the process's memory, and the caller's other
    // threads do not pay for it.
    static Result run(const QStringList& argv, int timeoutMs = 30000);

    // Starts argv[0] in the background; does not wait. Returns whether it started.
    static bool startDetached(const QStringList& argv);

    // Starts argv[0] as a child process that runs on in the background with its output discarded;
    // `owner` holds the process object, which reaps the child when it ends. Null when it did not
    // start, or when it is a machine-changing command that was only recorded.
    static QProcess* startBackground(const QStringList& argv, QObject* owner);

    // Starts argv[0] on the caller's process object, whose output the caller reads as it comes
    // (a ping shown line by line); waits up to startTimeoutMs for it to start. False when it did
    // not start, or when it is a machine-changing command that was only recorded.
    static bool start(QProcess* process, const QStringList& argv, int startTimeoutMs = 30000);

    // True when argv names a command that changes the machine and so is only recorded while
    // MOULDMON_COMMAND_LOG is set.
    static bool changesMachine(const QStringList& argv);

    // The record file named by MOULDMON_COMMAND_LOG, or empty.
    static QString recordFile();

private:
    static bool record(const QStringList& argv);
};

#endif // COMMANDRUNNER_H
