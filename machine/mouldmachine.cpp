/*
 * Owns the cycle's state, the live and edit parameter sets, the opened camera channels and the
 * MouldCycle that works on them. The cycle timer and the board's changes drive the cycle through
 * runPass, the other timers call their own cycle handlers, and most operator commands are passed
 * straight on to the cycle. loadParameters sets the globals gpWPara and gpWParaBak to this
 * machine's sets. attach must come before start and before the forwarded commands, because these
 * use m_cycle directly; detach undoes it, and the destructor calls detach first.
 */
#include "machine/mouldmachine.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"
#include "cycle/mouldcycle.h"
#include "vision/cammerframes.h"

#include <QTimer>

MachineFace::~MachineFace() = default;

MouldMachine::MouldMachine(QObject* parent) : QObject(parent)
{
    m_state.createTimers(this);
    // The colour table of grey frames written as pictures.
    m_greyTable = CammerFrames::GreyTable();
    // The state keeps only a pointer, so the table is a member and must live as long as the state
    // is used.
    m_state.greyTable = &m_greyTable;
}

MouldMachine::~MouldMachine()
{
    // Nothing of the cycle runs after the machine.
    detach();
    // A board that was already open when this machine took it is left open for its owner.
    if (m_ownsPort)
        closeBoard();
    // The sets are freed with the members after this body, so the globals must not keep pointing
    // at them. A global that by now points at another set is left alone.
    if (gpWPara == m_live.get())
        gpWPara = nullptr;
    if (gpWParaBak == m_edit.get())
        gpWParaBak = nullptr;
}

void MouldMachine::openBoard()
{
    // The board is opened once: a later call (the window's start step on main's machine) takes
    // it as it is, and the machine stays its owner.
    if (m_port)
        return;
    // Ownership is settled before openForStart runs: a board already in gpControlIO is used but
    // not owned.
    m_ownsPort = gpControlIO == nullptr;
    m_port = ControlPort::openForStart();
}

void MouldMachine::keepBoardPolled()
{
    ControlPort::keepPolled();
}

void MouldMachine::followBoardParameters(bool parametersRead)
{
    if (!m_port)
        return;
    if (parametersRead)
        m_port->applyParameters(QString::fromLatin1(BoardSetup::kFile));
    else
        m_port->keepStartSetup();
    m_port->IOSetOut(0, 1);
    m_port->IOFlashOut();
}

void MouldMachine::connectBoardInputs()
{
    if (m_port)
        m_port->InitIOThread();
}

void MouldMachine::closeBoard()
{
    // The board is deleted only while gpControlIO still names it; otherwise just this machine's
    // pointer is dropped.
    if (m_port && gpControlIO == m_port) {
        delete m_port;
        gpControlIO = nullptr;
    }
    m_port = nullptr;
    m_ownsPort = false;
}

// ---- start-up steps ----

void MouldMachine::loadParameters()
{
    m_live = std::make_unique<WizardPara>();
    gpWPara = m_live.get();
    // A negative result leaves stageFlag as it was.
    const int firstStage = gpWPara->LoadDatafromFile();
    if (firstStage >= 0)
        m_state.stageFlag = firstStage;
    m_edit = std::make_unique<WizardPara>();
    gpWParaBak = m_edit.get();
    // Gives 0 to 3: prodDetectOn chooses 0 or 1, and machine type 1 or 2 with moldSelect 1 adds 2.
    // For example, prodDetectOn 0, machineType 2 and moldSelect 1 give 3.
    m_state.currentDetect = (gpWPara->prodDetectOn == 1) ? 0 : 1;
    if ((gpWPara->machineType == 1 || gpWPara->machineType == 2) && gpWPara->moldSelect == 1)
        m_state.currentDetect += 2;
}

// Both the cycle and the scope object must exist before connectTimers, which captures the first
// and publishes the second as cycleOwner. Call detach before attaching again.
void MouldMachine::attach(CycleHooks& hooks)
{
    m_cycle = std::make_unique<MouldCycle>(m_state, m_channels, hooks);
    m_cycleScope = std::make_unique<QObject>();
    connectTimers();
}

// The order matters: timers are stopped and disconnected first, then the board's callbacks end,
// and only then is the cycle destroyed, so no handler can reach a deleted cycle. Calling it again,
// or without a cycle attached, does nothing harmful.
void MouldMachine::detach()
{
    for (QTimer* timer : findChildren<QTimer*>()) {
        timer->stop();
        disconnect(timer, nullptr, this, nullptr);
    }
    // These two are shared by all machines, so they are cleared only while they still belong to
    // this one.
    if (m_cycleScope && ControlPort::cycleOwner == m_cycleScope.get()) {
        ControlPort::cycleOwner = nullptr;
        ControlPort::cyclePass = nullptr;
    }
    // The polling thread's input changes, those already on their way included, end here.
    m_cycleScope.reset();
    m_cycle.reset();
}

void MouldMachine::buildChannels()
{
    CameraManager* manager = CameraManager::_instance;
    // This destroys the channels of an earlier build, so their pointers must not be used from here
    // on.
    m_ownChannels.clear();
    numCamera = 0;
    CameraChannels set;
    // Opens at most the first 8 records and packs the channels that open without gaps. If the
    // second of three records fails, the first gets place 0 and the third place 1; the failed
    // channel is destroyed at once.
    auto open = [&](const QVector<_cameraInfo>& records, bool keepOpened) {
        QVector<_cameraInfo> opened;
        const int n = qMin(int(records.size()), 8);
        for (int j = 0; j < n; ++j) {
            std::unique_ptr<CameraChannel> channel = manager->openChannel(numCamera, records[j]);
            if (!channel->cameraOpened)
                continue;
            opened.append(records[j]);
            set.at[numCamera++] = channel.get();
            m_ownChannels.push_back(std::move(channel));
        }
        // The list is cut down to the opened records, so that record i belongs to channel i. It is
        // replaced only after the loop because records may refer to this same list.
        if (keepOpened)
            manager->cameras = opened;
    };
    if (manager) {
        open(manager->cameras, true);
        qInfo("kvnbug: found camera count %d", numCamera);
        // With no camera opened, the list is filled again by findSumulateCameras. numCamera is
        // still 0, so these channels also start at place 0.
        if (numCamera == 0) {
            manager->cameras.clear();
            manager->findSumulateCameras();
            open(manager->cameras, false);
        }
        manager->checkCameraCount();
    }
    useChannels(set);
}

void MouldMachine::useChannels(const CameraChannels& channels)
{
    m_channels = channels;
    // Before attach there is no cycle to tell; the one built later is given m_channels.
    if (m_cycle)
        m_cycle->useChannels(channels);
    // The cycle prohibits clamping before anything else hears of a loss.
    for (int c = 0; c < 8; ++c)
        if (CameraChannel* ch = channels[c])
            connect(ch, &CameraChannel::lost, this, [this] {
                // Tested when the loss arrives, since the channels can outlive the cycle after
                // detach.
                if (m_cycle)
                    m_cycle->LostCameraInterlock();
            });
}

void MouldMachine::connectTimers()
{
    // The handlers below hold this raw pointer, so their connections must not outlast the cycle;
    // detach cuts them.
    MouldCycle* c = m_cycle.get();
    CycleState& s = m_state;
    connect(s.cycleTimer, &QTimer::timeout, this, &MouldMachine::runPass);
    connect(s.inputTimeoutTimer, &QTimer::timeout, this, [c] { c->InCheck(); });
    for (int v = 0; v < 8; ++v)
        connect(s.delayTimers[v], &QTimer::timeout, this, [c, v] { c->TimerUp(v); });
    for (int i = 0; i < 8; ++i)
        connect(s.debounceTimers[i], &QTimer::timeout, this, [c, i] { c->TimerCheckInput(i); });
    connect(s.freshFramesTimer, &QTimer::timeout, this, [c] { c->TimerFreshFrames(); });
    connect(s.resultShowTimer, &QTimer::timeout, this, [c] { c->TimerShow(); });
    connect(s.ngOutputTimer, &QTimer::timeout, this, [c] { c->OutTimerOutNG(); });
    connect(s.clampLockTimer, &QTimer::timeout, this, [c] { c->OutTimerNotAllowClose(); });
    connect(s.reserveOutputTimer, &QTimer::timeout, this, [c] { c->OutTimerReserveOutput(); });
    connect(s.ejectLockTimer, &QTimer::timeout, this, [c] { c->OutTimerNotAllowThimble(); });
    connect(s.delayOutput3Timer, &QTimer::timeout, this, [c] { c->SlotTimerDelayOutput3(); });
    connect(s.clearAlarmTimer, &QTimer::timeout, this, [c] { c->SlotClearNGAlarm(); });
    // An input change runs a pass at once; so does a change of the published output word.
    ControlPort::cycleOwner = m_cycleScope.get();
    ControlPort::cyclePass = [this] { runPass(); };
}

void MouldMachine::runPass()
{
    // The pass is finished before passed is emitted, so listeners see the state it left.
    m_cycle->Run();
    emit passed();
}

void MouldMachine::start()
{
    m_cycle->StartDetection();
    for (bool& flag : m_state.ngOutputFlags)
        flag = false;
    m_state.retrainState = 0;
    m_state.relearntUnderManual = false;
    m_state.pendingPoint = gDNum;
    m_state.cycleTime = 0;
    // The stamp and the cleared counters must be in place before the timer starts the first pass.
    m_state.cycleStartStamp = mouldcycle::tenthsNow();
    m_state.cycleTimer->start(5);
    // A change of the published word runs a pass at once, for as long as the cycle lives.
    if (m_port)
        connect(m_port, &ControlPort::sigIOChange, m_cycleScope.get(), [this] {
            // Restarting the timer with 1 ms leaves the pass to the event loop, and changes
            // arriving close together share one tick. The queued connection has m_cycleScope as
            // its context, so calls still waiting are dropped when detach destroys it.
            m_state.cycleTimer->start(1);
            emit outputsPublished();
        }, Qt::QueuedConnection);
}

void MouldMachine::runWithoutParameters(const QString& why)
{
    m_state.withoutParameters = true;
    QString& cause = m_state.withoutParametersCause;
    // Causes add up in the order they are reported: "a" and then "b" give "a, b".
    cause += (cause.isEmpty() ? QString() : QStringLiteral(", ")) + why;
}

MouldCycle& MouldMachine::cycle()
{
    return *m_cycle;
}

CycleState& MouldMachine::state()
{
    return m_state;
}

// ---- MachineFace ----

const CycleState& MouldMachine::cycleState() const
{
    return m_state;
}

CameraChannels MouldMachine::channels() const
{
    return m_channels;
}

int MouldMachine::boardState(int kind, int i) const
{
    // Without a board every state reads as 0.
    return m_port ? m_port->IOState(kind, i) : 0;
}

void MouldMachine::cameraLost()
{
    m_cycle->LostCamera();
}

void MouldMachine::startStop()
{
    m_cycle->SlotStartStop();
}

void MouldMachine::startDetection()
{
    m_cycle->StartDetection();
}

void MouldMachine::manualCheck(int point)
{
    m_cycle->SlotManualTrig(point);
}

// The screen changes only what is its own: an NG alarm stop belongs to the cycle, which alone ends
// it by its own steps.
void MouldMachine::areaSetting(bool on)
{
    if (m_state.resultState == ResultState::NgAlarmStop)
        return;
    m_state.resultState = on ? ResultState::AreaSetting : ResultState::None;
}

void MouldMachine::resumeDetection()
{
    // The alarm stop blocks this too. Otherwise only runState changes, and resultState keeps its
    // value.
    if (m_state.resultState == ResultState::NgAlarmStop)
        return;
    m_state.runState = RunState::Detecting;
}

void MouldMachine::resample(int camera)
{
    m_cycle->Resample(camera);
}

bool MouldMachine::reDetect(int point, int alarm)
{
    return m_cycle->ReDetectPoint(point, alarm);
}

bool MouldMachine::reDetectionWaits() const
{
    // A negative point means that no repeated detection is pending.
    return m_cycle->opening().reDetect.point >= 0;
}

bool MouldMachine::dontDetect(int camera, int point, int alarm)
{
    return m_cycle->DontDetect(camera, point, alarm);
}

bool MouldMachine::dontDetectAll(int point, int alarm)
{
    return m_cycle->DontDetectAll(point, alarm);
}

bool MouldMachine::templateAdded(int camera, int point, int alarm)
{
    return m_cycle->TemplateAdded(camera, point, alarm);
}

void MouldMachine::resumeAfterEditor()
{
    m_cycle->BackTrain();
}

void MouldMachine::alarmPictureLeft()
{
    m_cycle->AlarmPictureLeft();
}

void MouldMachine::productionAlarmConfirmed()
{
    m_cycle->ProductionAlarmConfirmed();
}

void MouldMachine::applySettings(const WizardPara& committed, int stage)
{
    // Both sets receive the same values, so the edit set matches what is in force. The live set
    // must be updated before IOReapply below, which is to work with the new wiring.
    if (gpWParaBak)
        *gpWParaBak = committed;
    if (gpWPara)
        *gpWPara = committed;
    // A negative stage keeps the current one.
    if (stage >= 0)
        m_state.stageFlag = stage;
    // The outputs keep what they mean in the wiring now in force (contact types, output mirror).
    if (m_port)
        m_port->IOReapply();
}

void MouldMachine::keepRawFrames(bool on)
{
    m_state.saveRawFrames = on;
}

void MouldMachine::setCameraSpeed()
{
    m_cycle->CameraSetSpeed();
}

void MouldMachine::showCamera(int camera)
{
    m_state.currentCamera = camera;
}
