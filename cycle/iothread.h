#ifndef IOTHREAD_H
#define IOTHREAD_H

#include <QThread>
#include <atomic>

// Polling thread of the serial I/O board. Every 5 ms it sends the board one command (a poll, or every
// 210 polls the two value reads), cuts the board's replies out of the received bytes, stores the input
// word in gDataIn, signals when the input word changed and sends the wanted output word (gDataOut)
// in the round that finds it new, answered or not, and again whenever the board reports another one.
// It stops talking to the board while the GUI thread's heartbeat is more than 10 s old and resumes
// once the heartbeat is stamped again.
class IOThread : public QThread
{
    Q_OBJECT
public:
    explicit IOThread(QObject* parent = nullptr);
    ~IOThread() override;

    // GUI thread's last heartbeat, seconds since the epoch modulo 1,000,000,000.
    std::atomic<int> mainHeartbeat{0};

    // Current time in the heartbeat's unit, from the clock in use.
    static int nowSeconds();
    // Replaces the clock (nullptr restores the system clock); lets tests age the heartbeat without
    // waiting. May be called while the thread runs.
    using Clock = int (*)();
    static void setClock(Clock clock);

signals:
    // The board reported an input word that differs from the last one (emitted after gDataIn holds it).
    void sigIOChange();

protected:
    void run() override;
};

#endif // IOTHREAD_H
