#ifndef SIMBOARD_H
#define SIMBOARD_H

// Drives the board simulator (the boardsim program) from a test or a benchmark: starts it, learns the
// path of its pseudo-terminal, sends it control lines and collects its log lines.

#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

class SimBoard
{
public:
    struct Event
    {
        double time = 0;    // seconds of the monotonic clock, as the simulator prints them
        QString kind;       // rx, skip, tx, outputs, inputs, state, error
        QStringList args;   // the words after the kind
        int arg(int i) const { return i < args.size() ? args[i].toInt(nullptr, 0) : -1; }
    };

    explicit SimBoard(const QString& program, const QStringList& arguments = {})
    {
        m_proc.setProgram(program);
        m_proc.setArguments(arguments);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_proc, &QProcess::readyReadStandardOutput, [this] { collect(); });
        m_proc.start();
        if (!m_proc.waitForStarted(kMomentMs))
            return;
        waitFor([this] { return !m_path.isEmpty(); }, kMomentMs);
    }

    ~SimBoard()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            send("quit");
            if (!m_proc.waitForFinished(2000)) {
                m_proc.kill();
                m_proc.waitForFinished(2000);
            }
        }
    }

    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    // Path of the simulator's pseudo-terminal; empty when it did not start.
    QString path() const { return m_path; }

    void send(const QString& line)
    {
        m_proc.write((line + "\n").toUtf8());
        m_proc.waitForBytesWritten(1000);
    }

    // Leaves the board's output word at word, as a host that went away without a word more left
    // it: writes command 1 to the line itself and waits until the board took it.
    bool leaveOutputs(int word)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return false;
        unsigned char frame[6] = {0x5F, 1, static_cast<unsigned char>(word & 0xFF),
                                  static_cast<unsigned char>((word >> 8) & 0xFF), 0, 0xF5};
        frame[4] = static_cast<unsigned char>(frame[0] + frame[1] + frame[2] + frame[3]);
        const bool written = ::write(fd, frame, sizeof frame) == ssize_t(sizeof frame);
        ::close(fd);
        return written && waitFor([&] { return outputWord() == (word & 0x3FF); }, kMomentMs);
    }

    // Writes a reply frame of the board as raw bytes, with the check byte computed here.
    void sendReply(int type, int d2, int d3, int d4, int d5) { send("raw " + replyHex(type, d2, d3, d4, d5)); }

    static QString replyHex(int type, int d2, int d3, int d4, int d5, int checkDelta = 0)
    {
        const int b[6] = {0x5F, type & 0xFF, d2 & 0xFF, d3 & 0xFF, d4 & 0xFF, d5 & 0xFF};
        int sum = 0;
        for (int v : b)
            sum += v;
        QStringList hex;
        for (int v : b)
            hex << QString::number(v, 16);
        hex << QString::number((sum + checkDelta) & 0xFF, 16) << "f5";
        return hex.join(' ');
    }

    static QString statusHex(int in, int out) { return replyHex(2, in & 0xFF, (in >> 8) & 3, out & 0xFF, (out >> 8) & 3); }

    const QVector<Event>& events() const { return m_events; }

    // Commands received so far, in order (cmd, value).
    QVector<QPair<int, int>> commands() const
    {
        QVector<QPair<int, int>> out;
        for (const Event& e : m_events)
            if (e.kind == "rx")
                out.append({e.arg(0), e.arg(1)});
        return out;
    }

    // The output words the board took from event index from on, the contact inversions taken out.
    QVector<int> outputWordsSince(int from, int inversion) const
    {
        QVector<int> words;
        for (int i = from; i < m_events.size(); ++i)
            if (m_events[i].kind == "outputs")
                words << ((m_events[i].arg(0) ^ inversion) & 0xFF);
        return words;
    }

    // The board's output word now, the contact inversions taken out; -1 without an answer.
    int outputWord(int inversion)
    {
        int out = -1;
        if (!state(nullptr, &out))
            return -1;
        return (out ^ inversion) & 0xFF;
    }

    int count(const QString& kind) const
    {
        int n = 0;
        for (const Event& e : m_events)
            n += e.kind == kind;
        return n;
    }

    // Asks the simulator for its words and waits for the answer; false on timeout.
    bool state(int* in, int* out)
    {
        const int before = count("state");
        send("state");
        if (!waitFor([&] { return count("state") > before; }, kMomentMs))
            return false;
        for (int i = m_events.size() - 1; i >= 0; --i) {
            if (m_events[i].kind == "state") {
                if (in)
                    *in = m_events[i].arg(1);
                if (out)
                    *out = m_events[i].arg(3);
                return true;
            }
        }
        return false;
    }

    // True once the host read input i at level from event index from on: the simulator sent it in
    // a status reply and then took the host's next command.
    bool inputRead(int from, int i, bool level, int timeoutMs = kMomentMs)
    {
        return waitFor(
            [&] {
                bool sent = false;
                for (int e = from; e < m_events.size(); ++e) {
                    if (m_events[e].kind == "tx")
                        sent = ((m_events[e].arg(1) >> i) & 1) == int(level);
                    else if (sent && m_events[e].kind == "rx")
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

    // Waits until n more commands arrived.
    bool waitCommands(int n, int timeoutMs = kMomentMs)
    {
        const int target = count("rx") + n;
        return waitFor([&] { return count("rx") >= target; }, timeoutMs);
    }

    // The output word the simulator last reported taking (0 before any).
    int outputWord() const
    {
        for (int i = m_events.size() - 1; i >= 0; --i)
            if (m_events[i].kind == "outputs")
                return m_events[i].arg(0);
        return 0;
    }

    // Waits until the simulator reports the output word `word` (low eight bits), reading only its
    // output: the event loop does not run, so a caller inside an event handler is not re-entered.
    bool waitOutputWord(int word, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while ((outputWord() & 0xFF) != (word & 0xFF)) {
            if (deadline.hasExpired() || m_proc.state() == QProcess::NotRunning)
                return false;
            m_proc.waitForReadyRead(20);
        }
        return true;
    }

    // Runs the event loop (queued signals, the simulator's output) until done() or the time is up.
    // It sleeps in the event loop between events, woken at least every 2 ms for conditions that
    // come without an event (files, other processes), so a waiting test leaves the cores to the
    // program it watches.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        QTimer tick;
        tick.start(2);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    void clearEvents() { m_events.clear(); }

private:
    void collect()
    {
        m_partial += m_proc.readAllStandardOutput();
        int nl;
        while ((nl = m_partial.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_partial.left(nl)).trimmed();
            m_partial.remove(0, nl + 1);
            if (m_path.isEmpty()) {
                m_path = line;
                continue;
            }
            QStringList words = line.split(' ', Qt::SkipEmptyParts);
            if (words.size() < 2)
                continue;
            Event e;
            e.time = words.takeFirst().toDouble();
            e.kind = words.takeFirst();
            e.args = words;
            m_events.append(e);
        }
    }

    QProcess m_proc;
    QByteArray m_partial;
    QString m_path;
    QVector<Event> m_events;
};

#endif // SIMBOARD_H
