#include "shell/cleanstop.h"

#include "app/globals.h"
#include "channel/camerachannel.h"
#include "cycle/resstatisticsparam.h"
#include "cycle/savefialimagethread.h"
#include "shell/ravuzurovi.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <glog/logging.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

std::function<void()> CleanStop::closeBoard;

namespace {

int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gStopping = 0;
bool gStartupComplete = false;

// Only notes the signal for the GUI thread; a second one while stopping ends the process with
// the signal's default action.
void onStopSignal(int signal)
{
    if (gStopping) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
        raise(signal);
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int saved = errno;
    (void)!write(gPipe[1], &byte, 1);
    errno = saved;
}

const char* signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal";
}

} // namespace

void CleanStop::install()
{
    if (gPipe[0] >= 0)
        return;
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("stop signals cannot be taken over: no pipe");
        return;
    }
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        if (read(gPipe[0], &byte, 1) != 1)
            return;
        gStopping = 1;
        finish(signalName(byte));
        std::fflush(nullptr);
        _exit(0);
    });

    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void CleanStop::startupComplete()
{
    gStartupComplete = true;
}

void CleanStop::finish(const char* signal)
{
    qInfo("%s: the program ends", signal);
    // No more board traffic: the outputs stay as the cycle last set them.
    if (closeBoard)
        closeBoard();
    // The archiver finishes the picture it is writing.
    delete gpSaveFialImageThread;
    if (gpWin) {
        // Counters are only loaded once start-up is complete; before that there is nothing to
        // write, and writing would replace the stored ones.
        if (gStartupComplete)
            gpWin->CountWrite();
        // The hourly statistics are saved every minute; the minute so far is saved now, after
        // the counts already on their way to the database thread.
        if (gStartupComplete && gpResStatisticsParam)
            gpResStatisticsParam->saveNow();
        const CameraChannels channels = gpWin->channels();
        for (CameraChannel* ch : channels.at) {
            if (ch) {
                ch->CameraStop();
                ch->CameraClose();
            }
        }
        gpWin->FLushAll();
    }
    google::FlushLogFiles(google::GLOG_INFO);
}
