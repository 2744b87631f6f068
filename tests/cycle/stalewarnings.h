#ifndef STALEWARNINGS_H
#define STALEWARNINGS_H

// Counts the polling thread's warning that the cycle stopped stamping its heartbeat. The thread
// writes it once per pause, so two more lines mean it went round its pause twice without a
// command on the wire.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QtGlobal>

class StaleWarnings
{
public:
    // Counts from zero until the object goes; the previous message handler is restored then.
    StaleWarnings()
    {
        QMutexLocker lock(&mutex());
        lines() = 0;
        previous() = qInstallMessageHandler(&collect);
    }
    ~StaleWarnings() { qInstallMessageHandler(previous()); }

    StaleWarnings(const StaleWarnings&) = delete;
    StaleWarnings& operator=(const StaleWarnings&) = delete;

    int count() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static int& lines()
    {
        static int n = 0;
        return n;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
    // Counts the line and passes every message on to the handler it replaced.
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && text.contains(QLatin1String("controlport_thread - main_thread > 10s will timeout exit"))) {
            QMutexLocker lock(&mutex());
            ++lines();
        }
        if (QtMessageHandler h = previous())
            h(type, context, text);
    }
};

#endif
