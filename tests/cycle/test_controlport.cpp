// Output inversion and mirror, input polarity, merge and trigger edges, and the safety-door rule of the
// I/O board front end (no board needed: the input word is set as the polling thread would set it).

#include "app/globals.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "cycle/iothread.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

#include "testsupport.h"

namespace {

class ControlPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pMutexIO)
            pMutexIO = new QMutex;
        gpWPara = &para;
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        setInputs(0);
        gisSafeDoorOpen = false;
    }
    void TearDown() override { gpWPara = nullptr; }

    static void setInputs(int word)
    {
        QMutexLocker lock(pMutexIO);
        gDataIn = word;
    }
    static int published()
    {
        QMutexLocker lock(pMutexIO);
        return gDataOut;
    }

    WizardPara para;
    ScopedEnv tty{"MOULDMON_TTY", "/nonexistent/boardsim-tty"};
};

TEST_F(ControlPortTest, ConstructionPublishesInactiveOutputsWithInversion)
{
    {
        ControlPort port;
        EXPECT_EQ(gIOID, 1);
        EXPECT_EQ(port.outputWord, 0);
        EXPECT_EQ(published(), 0);
    }
    // Outputs 0 and 8 with inverted contacts are set bits while inactive.
    para[76 + 0] = 1;
    para[76 + 8] = 1;
    ControlPort port;
    EXPECT_EQ(port.outputWord, 0x101);
    EXPECT_EQ(published(), 0x101);
}

TEST_F(ControlPortTest, OutputInversionAndMirrorTable)
{
    struct Case
    {
        int index, flag, invert, mirror;  // invert: int 76+index; mirror: int 142
        int start;                        // output word before the call
        int want;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0x000, 0x001},  // plain set
        {0, 0, 0, 0, 0x001, 0x000},  // plain clear
        {0, 1, 1, 0, 0x001, 0x000},  // inverted: active clears the bit
        {0, 0, 1, 0, 0x000, 0x001},  // inverted: inactive sets it
        {0, 1, 1, 1, 0x009, 0x000},  // output 3 mirrors output 0: cleared with it
        {1, 1, 0, 2, 0x000, 0x00A},  // output 3 mirrors output 1
        {2, 1, 0, 3, 0x000, 0x00C},  // output 3 mirrors output 2
        {2, 1, 0, 1, 0x000, 0x004},  // mirror of another output leaves bit 3 alone
        {3, 1, 0, 0, 0x000, 0x008},  // output 3 itself
        {8, 1, 0, 0, 0x000, 0x100},  // spare output 8
        {8, 1, 1, 0, 0x100, 0x000},  // inversion of output 8 (int 84)
        {9, 1, 0, 0, 0x000, 0x000},  // no output 9
        {-1, 1, 0, 0, 0x004, 0x004},
    };
    ControlPort port;
    for (const Case& c : cases) {
        for (int i = 76; i <= 84; ++i)
            para[i] = 0;
        if (c.index >= 0 && c.index <= 8)
            para[76 + c.index] = c.invert;
        para[142] = c.mirror;
        port.outputWord = c.start;
        port.IOSetOut(c.index, c.flag);
        EXPECT_EQ(port.outputWord, c.want) << "output " << c.index << " flag " << c.flag << " invert "
                                           << c.invert << " mirror " << c.mirror;
        if (c.index >= 0 && c.index <= 8) {
            EXPECT_EQ(port.IOState(1, c.index), (c.want >> c.index) & 1) << "state shows the contact";
        }
    }
}

TEST_F(ControlPortTest, ResetAllOutputsFollowsEachInversion)
{
    ControlPort port;
    para[76 + 1] = 1;
    para[76 + 2] = 1;
    para[76 + 7] = 1;
    port.outputWord = 0x1FF;
    port.IOResetAllOut();
    EXPECT_EQ(port.outputWord, 0x086);
}

TEST_F(ControlPortTest, FlashOutPublishesAndSignalsOnlyChanges)
{
    ControlPort port;
    QSignalSpy spy(&port, &ControlPort::sigIOChange);
    port.IOSetOut(0, 1);
    port.IOFlashOut();
    EXPECT_EQ(published(), 1);
    port.IOFlashOut();
    EXPECT_EQ(spy.count(), 1);
    port.IOSetOut(1, 1);
    port.IOSetOut(1, 0);
    port.IOFlashOut();  // same word again
    EXPECT_EQ(spy.count(), 1);
    port.IOSetOut(0, 0);
    port.IOFlashOut();
    EXPECT_EQ(published(), 0);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ControlPortTest, TriggerEdgesWithPolarityAndMerge)
{
    struct Case
    {
        const char* name;
        int pos, polarity, merge;  // polarity: int 67+pos; merge: int 123
        std::vector<int> words;    // raw input word before each call
        std::vector<int> want;     // IOInTrigger result of each call
    };
    const Case cases[] = {
        {"rising edge once, held gives false", 0, 0, 0, {0, 1, 1, 1, 0, 1}, {0, 1, 0, 0, 0, 1}},
        {"inverted input: falling edge", 0, 1, 0, {1, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}},
        {"inverted input low from the start", 2, 1, 0, {0, 0}, {0, 0}},
        {"input 3 merged into input 0", 0, 0, 1, {0, 0x8, 0x8, 0, 0x9}, {0, 1, 0, 0, 1}},
        {"input 3 merged into input 1", 1, 0, 2, {0, 0x8}, {0, 1}},
        {"input 3 merged into input 2", 2, 0, 3, {0, 0x8, 0}, {0, 1, 0}},
        {"merge 0 keeps input 3 apart", 0, 0, 0, {0, 0x8}, {0, 0}},
        {"merge into another input", 0, 0, 2, {0, 0x8}, {0, 0}},
        {"inverted merged input", 2, 1, 3, {0x4, 0x8, 0}, {0, 0, 1}},
        {"input 9", 9, 0, 0, {0, 0x200}, {0, 1}},
        {"no input 16", 16, 0, 0, {0xFFFF}, {0}},
    };
    for (const Case& c : cases) {
        ControlPort port;
        para[166] = 1;  // no safety-door rule here
        for (int i = 67; i <= 74; ++i)
            para[i] = 0;
        if (c.pos < 8)
            para[67 + c.pos] = c.polarity;
        para[123] = c.merge;
        for (size_t i = 0; i < c.words.size(); ++i) {
            setInputs(c.words[i]);
            EXPECT_EQ(port.IOInTrigger(c.pos), c.want[i] != 0) << c.name << ", call " << i;
        }
    }
}

TEST_F(ControlPortTest, InputStateUsesPolarityOfTheLastSnapshot)
{
    ControlPort port;
    para[67 + 1] = 1;
    setInputs(0x3);
    port.IOInTrigger(5);
    EXPECT_EQ(port.inputSnapshot, 0x3);
    EXPECT_EQ(port.IOState(0, 0), 1);
    EXPECT_EQ(port.IOState(0, 1), 0);  // inverted: raw 1 is inactive
    EXPECT_EQ(port.IOState(0, 2), 0);
    setInputs(0x0);  // not taken until the next IOInTrigger
    EXPECT_EQ(port.IOState(0, 0), 1);
    port.IOInTrigger(5);
    EXPECT_EQ(port.IOState(0, 0), 0);
    EXPECT_EQ(port.IOState(0, 1), 1);
    // Input 9 has no polarity setting: int 76 (output 0 inversion) does not turn it around.
    para[76] = 1;
    setInputs(0x200);
    port.IOInTrigger(5);
    EXPECT_EQ(port.IOState(0, 9), 1);
}

// The safety door's opening on the standard machine is noted for the cycle, once; the cycle takes the
// alarm output off in the word of its event, so the port writes no word of its own in the middle of
// that event.
TEST_F(ControlPortTest, SafetyDoorOpeningIsNotedForTheCycleOnStandardMachine)
{
    struct Case
    {
        const char* name;
        int machineType, doorPolarity, pos;
        int doorClosed, doorOpen;  // raw words
        bool wantOpened;
    };
    const Case cases[] = {
        {"standard, door input falls, asked for input 1", 0, 0, 1, 0x2, 0x0, true},
        {"standard, door input falls, asked for input 0", 0, 0, 0, 0x2, 0x0, true},
        {"standard, inverted door input rises", 0, 1, 0, 0x0, 0x2, true},
        {"two-colour machine", 1, 0, 1, 0x2, 0x0, false},
        {"turntable machine", 2, 0, 0, 0x2, 0x0, false},
    };
    for (const Case& c : cases) {
        ControlPort port;
        para[166] = c.machineType;
        para[68] = c.doorPolarity;
        gisSafeDoorOpen = false;
        // Door closed is seen first by a call for input 1.
        setInputs(c.doorClosed);
        port.IOInTrigger(1);
        EXPECT_FALSE(port.takeDoorOpened()) << c.name;
        port.IOSetOut(2, 1);
        port.IOSetOut(0, 1);
        port.IOFlashOut();
        QSignalSpy spy(&port, &ControlPort::sigIOChange);
        setInputs(c.doorOpen);
        port.IOInTrigger(c.pos);
        EXPECT_EQ(gisSafeDoorOpen, c.wantOpened) << c.name;
        EXPECT_EQ(port.takeDoorOpened(), c.wantOpened) << c.name;
        EXPECT_FALSE(port.takeDoorOpened()) << c.name << ": taken once";
        EXPECT_EQ(port.IOState(1, 2), 1) << c.name << ": the outputs are the cycle's";
        EXPECT_EQ(port.IOState(1, 0), 1) << c.name;
        EXPECT_EQ(spy.count(), 0) << c.name << ": no word of the port's own";
    }
}

TEST_F(ControlPortTest, DoorEdgeSeenByInputsZeroAndOneInOnePassActsOnce)
{
    ControlPort port;
    setInputs(0x2);
    port.IOInTrigger(0);
    port.IOInTrigger(1);
    setInputs(0x0);
    port.IOInTrigger(0);
    port.IOInTrigger(1);
    EXPECT_TRUE(gisSafeDoorOpen);
    EXPECT_TRUE(port.takeDoorOpened());
    gisSafeDoorOpen = false;
    port.IOInTrigger(0);  // the door stays open: no new edge
    EXPECT_FALSE(gisSafeDoorOpen);
    EXPECT_FALSE(port.takeDoorOpened());
}

TEST_F(ControlPortTest, StartSetupRulesTheOutputsUntilTheParametersAreFollowed)
{
    // Output 0 a close contact and output 3 its mirror on this machine: clamping prohibited clears
    // both bits, whatever the default parameters say.
    BoardSetup machine;
    machine.contacts[0] = 1;
    machine.mirror = 1;
    gpWPara = nullptr;
    ControlPort port(machine);
    EXPECT_EQ(published(), 0x001) << "all inactive (output 3 itself inactive last)";
    port.IOSetOut(0, 1);
    EXPECT_EQ(port.outputWord, 0x000);

    // Loaded start values that no database gave are not followed ...
    gpWPara = &para;
    port.keepStartSetup();
    port.IOResetAllOut();
    EXPECT_EQ(port.outputWord, 0x001);

    // ... loaded parameters are, and their board setup is kept for the next start, again
    // whenever it changes.
    ScratchDir dir;
    const QString kept = dir.file("ioboard.ini");
    para[76 + 2] = 1;
    port.applyParameters(kept);
    EXPECT_EQ(port.outputWord, 0x004);
    BoardSetup remembered;
    ASSERT_TRUE(BoardSetup::recall(kept, &remembered));
    EXPECT_EQ(remembered, BoardSetup::of(para));
    para[76 + 0] = 1;
    port.IOSetOut(0, 1);
    port.IOFlashOut();
    ASSERT_TRUE(BoardSetup::recall(kept, &remembered));
    EXPECT_EQ(remembered.contacts[0], 1);
    EXPECT_EQ(remembered, BoardSetup::of(para));
}

std::atomic<int> gNow{123456};

TEST_F(ControlPortTest, HeartbeatWithoutThreadIsHarmless)
{
    IOThread::setClock([] { return gNow.load(); });
    ControlPort port;
    port.IOSetOut(0, 1);
    port.IOFlashOut();

    // Before the polling thread exists a stamp has nowhere to go and changes nothing else.
    port.updateThreadProtectTiming();
    EXPECT_EQ(port.pollThread, nullptr);
    EXPECT_EQ(port.outputWord, 1);
    EXPECT_EQ(published(), 1);

    // The thread stamps its own start; from then on the GUI thread's stamp reaches it.
    port.InitIOThread();
    ASSERT_NE(port.pollThread, nullptr);
    QDeadlineTimer deadline(10000);
    while (port.pollThread->mainHeartbeat.load() != 123456 && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(port.pollThread->mainHeartbeat.load(), 123456);
    gNow = 123458;
    port.updateThreadProtectTiming();
    EXPECT_EQ(port.pollThread->mainHeartbeat.load(), 123458);
    EXPECT_EQ(published(), 1);
    IOThread::setClock(nullptr);
}

}  // namespace
