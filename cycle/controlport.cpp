#include "cycle/controlport.h"

#include "app/databasestart.h"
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

// The parameters the inputs follow: the live record, or before it is loaded the default
// parameters with the fields a load derives from their machine type.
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

ControlPort::ControlPort(QObject* parent) : ControlPort(BoardSetup::defaults(), parent) {}

ControlPort::ControlPort(const BoardSetup& startSetup, QObject* parent) : QObject(parent), m_start(startSetup)
{
    gIOID = 1;
    ComInit(followsParameters() ? gisCOM : m_start.port);
    IOResetAllOut();
    IOFlashOut();
}

ControlPort* ControlPort::openForStart()
{
    if (!gpControlIO) {
        BoardSetup::Source source = BoardSetup::Source::Defaults;
        const BoardSetup setup =
            BoardSetup::forStart(QStringLiteral("PARAM.db"), QString::fromLatin1(BoardSetup::kFile), &source);
        const char* const from[] = {"PARAM.db", BoardSetup::kFile, "the default parameters"};
        qInfo("the I/O board starts on the port and contact types of %s", from[int(source)]);
        gpControlIO = new ControlPort(setup);
        gpControlIO->IOSetOut(0, 1);  // clamping prohibited until detection runs
        gpControlIO->IOFlashOut();
        gpControlIO->startPolling();
    }
    DatabaseStart::whileWaiting = &ControlPort::keepPolled;
    return gpControlIO;
}

void ControlPort::keepPolled()
{
    if (gpControlIO)
        gpControlIO->updateThreadProtectTiming();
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

void ControlPort::applyParameters(const QString& rememberFile)
{
    m_keepStart = false;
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
    m_rememberFile = rememberFile;
    m_remembered.reset();
    BoardSetup kept;
    if (!rememberFile.isEmpty() && BoardSetup::recall(rememberFile, &kept))
        m_remembered = kept;
    rememberSetup();
}

void ControlPort::keepStartSetup()
{
    m_keepStart = true;
}

bool ControlPort::followsParameters() const
{
    return gpWPara && !m_keepStart;
}

int ControlPort::contactType(int output) const
{
    return followsParameters() ? paraInt(76 + output) : m_start.contacts[output];
}

int ControlPort::mirroredOutput() const
{
    return followsParameters() ? paraInt(142) : m_start.mirror;
}

// Keeps the board setup of the parameters in force in the file, when it differs from what the file
// holds.
void ControlPort::rememberSetup()
{
    if (m_rememberFile.isEmpty() || !followsParameters())
        return;
    const BoardSetup now = BoardSetup::of(*gpWPara);
    if (m_remembered && *m_remembered == now)
        return;
    m_remembered = now;  // a file that cannot be written is not tried at every word
    now.remember(m_rememberFile);
}

void ControlPort::IOSetOut(int index, int flag)
{
    if (index < 0 || index >= kOutputs)
        return;
    m_active = (m_active & ~(1 << index)) | ((flag != 0 ? 1 : 0) << index);
    const int bit = ((flag != 0) != (contactType(index) != 0)) ? 1 : 0;
    outputWord = (outputWord & ~(1 << index)) | (bit << index);
    const int mirror = mirroredOutput();  // output 3 follows output mirror-1
    if (mirror == index + 1)
        outputWord = (outputWord & ~(1 << 3)) | (bit << 3);
}

void ControlPort::IOResetAllOut()
{
    for (int i = 0; i < kOutputs; ++i)
        IOSetOut(i, 0);
}

void ControlPort::IOReapply()
{
    // Output 3 first: where it mirrors another output, that output's write sets it last.
    const int active = m_active;
    IOSetOut(3, (active >> 3) & 1);
    for (int i = 0; i < kOutputs; ++i)
        if (i != 3)
            IOSetOut(i, (active >> i) & 1);
    IOFlashOut();
}

void ControlPort::IOFlashOut()
{
    rememberSetup();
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

    // Standard machine: the safety door opening (input 1 going inactive) lifts the alarm output. The
    // opening is noted for the cycle, which takes the alarm output off in the word of the event that
    // read it (takeDoorOpened): no word leaves in the middle of that event.
    if (paraInt(166) == 0) {
        const bool door = (inputSnapshot >> 1) & 1;
        const bool oldDoor = previousLevel[1];
        const bool opened = inputPolarity(1) ? (!oldDoor && door) : (oldDoor && !door);
        if (opened) {
            m_doorOpened = true;
            gisSafeDoorOpen = true;
        }
    }

    if (pos >= 0 && pos < kLevels)
        previousLevel[pos] = (inputSnapshot >> pos) & 1;
    return result;
}

bool ControlPort::takeDoorOpened()
{
    const bool opened = m_doorOpened;
    m_doorOpened = false;
    return opened;
}

void ControlPort::IOReArm(int pos)
{
    if (pos >= 0 && pos < kLevels)
        previousLevel[pos] = inputPolarity(pos) != 0;  // the raw level of an inactive input
}

void ControlPort::updateThreadProtectTiming()
{
    if (pollThread)
        pollThread->mainHeartbeat = IOThread::nowSeconds();
}
