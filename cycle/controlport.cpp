#include "cycle/controlport.h"

#include "app/globals.h"
#include "app/posix_qextserialport.h"
#include "app/serialcom.h"
#include "app/wizardpara.h"
#include "cycle/iothread.h"

#include <QMutexLocker>

ControlPort* gpControlIO = nullptr;
std::function<void()> ControlPort::cyclePass;
QObject* ControlPort::cycleOwner = nullptr;

namespace {

enum { kOutputs = 9, kLevels = 16 };

// The parameters the board link follows: the live record, or before it is loaded the default
// parameters with the fields a load derives from their machine type (the contact types of the
// extra NG outputs among them).
const WizardPara& parameters()
{
    if (gpWPara)
        return *gpWPara;
    static const WizardPara defaults = [] {
        WizardPara para;
        para.DeriveMachineType(nullptr);
        return para;
    }();
    return defaults;
}

// Polarity of input i: non-zero means the input is active while its raw bit is 0. Only inputs 0..7
// have a polarity setting; the others are active high.
int inputPolarity(int i)
{
    return (i >= 0 && i < 8) ? parameters().inInvert[i] : 0;
}

int paraInt(int index)
{
    return parameters()[index];
}

}  // namespace

ControlPort::ControlPort(QObject* parent) : QObject(parent)
{
    gIOID = 1;
    ComInit();
    IOResetAllOut();
    IOFlashOut();
}

ControlPort::~ControlPort()
{
    delete pollThread;  // asks the loop to end and waits for it
    pollThread = nullptr;
    if (gpControlIO == this)
        gpControlIO = nullptr;
}

void ControlPort::startPolling()
{
    if (!pollThread)
        pollThread = new IOThread();  // one polling thread per port
    if (!pollThread->isRunning())
        pollThread->start(QThread::InheritPriority);
}

void ControlPort::InitIOThread()
{
    if (pollThread && pollThread->isRunning())
        updateThreadProtectTiming();  // as fresh as the heartbeat a new thread starts with
    else
        startPolling();
    if (!m_cycleConnection && cycleOwner && cyclePass)
        m_cycleConnection = connect(pollThread, &IOThread::sigIOChange, cycleOwner, cyclePass);
}

void ControlPort::applyParameters()
{
    if (!gpCom || gpCom->portName() != ComPortName()) {
        // The thread must not touch the port while it is replaced.
        const bool polling = pollThread && pollThread->isRunning();
        if (polling) {
            pollThread->requestInterruption();
            pollThread->wait();
        }
        ComInit();
        if (polling)
            pollThread->start(QThread::InheritPriority);
    }
    IOResetAllOut();
}

void ControlPort::IOSetOut(int index, int flag)
{
    if (index < 0 || index >= kOutputs)
        return;
    const int bit = ((flag != 0) != (paraInt(76 + index) != 0)) ? 1 : 0;
    outputWord = (outputWord & ~(1 << index)) | (bit << index);
    const int mirror = paraInt(142);  // output 3 follows output mirror-1
    if (mirror == index + 1)
        outputWord = (outputWord & ~(1 << 3)) | (bit << 3);
}

void ControlPort::IOResetAllOut()
{
    for (int i = 0; i < kOutputs; ++i)
        IOSetOut(i, 0);
}

void ControlPort::IOFlashOut()
{
    {
        QMutexLocker lock(pMutexIO);
        gDataOut = outputWord;
    }
    if (outputWord != m_published) {
        m_published = outputWord;
        emit sigIOChange();
    }
}

int ControlPort::IOState(int isOutput, int index)
{
    if (index < 0 || index >= kLevels)
        return 0;
    if (isOutput)
        return (outputWord >> index) & 1;
    const int raw = (inputSnapshot >> index) & 1;
    return inputPolarity(index) ? 1 - raw : raw;
}

bool ControlPort::IOInTrigger(int pos)
{
    {
        QMutexLocker lock(pMutexIO);
        inputSnapshot = gDataIn;
    }
    const int merge = paraInt(123);  // input 3 also counts as input merge-1
    if (merge >= 1 && merge <= 3)
        inputSnapshot |= ((inputSnapshot >> 3) & 1) << (merge - 1);

    bool result = false;
    if (pos >= 0 && pos < kLevels) {
        const bool level = (inputSnapshot >> pos) & 1;
        const bool old = previousLevel[pos];
        result = inputPolarity(pos) ? (old && !level) : (!old && level);
    }

    // Standard machine: the safety door opening (input 1 going inactive) lifts the alarm output.
    if (paraInt(166) == 0) {
        const bool door = (inputSnapshot >> 1) & 1;
        const bool oldDoor = previousLevel[1];
        const bool opened = inputPolarity(1) ? (!oldDoor && door) : (oldDoor && !door);
        if (opened) {
            if (outputWord & (1 << 2))
                IOSetOut(2, 0);
            IOFlashOut();
            gisSafeDoorOpen = true;
        }
    }

    if (pos >= 0 && pos < kLevels)
        previousLevel[pos] = (inputSnapshot >> pos) & 1;
    return result;
}

void ControlPort::updateThreadProtectTiming()
{
    if (pollThread)
        pollThread->mainHeartbeat = IOThread::nowSeconds();
}
