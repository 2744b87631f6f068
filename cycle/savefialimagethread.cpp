#include "savefialimagethread.h"

SaveFialImageThread* gpSaveFialImageThread = nullptr;

SaveFialImageThread::SaveFialImageThread(QObject* parent) : QThread(parent) {}

SaveFialImageThread::~SaveFialImageThread()
{
    requestInterruption();
    wait();
    if (gpSaveFialImageThread == this)
        gpSaveFialImageThread = nullptr;
}

void SaveFialImageThread::run()
{
    // One scan of the picture slots every 100 ms.
    while (!isInterruptionRequested())
        msleep(100);
}
