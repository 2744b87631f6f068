/*
 * Runs relay jobs one at a time on a private thread. Callers only queue work through m_context,
 * whose event loop there keeps the order; the process id and latest job number are shared under
 * m_lock, and done is emitted from that thread.
 */
#include "network/relaykeeper.h"

#include <QFileInfo>
#include <QProcess>

#include "app/commandrunner.h"

namespace {

// How long a stop command, and the end of the relay killed by its process id, may take.
const int kStopCommandMs = 5000;
const int kRelayEndMs = 2000;

} // namespace

RelayKeeper::RelayKeeper(QObject* parent) : QObject(parent)
{
    // Created without a parent, since an object with one cannot move to another thread.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("relay keeper"));
    m_thread.start();
}

RelayKeeper::~RelayKeeper()
{
    // Blocks until the jobs queued earlier have run too, so the keeper must not be destroyed from
    // its own thread.
    QMetaObject::invokeMethod(m_context, [this] { endRelay(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

quint64 RelayKeeper::restart(const QList<QStringList>& stopCommands, const QStringList& relay)
{
    quint64 job = 0;
    {
        QMutexLocker lock(&m_lock);
        job = ++m_asked;
        m_pid = 0;
    }
    QMetaObject::invokeMethod(
        m_context, [this, job, stopCommands, relay] { runJob(job, stopCommands, relay); }, Qt::QueuedConnection);
    return job;
}

qint64 RelayKeeper::relayPid() const
{
    QMutexLocker lock(&m_lock);
    return m_pid;
}

void RelayKeeper::endRelay()
{
    if (!m_relay)
        return;
    m_relay->kill();
    m_relay->waitForFinished(kRelayEndMs);
    // Deleting the process clears the QPointer, so a second call returns early.
    delete m_relay.data();
}

void RelayKeeper::runJob(quint64 job, const QList<QStringList>& stopCommands, const QStringList& relay)
{
    endRelay();
    for (const QStringList& command : stopCommands)
        CommandRunner::run(command, kStopCommandMs);
    qint64 pid = -1;
    if (!relay.isEmpty() && QFileInfo(relay.first()).isExecutable()) {
        m_relay = CommandRunner::startBackground(relay, m_context);
        pid = m_relay ? m_relay->processId() : 0;
    }
    if (pid > 0) {
        // A relay that ends by itself no longer counts as running.
        connect(m_relay.data(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), m_context,
                [this, pid] {
                    QMutexLocker lock(&m_lock);
                    // The id is compared so that an old relay's end cannot clear a newer one's id.
                    if (m_pid == pid)
                        m_pid = 0;
                });
    }
    {
        QMutexLocker lock(&m_lock);
        // If job 2 is asked for while job 1 runs, m_asked is 2 and job 1 leaves m_pid at 0.
        if (job == m_asked)
            m_pid = qMax<qint64>(pid, 0);
    }
    emit done(job, pid);
}
