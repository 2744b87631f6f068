#ifndef LOGLINES_H
#define LOGLINES_H

// Collects the log messages that contain a text while the object lives (of one message type, or of
// any), for a test that waits for or reads the program's own log lines. The message handler it
// replaced gets every message too, and is restored when the object goes. One at a time.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogLines
{
public:
    // type < 0: messages of every type.
    explicit LogLines(const QString& text, int type = -1)
    {
        QMutexLocker lock(&state().mutex);
        state().text = text;
        state().type = type;
        state().lines.clear();
        state().previous = qInstallMessageHandler(&collect);
    }
    ~LogLines() { qInstallMessageHandler(state().previous); }

    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&state().mutex);
        return state().lines;
    }
    int count() const { return lines().size(); }
    // The last line collected, empty before one.
    QString last() const
    {
        const QStringList all = lines();
        return all.isEmpty() ? QString() : all.last();
    }

private:
    struct State
    {
        QMutex mutex;
        QString text;
        int type = -1;
        QStringList lines;
        QtMessageHandler previous = nullptr;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        State& s = state();
        {
            QMutexLocker lock(&s.mutex);
            if ((s.type < 0 || type == s.type) && message.contains(s.text))
                s.lines << message;
        }
        if (QtMessageHandler h = s.previous)
            h(type, context, message);
    }
};

#endif
