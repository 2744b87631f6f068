#include "cycle/iothread.h"

#include "app/globals.h"
#include "app/posix_qextserialport.h"
#include "app/serialcom.h"
#include "cycle/ioreplyparser.h"

#include <QDateTime>
#include <QMutexLocker>

namespace {

enum {
    kCmdSetOutputs = 1,
    kCmdPoll = 2,
    kCmdReadValuesLow = 3,
    kCmdReadValuesHigh = 4,
    kReplyStatus = 2,
    kReplyValueLow = 3,
    kReplyValueHigh = 4,
    kPollPeriodMs = 5,
    kStaleSeconds = 10,
    kStalePauseMs = 1000,
    kValueCount = sizeof gFTemp / sizeof gFTemp[0],
};

int systemClock()
{
    return static_cast<int>(QDateTime::currentSecsSinceEpoch() % 1000000000);
}

std::atomic<IOThread::Clock> gClock{&systemClock};

}  // namespace

IOThread::IOThread(QObject* parent) : QThread(parent) {}

IOThread::~IOThread()
{
    requestInterruption();
    wait();
}

int IOThread::nowSeconds()
{
    return gClock.load()();
}

void IOThread::setClock(Clock clock)
{
    gClock.store(clock ? clock : &systemClock);
}

void IOThread::run()
{
    IOReplyParser parser;       // receive buffer sData with its fill length
    char readBuf[IOReplyParser::BufferSize];  // sDataB: one read from the port
    int pollCount = 0;          // sCT
    int valueIndex = 0;         // sCTIdx: where the next value reply goes in gFTemp

    mainHeartbeat = nowSeconds();
    // The word last sent; at the start the word wanted then, which a board that reports another
    // one gets as below.
    int sent;
    {
        QMutexLocker lock(pMutexIO);
        sent = gDataOut;
    }

    while (!isInterruptionRequested()) {
        if (nowSeconds() - mainHeartbeat.load() > kStaleSeconds) {
            qWarning("controlport_thread - main_thread > 10s will timeout exit");
            for (int slept = 0; slept < kStalePauseMs && !isInterruptionRequested(); slept += 50)
                msleep(50);
            continue;
        }

        int wanted;
        {
            QMutexLocker lock(pMutexIO);
            wanted = gDataOut;
        }

        if (gIOID && gpCom) {
            bool resend = false;
            // Take the waiting bytes in portions that fit the buffer, so a burst larger than the buffer
            // is parsed in turn instead of being cut off.
            for (;;) {
                const qint64 waiting = gpCom->bytesAvailable();
                if (waiting <= 0)
                    break;
                const qint64 want = qMin<qint64>(waiting, parser.freeSpace());
                const qint64 got = gpCom->read(readBuf, want);
                if (got <= 0)
                    break;
                parser.append(readBuf, static_cast<int>(got));

                IOReplyParser::Frame frame;
                while (parser.next(frame)) {
                    if (frame.type == kReplyStatus) {
                        const int in = frame.inputWord();
                        bool changed;
                        {
                            QMutexLocker lock(pMutexIO);
                            changed = in != gDataIn;
                            gDataIn = in;
                        }
                        if (changed)
                            emit sigIOChange();
                        if (frame.outputWord() != wanted)
                            resend = true;
                    } else if (frame.type == kReplyValueLow || frame.type == kReplyValueHigh) {
                        // More value replies than entries since the last read command are dropped.
                        if (valueIndex >= 0 && valueIndex < kValueCount) {
                            QMutexLocker lock(pMutexIO);
                            gFTemp[valueIndex++] = frame.value();
                        }
                    }
                }
            }
            // Each new word goes out in the round that finds it, whether or not the board has
            // answered since: a word that lasts less than the board's silence (a loaded machine,
            // a busy board) still reaches it, in order. A board that reports another word gets the
            // wanted one again.
            if (wanted != sent || resend)
                ComSend(kCmdSetOutputs, wanted);
            sent = wanted;

            ++pollCount;
            if (pollCount == 200) {
                valueIndex = 0;
                ComSend(kCmdReadValuesLow, 0);
            } else if (pollCount == 210) {
                valueIndex = 8;
                ComSend(kCmdReadValuesHigh, 0);
                pollCount = 0;
            } else {
                ComSend(kCmdPoll, 0);
            }
        }
        msleep(kPollPeriodMs);
    }
}
