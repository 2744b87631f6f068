#ifndef RELAYKEEPER_H
#define RELAYKEEPER_H

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

class QProcess;

// Ends and starts the monitoring relay program in a thread of its own, so that the thread that
// asks (the GUI thread, where the moulding cycle runs) never waits for an outside command, nor for
// the fork that starts one. A job ends the relay this keeper started, by its process id (under the
// command record a killall is only written down), runs the stop commands one after the other,
// each waited for, and then starts the relay program when it is given and present. Jobs run in
// the order they were asked for; `done` reports each one's end.
class RelayKeeper : public QObject
{
    Q_OBJECT
public:
    explicit RelayKeeper(QObject* parent = nullptr);
    // Waits for the job under way, ends the relay this keeper started, and waits for that.
    ~RelayKeeper() override;

    // Queues a job and returns its number (1, 2, ...). An empty relay starts nothing.
    quint64 restart(const QList<QStringList>& stopCommands, const QStringList& relay);
    // Process id of the relay this keeper started and that still runs; 0 when there is none, and
    // from the moment a later job is asked for (that job ends it).
    qint64 relayPid() const;

signals:
    // Job `job` is over. relayPid: the relay it started; 0 when the relay program did not start;
    // -1 when it was not to be started (none given, or no executable program at that path).
    void done(quint64 job, qint64 relayPid);

private:
    // The keeper's thread.
    void runJob(quint64 job, const QList<QStringList>& stopCommands, const QStringList& relay);
    void endRelay();

    QThread m_thread;
    QObject* m_context = nullptr; // lives in m_thread: runs the jobs, owns the relay's process
    QPointer<QProcess> m_relay;   // the keeper's thread only
    mutable QMutex m_lock;        // guards the two below
    quint64 m_asked = 0;          // number of the latest job asked for
    qint64 m_pid = 0;
};

#endif // RELAYKEEPER_H
