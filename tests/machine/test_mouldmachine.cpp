// The machine without a window: its cycle on its own timers and the I/O board on the board
// simulator, cameras as real channels over file-camera folders (their verdicts forced), and what
// the screen asks of it through its face: start and stop, snapshots, an NG alarm handled from the
// ROI editor, the production-count alarm, settings, resampling. Also the channels it builds from
// the camera records, the parameters it loads, the order in which a camera's loss is heard, the
// board it opens once and owns, and the board's input changes that end with the cycle.

#include "app/appdefaults.h"
#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"
#include "cycle/mouldcycle.h"
#include "machine/mouldmachine.h"

#include "camera/filecamtest.h"
#include "channel/filecamchannels.h"
#include "cycle/cyclehost.h"
#include "cycle/simboard.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace {

enum Out { Clamp = 1, Eject = 2, Alarm = 4 };

// The machine over two cameras whose verdicts a test forces, on the board simulator: detection
// started and the board's input changes running the cycle, as the program has it.
class MachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        para.prodDetectOn = 1;
        para.trigInDelay[0] = 2;  // every word of the cycle lasts long enough for the wire
        int stage = -1;
        gDNum = para.DeriveMachineType(&stage);
        gpWPara = &para;
        resetCycleGlobals(2);
        board = std::make_unique<SimBoard>(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim"));
        ASSERT_FALSE(board->path().isEmpty()) << "board simulator did not start";
        tty = std::make_unique<ScopedEnv>("MOULDMON_TTY", board->path().toUtf8());

        machine = std::make_unique<MouldMachine>();
        machine->attach(hooks);
        machine->useChannels(cams.set);
        machine->openBoard();
        // The board took the word it is opened with (clamping prohibited) before detection
        // starts: the start's release is the only word still to come.
        ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == Clamp; }, 10000)) << boardWord();
        machine->start();
        machine->connectBoardInputs();
        // The start has settled: its first pass read the inputs and the board took the released
        // word, so a test's index of the board's words begins after it.
        ASSERT_TRUE(SimBoard::waitFor([&] { return !state().gate.startPending; }, 10000));
        ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == 0; }, 10000)) << "the start released nothing";
    }

    void TearDown() override
    {
        machine.reset();
        gpControlIO = nullptr;
        board.reset();
        gpWPara = nullptr;
    }

    // The board's output word, and the words it took from event index from on, with the
    // contact inversions taken out: bit i = output i active.
    int boardWord() { return board->outputWord(outputInversion(para)); }
    QVector<int> wordsSince(int from) const { return board->outputWordsSince(from, outputInversion(para)); }

    // The mould opens until the cycle took the edge, then closes.
    void openMould()
    {
        const int detections = cams.detections.size();
        board->send("set 0 1");
        EXPECT_TRUE(SimBoard::waitFor(
            [&] { return cams.detections.size() > detections || state().cyclePhase == 1; }, 20000));
        board->send("set 0 0");
    }

    const CycleState& state() const { return machine->cycleState(); }
    MachineFace& face() { return *machine; }

    WizardPara para;
    RecordingHooks hooks;
    CycleCameras cams{2, &para};
    std::unique_ptr<SimBoard> board;
    std::unique_ptr<ScopedEnv> tty;
    std::unique_ptr<MouldMachine> machine;
};

// A good cycle with the mould delay: the machine's own timers run the passes and the delay, and
// the verdicts reach the wire.
TEST_F(MachineTest, AGoodCycleRunsOnTheMachinesOwnTimers)
{
    para.trigInDelay[1] = 3;
    const int from = board->events().size();
    openMould();
    const AllOf<> judged{WAIT_PART(boardWord() == 0), WAIT_PART(wordsSince(from).size() >= 3)};
    ASSERT_TRUE(SimBoard::waitFor(judged, 10000))
        << judged << "; " << ::testing::PrintToString(wordsSince(from)) << " now " << boardWord();
    EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp, 0}));
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(gAllCycleNum[0], 1);
}

// The side bar's start/stop: stopping asks (a NO changes nothing) and is recorded; starting again
// cuts the clamp for the timed cut at once.
TEST_F(MachineTest, StartAndStopAskRecordAndCutTheClampByOneRule)
{
    para.cutClampTimed = 1;
    para.clampPulse = 5;
    hooks.answer = false;
    face().startStop();
    EXPECT_EQ(state().runState, RunState::Detecting);
    hooks.answer = true;
    face().startStop();
    EXPECT_EQ(state().runState, RunState::Stopped);
    EXPECT_EQ(hooks.records.last(), gaLanStr[141][gLan]);
    face().startStop();
    EXPECT_EQ(state().runState, RunState::Detecting);
    EXPECT_EQ(hooks.records.last(), gaLanStr[142][gLan]);
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == Clamp; }, 5000));
    // Resampling from a stop starts by the same rule and marks every enabled point to learn.
    face().startStop();
    ASSERT_EQ(state().runState, RunState::Stopped);
    ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == 0; }, 5000));
    face().resample(numCamera);
    EXPECT_EQ(state().runState, RunState::Detecting);
    EXPECT_EQ(state().retrainState, 1);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(cams[c].retrainPending[0] && cams[c].retrainPending[1]) << c;
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == Clamp; }, 5000));
}

// An NG alarm of the mould point, handled as the ROI editor asks: "Don't Detect" for one camera
// only while the alarm stands, the re-detection without it, and the operator's template.
TEST_F(MachineTest, AnAlarmIsHandledThroughTheFace)
{
    cams.verdict = [](int camera, int point) { return !(point == 1 && camera == 1); };
    EXPECT_FALSE(face().dontDetect(1, 1, state().alarmId));  // no alarm: nothing is skipped
    EXPECT_FALSE(cams[1].pointFlag[1]);
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return state().resultState == ResultState::NgAlarmStop; }, 10000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == (Clamp | Alarm); }, 5000));

    // The alarm's live picture left: the alarm output goes, clamping stays prohibited.
    face().alarmPictureLeft();
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == Clamp; }, 5000));

    // Camera 2 no longer judges the mould: recorded, then judged again without it, the alarm ends.
    const int alarm = state().alarmId;
    ASSERT_TRUE(face().dontDetect(1, 1, alarm));
    EXPECT_TRUE(cams[1].pointFlag[1]);
    EXPECT_EQ(hooks.records.last(), gaLanStr[106][gLan].arg(2));
    const int runs = cams.detections.size();
    face().reDetect(1, alarm);
    EXPECT_EQ(cams.detections.mid(runs), (QVector<QPair<int, int>>{{0, 1}}));
    EXPECT_NE(state().resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(state().runState, RunState::Detecting);
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == 0; }, 5000));

    // The next alarm: a template taken from camera 2's picture keeps it out of the point; all
    // cameras not detecting ends the alarm.
    cams.verdict = [](int camera, int point) { return !(point == 1 && camera == 1); };
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return state().resultState == ResultState::NgAlarmStop; }, 10000));
    const int next = state().alarmId;
    EXPECT_NE(next, alarm);
    EXPECT_FALSE(face().dontDetectAll(1, alarm)) << "an answer to the alarm before";
    EXPECT_TRUE(face().templateAdded(1, 1, next));
    EXPECT_TRUE(cams[1].pointFlag[1]);
    face().dontDetectAll(1, next);
    EXPECT_EQ(hooks.records.last(), gaLanStr[103][gLan]);
    EXPECT_NE(state().resultState, ResultState::NgAlarmStop);
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == 0; }, 5000));
}

// The production count reached: no cycle starts until the operator confirms; the confirmation
// releases the clamp and the alarm and starts the count again.
TEST_F(MachineTest, TheProductionAlarmEndsWithTheOperatorsConfirmation)
{
    para.okMoldLimit = 1;
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return state().productionAlarm == 1; }, 10000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == (Clamp | Alarm); }, 5000));
    face().productionAlarmConfirmed();
    EXPECT_EQ(state().productionAlarm, 0);
    EXPECT_EQ(state().okMouldCount, 0);
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == 0; }, 5000));
}

// A committed settings record that changes an output's contact type and the output mirror: the
// board gets the same outputs in the new wiring at once, not when a verdict next writes them.
TEST_F(MachineTest, ANewWiringKeepsWhatTheOutputsMean)
{
    para.trigInDelay[0] = 100;  // the product point's delay holds the cycle's word
    board->send("set 0 1");
    ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == (Clamp | Eject); }, 10000)) << boardWord();
    ASSERT_EQ(board->outputWord(0) & 0x0F, 0x03);

    WizardPara committed = para;
    committed.outInitState[0] = 1;  // clamping prohibited is now the open contact
    committed.out4Use = 2;          // output 3 follows output 2 (the ejector)
    face().applySettings(committed, -1);
    EXPECT_TRUE(SimBoard::waitFor([&] { return (board->outputWord(0) & 0x0F) == 0x0A; }, 10000))
        << "raw word " << board->outputWord(0);
    EXPECT_EQ(boardWord() & (Clamp | Eject), Clamp | Eject);
    board->send("set 0 0");
}

// What the screen switches: the camera shown, the area setting, the snapshot of a point, and a
// committed settings record with its stage and the raw frames; none of them changes the word on
// the board or the run state.
TEST_F(MachineTest, TheScreensRequestsChangeOnlyWhatTheyName)
{
    const int word = boardWord();
    const int from = board->events().size();
    const RunState run = state().runState;
    face().showCamera(1);
    EXPECT_EQ(state().currentCamera, 1);
    face().areaSetting(true);
    EXPECT_EQ(state().resultState, ResultState::AreaSetting);
    face().areaSetting(false);
    EXPECT_EQ(state().resultState, ResultState::None);

    face().manualCheck(1);
    EXPECT_TRUE(SimBoard::waitFor([&] { return cams.detections.size() == 2; }, 5000));

    WizardPara committed = para;
    committed.trigInDelay[0] = 7;
    WizardPara edit;
    gpWParaBak = &edit;
    face().applySettings(committed, 0);
    gpWParaBak = nullptr;
    EXPECT_EQ(para.trigInDelay[0], 7);
    EXPECT_EQ(edit.trigInDelay[0], 7);
    EXPECT_EQ(state().stageFlag, 0);
    face().keepRawFrames(true);
    EXPECT_TRUE(state().saveRawFrames);

    EXPECT_EQ(state().runState, run);
    // A word set by the requests is on the wire once the board took 20 more polls, counted from
    // its answer to a question asked now: that answer brings in all it logged before, so no poll
    // it took before the requests ended is counted.
    ASSERT_TRUE(board->state(nullptr, nullptr));
    ASSERT_TRUE(board->waitCommands(20, 5000));
    EXPECT_EQ(boardWord(), word);
    EXPECT_TRUE(wordsSince(from).isEmpty()) << ::testing::PrintToString(wordsSince(from));
}

// An NG alarm's stop is the cycle's: the screen's area setting (on or off) and the end of an area
// check without the editor write nothing over it. The alarm keeps its result state and its stop,
// the clamp and the alarm output stay on the wire through the passes that follow, and the stop is
// not the operator's. Only the operator's Stop Detection is: the area setting opened after it
// leaves it the operator's.
TEST_F(MachineTest, TheScreensRequestsWriteNothingOverAnAlarmStop)
{
    cams.verdict = [](int camera, int point) { return !(point == 1 && camera == 1); };
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return state().resultState == ResultState::NgAlarmStop; }, 10000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == (Clamp | Alarm); }, 5000));
    const int from = board->events().size();

    face().areaSetting(true);
    EXPECT_EQ(state().resultState, ResultState::NgAlarmStop) << "the area setting over the alarm";
    face().resumeDetection();
    EXPECT_EQ(state().runState, RunState::Stopped) << "the area check's end over the alarm's stop";
    face().areaSetting(false);
    EXPECT_EQ(state().resultState, ResultState::NgAlarmStop) << "the area setting's end over the alarm";
    EXPECT_FALSE(state().operatorStopped());
    ASSERT_TRUE(board->state(nullptr, nullptr));
    ASSERT_TRUE(board->waitCommands(20, 5000));
    EXPECT_EQ(boardWord(), Clamp | Alarm);
    EXPECT_TRUE(wordsSince(from).isEmpty()) << ::testing::PrintToString(wordsSince(from));

    // Handled; then the operator stops detection and opens the area setting: still the operator's stop.
    face().dontDetectAll(1, state().alarmId);
    ASSERT_NE(state().resultState, ResultState::NgAlarmStop);
    hooks.answer = true;
    face().startStop();
    ASSERT_EQ(state().runState, RunState::Stopped);
    EXPECT_TRUE(state().operatorStopped());
    face().areaSetting(true);
    EXPECT_EQ(state().resultState, ResultState::AreaSetting);
    EXPECT_TRUE(state().operatorStopped());
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == 0; }, 5000)) << "the operator's stop releases";
}

// A camera that reports itself lost: the board has clamping prohibited before the camera object
// hears of the loss (the file camera logs it), the lost-camera warning after.
TEST_F(MachineTest, ALostCameraProhibitsClampingBeforeItsDeviceHearsOfIt)
{
    static int wordWhenTheDeviceHeard = -1;
    wordWhenTheDeviceHeard = -1;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.startsWith("filecamera") && m.endsWith("lost")) {
            QMutexLocker lock(pMutexIO);
            wordWhenTheDeviceHeard = gDataOut & 0xFF;
        }
    });
    ASSERT_TRUE(writeFile(cams.folder(1) + "/lost", "1"));
    const bool heard = SimBoard::waitFor([&] { return wordWhenTheDeviceHeard >= 0; }, 10000);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(heard);
    EXPECT_EQ(wordWhenTheDeviceHeard & Clamp, Clamp);
    face().cameraLost();
    EXPECT_TRUE(hooks.warningVisible);
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == Clamp; }, 5000));
}

// The channels come from the camera manager's records: a camera that does not open is dropped
// and the next one takes its number; the records keep the cameras that opened.
// The board is opened once and stays the machine's: opened again (as the window's start step
// does on main's machine), it is still closed when the machine goes.
TEST_F(MachineTest, TheBoardOpenedAgainStaysTheMachinesAndGoesWithIt)
{
    ControlPort* port = gpControlIO;
    machine->openBoard();
    EXPECT_EQ(gpControlIO, port);
    machine.reset();
    EXPECT_EQ(gpControlIO, nullptr) << "the port outlived its machine";
}

// The screen goes while the board runs: neither an input change already on its way to the cycle
// nor one after reaches the cycle that went with the screen.
TEST_F(MachineTest, TheBoardsInputChangesEndWithTheCycle)
{
    board->send("set 0 1");
    // The polling thread took the change and posted it; the event loop has not run it yet.
    QDeadlineTimer deadline(10000);
    auto mouldOpen = [] {
        QMutexLocker lock(pMutexIO);
        return (gDataIn & 1) != 0;
    };
    while (!mouldOpen() && !deadline.hasExpired())
        QThread::msleep(2);
    ASSERT_TRUE(mouldOpen());
    machine->detach();
    const int polls = board->count("rx");
    board->send("set 0 0");
    const AllOf<> closed{WAIT_PART(!mouldOpen()), WAIT_PART(board->count("rx") > polls + 20)};
    EXPECT_TRUE(SimBoard::waitFor(closed, 10000)) << closed;
}

TEST(MachineChannels, TheChannelsAreBuiltFromTheCameraRecords)
{
    FileCamChannels dir;  // the scratch directory, PARAM.db and the file camera's root
    for (int c : {0, 2})
        ASSERT_TRUE(dir.setPicture(c, flatImage(32, 24, Qt::gray)));
    QDir().mkpath(dir.folder(1));  // no picture: the camera does not open
    CameraManager::_instance = newBuildTreeManager();
    CameraManager::_instance->findCameras();
    ASSERT_EQ(CameraManager::_instance->cameras.size(), 3);
    {
        MouldMachine machine;
        machine.buildChannels();
        ASSERT_EQ(numCamera, 2);
        const CameraChannels channels = machine.channels();
        for (int c = 0; c < 2; ++c) {
            ASSERT_TRUE(channels[c]);
            EXPECT_TRUE(channels[c]->cameraOpened);
            EXPECT_EQ(channels[c]->cameraNo, c);
        }
        EXPECT_EQ(QString(channels[1]->serialNo), FileCamChannels::serial(2));
        EXPECT_EQ(CameraManager::_instance->cameras.size(), 2);
    }
    delete CameraManager::_instance;
    CameraManager::_instance = nullptr;
}

// The first detection point the loaded parameters give, by product detection, machine type and
// mould selection.
TEST(MachineParameters, FirstDetectionPointFollowsProductDetectionAndMouldSelection)
{
    ScratchDir dir;
    QString error;
    ASSERT_TRUE(writeApplicationDefaults(dir.path(), &error)) << qPrintable(error);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
    db.setDatabaseName(dir.file("PARAM.db"));
    ASSERT_TRUE(db.open());
    const struct {
        int prodDetect, machineType, moldSelect, detect;
    } cases[] = {
        {1, 0, 0, 0}, {0, 0, 0, 1}, {1, 0, 1, 0},  // standard machine ignores the mould selection
        {1, 1, 0, 0}, {1, 1, 1, 2}, {0, 1, 1, 3}, {0, 2, 1, 3}, {1, 2, 2, 0}, {0, 2, 0, 1},
    };
    for (const auto& c : cases) {
        WizardPara p;
        p.LoadFromDatabase(db);
        p.prodDetectOn = c.prodDetect;
        p.machineTypeSet = c.machineType;
        p.moldSelect = c.moldSelect;
        ASSERT_TRUE(p.SaveToDatabase(db, gLan));
        MouldMachine machine;
        machine.loadParameters();
        EXPECT_EQ(machine.cycleState().currentDetect, c.detect)
            << "prod " << c.prodDetect << " type " << c.machineType << " mould " << c.moldSelect;
        EXPECT_EQ(gDNum, c.machineType == 0 ? 2 : 4);
        ASSERT_TRUE(gpWPara && gpWParaBak);
    }
    EXPECT_FALSE(gpWPara);  // the machine's records went with it
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("dbIn");
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
