#ifndef LOGMANAGER_H
#define LOGMANAGER_H

#include <QObject>
#include <QString>

// Sets up the log files under ./vez_net/workspace/log/ (glog), tidies what earlier runs left
// there and routes the toolkit's message functions into glog. Created once at start-up.
class LogManager : public QObject
{
    Q_OBJECT
public:
    explicit LogManager(QObject* parent = nullptr);

    static LogManager* __instance;

    // The start-up pass over the log directory: renames the last run's INFO file into the
    // numbered form, removes its other files and keeps at most 50 numbered files.
    static void clearup_cachelogfile();

    // Removes the oldest files of dir while more than keep plain files are in it.
    static void limitFiles(const QString& dir, int keep);

    static void outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& msg);
};

// Failure writer handed to glog: writes the crash report to the standard error, the INFO log and
// the ERROR log (made when the run had logged no error yet). It runs inside the crash handler, so
// it only makes plain system calls: no allocation and no log lock that the crash may be holding.
void SignalHandle(const char* data, int size);

#endif // LOGMANAGER_H
