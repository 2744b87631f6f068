// The I/O board front end and its polling thread against the board simulator on a pseudo-terminal.

#include "app/globals.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "cycle/iothread.h"

#include "cycle/simboard.h"
#include "cycle/stalewarnings.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

enum Out { Clamp = 1, Eject = 2 };

// Warnings of the polling thread, collected from any thread.
// Test clock of the heartbeat: whole seconds, moved by the test.
std::atomic<int> gFakeNow{500000};
int fakeClock()
{
    return gFakeNow.load();
}

// Test clock of a link that is stale from its start: the thread's first reading (its own start
// stamp) is 11 s before every later one.
std::atomic<int> gClockCalls{0};
int startStaleClock()
{
    return gClockCalls++ == 0 ? 500000 : 500011;
}

int dataIn()
{
    QMutexLocker lock(pMutexIO);
    return gDataIn;
}

class IOLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gpWPara = &para;
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        {
            QMutexLocker lock(pMutexIO);
            gDataIn = 0;
            gDataOut = 0;
            for (int& v : gFTemp)
                v = 0;
        }
        sim = std::make_unique<SimBoard>(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim"));
        ASSERT_FALSE(sim->path().isEmpty()) << "board simulator did not start";
        tty = std::make_unique<ScopedEnv>("MOULDMON_TTY", sim->path().toUtf8());
    }

    void TearDown() override
    {
        port.reset();  // stops the polling thread
        sim.reset();
        IOThread::setClock(nullptr);
        gpWPara = nullptr;
    }

    // Creates the front end and starts its thread; input changes are recorded with the input word
    // that the GUI thread reads when the signal arrives.
    void startLink()
    {
        port = std::make_unique<ControlPort>();
        port->InitIOThread();
        ASSERT_NE(port->pollThread, nullptr);
        QObject::connect(port->pollThread, &IOThread::sigIOChange, &receiver,
                         [this] { seenInputs.append(dataIn()); });
    }

    // Sets the simulator's inputs and waits for the host to report them.
    bool setInputsAndWait(int word)
    {
        sim->send(QString("in %1").arg(word));
        const AllOf<> seen{WAIT_PART(!seenInputs.isEmpty()), WAIT_PART(seenInputs.last() == word)};
        return SimBoard::waitFor(seen, 5000);
    }

    WizardPara para;
    std::unique_ptr<SimBoard> sim;
    std::unique_ptr<ScopedEnv> tty;
    std::unique_ptr<ControlPort> port;
    QObject receiver;
    QVector<int> seenInputs;
};

TEST_F(IOLinkTest, PollsEveryRoundAndReadsValuesOnPolls200And210)
{
    for (int i = 0; i < 16; ++i)
        sim->send(QString("value %1 %2").arg(i).arg(i < 8 ? 1000 + i : -(i * 70000)));
    startLink();
    ASSERT_TRUE(sim->waitCommands(425, 20000));

    const auto cmds = sim->commands();
    // Board and host agree on the outputs from the start: no set-outputs command at all.
    int polls = 0;
    for (const auto& c : cmds) {
        EXPECT_NE(c.first, 1);
        EXPECT_EQ(c.second, 0);
        if (c.first == 1)
            continue;
        ++polls;
        const int round = (polls - 1) % 210 + 1;  // poll 211 counts as poll 1 again
        const int want = round == 200 ? 3 : round == 210 ? 4 : 2;
        ASSERT_EQ(c.first, want) << "poll " << polls;
    }
    EXPECT_GE(polls, 425);

    // Values 0..7 arrive after command 3, values 8..15 after command 4.
    ASSERT_TRUE(SimBoard::waitFor([] {
        QMutexLocker lock(pMutexIO);
        return gFTemp[15] == -15 * 70000;
    }, 5000));
    QMutexLocker lock(pMutexIO);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(gFTemp[i], i < 8 ? 1000 + i : -(i * 70000)) << i;
}

TEST_F(IOLinkTest, BoardReportingOtherOutputsGetsTheWantedWordOnce)
{
    startLink();
    ASSERT_TRUE(sim->waitCommands(5));

    // A single status reply with other outputs: exactly one set-outputs command with the wanted word,
    // in the same poll as a poll command.
    sim->send("raw " + SimBoard::statusHex(0, 0x155));
    ASSERT_TRUE(SimBoard::waitFor([&] { return sim->count("outputs") > 0 || sim->commands().count({1, 0}) > 0; },
                                  5000));
    ASSERT_TRUE(sim->waitCommands(20));
    auto cmds = sim->commands();
    ASSERT_EQ(cmds.count({1, 0}), 1);
    const int at = cmds.indexOf({1, 0});
    ASSERT_LT(at + 1, cmds.size());
    EXPECT_NE(cmds[at + 1].first, 1);

    // A new wanted word reaches the board and is then left alone.
    port->IOSetOut(0, 1);
    port->IOSetOut(2, 1);
    port->IOFlashOut();
    ASSERT_TRUE(SimBoard::waitFor([&] { return sim->count("outputs") > 0; }, 5000));
    int in = -1, out = -1;
    ASSERT_TRUE(sim->state(&in, &out));
    EXPECT_EQ(out, 0x5);
    ASSERT_TRUE(sim->waitCommands(10));
    const int sent = sim->commands().count({1, 0x5});
    EXPECT_GE(sent, 1);
    ASSERT_TRUE(sim->waitCommands(30));
    EXPECT_EQ(sim->commands().count({1, 0x5}), sent) << "board already shows the wanted word";
    for (const auto& c : sim->commands()) {
        if (c.first == 1) {
            EXPECT_TRUE(c.second == 0 || c.second == 0x5) << c.second;
        }
    }
}

// A board that answers nothing for a while (a busy board, or a stalled link on a loaded machine)
// still takes each new word in the order they were wanted: a cycle start's word that lasts only
// until the product's verdict reaches it although no reply came in that time.
TEST_F(IOLinkTest, EveryNewWordReachesABoardThatAnswersNothing)
{
    startLink();
    ASSERT_TRUE(sim->waitCommands(5));
    sim->send("mute 1");
    ASSERT_TRUE(sim->state(nullptr, nullptr)) << "the board took the line";
    // The thread has read what the board answered before: it has gone round since.
    ASSERT_TRUE(sim->waitCommands(5));
    const int muted = sim->commands().size();

    for (const int word : {int(Clamp | Eject), int(Clamp)}) {
        ASSERT_TRUE(sim->state(nullptr, nullptr)) << "every command the board took before is logged";
        const int since = sim->commands().size();
        for (int i = 0; i < 2; ++i)
            port->IOSetOut(i, (word >> i) & 1);
        port->IOFlashOut();
        // A word the thread finds in a round goes out before that round's poll; a poll on its way
        // and the round under way at the flash come before it.
        const auto setsSince = [&] {
            const auto cmds = sim->commands().mid(since);
            return std::count_if(cmds.begin(), cmds.end(), [](const auto& c) { return c.first == 1; });
        };
        const auto pollsSince = [&] {
            const auto cmds = sim->commands().mid(since);
            return std::count_if(cmds.begin(), cmds.end(), [](const auto& c) { return c.first != 1; });
        };
        ASSERT_TRUE(SimBoard::waitFor([&] { return setsSince() > 0 || pollsSince() >= 3; }, kMomentMs));
        EXPECT_TRUE(sim->commands().mid(since).contains({1, word})) << "word " << word << " not sent";
    }
    QVector<QPair<int, int>> sets;
    for (const auto& c : sim->commands().mid(muted))
        if (c.first == 1)
            sets << c;
    EXPECT_EQ(sets, (QVector<QPair<int, int>>{{1, Clamp | Eject}, {1, Clamp}})) << "each once, in order";
    int out = -1;
    ASSERT_TRUE(sim->state(nullptr, &out));
    EXPECT_EQ(out, Clamp);
}

TEST_F(IOLinkTest, OneSignalPerInputChangeAfterTheWordIsStored)
{
    startLink();
    ASSERT_TRUE(sim->waitCommands(5));
    const int words[] = {0x1, 0x0, 0x3FF, 0x200, 0x5, 0x5, 0x4};
    QVector<int> want;
    for (int w : words) {
        if (want.isEmpty() ? w != 0 : want.last() != w)
            want.append(w);
        sim->send(QString("in %1").arg(w));
        ASSERT_TRUE(SimBoard::waitFor([&] { return dataIn() == w; }, 5000)) << w;
        ASSERT_TRUE(sim->waitCommands(4));
    }
    ASSERT_TRUE(sim->waitCommands(20));  // steady input: nothing more
    QCoreApplication::processEvents();    // what the thread posted before is delivered
    EXPECT_EQ(seenInputs, want);
}

TEST_F(IOLinkTest, GarbageIsSkippedAndValidRepliesStillCount)
{
    // The board's own value table, told apart from the values of the replies sent below.
    for (int i = 0; i < 16; ++i)
        sim->send(QString("value %1 %2").arg(i).arg(5000 + i));

    // The link starts with a stale heartbeat, so it neither polls nor reads: what the board sends
    // now waits on the line and is read in one go once the heartbeat is stamped, before the
    // link's first command.
    gClockCalls = 0;
    IOThread::setClock(&startStaleClock);
    const StaleWarnings stale;
    startLink();
    ASSERT_TRUE(SimBoard::waitFor([&] { return stale.count() > 0; }, 5000));
    EXPECT_EQ(sim->count("rx"), 0);

    // Noise, a torn reply, a bad check byte and a bad end byte, then one good reply with input 0x2AA,
    // then 20 value replies: more than the 16 entries of the value table (the index starts at 0 and
    // must stop at 16).
    sim->send("in 1");
    QStringList raw;
    raw << "00 13 f5 ff"
        << "5f 02 aa"                                           // torn
        << SimBoard::replyHex(2, 0x55, 0x01, 0, 0, 1)           // bad check byte
        << SimBoard::statusHex(0x155, 0).replace(" f5", " f4")  // bad end byte
        << "5f" << SimBoard::statusHex(0x2AA, 0);
    for (int i = 0; i < 20; ++i)
        raw << SimBoard::replyHex(i < 10 ? 3 : 4, 100 + i, 0, 0, 0);
    sim->send("raw " + raw.join(' '));
    ASSERT_TRUE(sim->state(nullptr, nullptr)) << "the board has sent all of it";
    port->updateThreadProtectTiming();

    // 0x2AA from the good reply, then 1 from the board's answer to the first poll: two changes.
    // A lost good reply would leave one, a handled broken one (input 0x155) would add more.
    ASSERT_TRUE(SimBoard::waitFor([&] { return seenInputs.size() >= 2; }, 5000));
    ASSERT_TRUE(sim->waitCommands(10));
    EXPECT_EQ(seenInputs, (QVector<int>{0x2AA, 0x1})) << "only the good reply changed the inputs";
    EXPECT_EQ(dataIn(), 0x1);

    // The first 16 values fill the table, the last 4 are dropped. The link's own read commands
    // (polls 200 and 210) later refill it with the board's table, so once one has reached the
    // board an entry may hold that value instead, but never another one.
    int values[16];
    {
        QMutexLocker lock(pMutexIO);
        std::copy(gFTemp, gFTemp + 16, values);
    }
    ASSERT_TRUE(sim->state(nullptr, nullptr)); // every command the board took before is logged
    bool refilled = false;
    for (const auto& c : sim->commands())
        refilled = refilled || c.first == 3 || c.first == 4;
    for (int i = 0; i < 16; ++i) {
        if (refilled)
            EXPECT_TRUE(values[i] == 100 + i || values[i] == 5000 + i) << i << ": " << values[i];
        else
            EXPECT_EQ(values[i], 100 + i) << i;
    }
}

TEST_F(IOLinkTest, StaleHeartbeatStopsBoardTrafficUntilStamped)
{
    gFakeNow = 500000;
    IOThread::setClock(&fakeClock);
    const StaleWarnings stale;
    startLink();
    ASSERT_TRUE(sim->waitCommands(5));

    // Exactly ten seconds old: still polling.
    gFakeNow = 500010;
    ASSERT_TRUE(sim->waitCommands(20));
    EXPECT_EQ(stale.count(), 0);

    // Eleven seconds: the thread logs and sends nothing, and input changes are not picked up.
    gFakeNow = 500011;
    // A command written before the first line is logged by the simulator by the second.
    ASSERT_TRUE(SimBoard::waitFor([&] { return stale.count() >= 2; }, 5000)) << "one line per second";
    const int before = sim->count("rx");
    const int lines = stale.count();
    sim->send("in 3");
    EXPECT_TRUE(SimBoard::waitFor([&] { return stale.count() >= lines + 2; }, 5000)) << "one line per second";
    EXPECT_EQ(sim->count("rx"), before) << "no frame while the heartbeat is stale";
    EXPECT_TRUE(seenInputs.isEmpty());
    EXPECT_EQ(dataIn(), 0);

    // The cycle stamps the heartbeat: traffic resumes and the waiting input change arrives.
    port->updateThreadProtectTiming();
    EXPECT_EQ(port->pollThread->mainHeartbeat.load(), 500011);
    ASSERT_TRUE(sim->waitCommands(5, 5000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return !seenInputs.isEmpty(); }, 5000));
    EXPECT_EQ(seenInputs, QVector<int>{3});
}

TEST_F(IOLinkTest, PolledBeforeTheParametersThenMovedToThePortTheyName)
{
    // Before the parameters are loaded the board gets clamping prohibited with every other output
    // inactive by the default contact types (the extra NG outputs 4..7 close contacts).
    gpWPara = nullptr;
    port = std::make_unique<ControlPort>();
    port->IOSetOut(0, 1);
    port->IOFlashOut();
    port->startPolling();
    ASSERT_TRUE(SimBoard::waitFor([&] { return sim->outputWord() == 0x0F1; }, 5000)) << sim->outputWord();

    // The parameters name the board on another port and make outputs 0 and 1 close contacts: the
    // link moves to that port, and that board gets the word by the parameters' contact types.
    SimBoard other(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim"));
    ASSERT_FALSE(other.path().isEmpty());
    ScopedEnv moved("MOULDMON_TTY", other.path().toUtf8());
    para.outInitState[0] = 1;
    para.outInitState[1] = 1;
    gpWPara = &para;
    port->applyParameters();
    port->IOSetOut(0, 1);
    port->IOFlashOut();
    EXPECT_TRUE(SimBoard::waitFor([&] { return other.count("outputs") > 0; }, 5000));
    EXPECT_EQ(other.outputWord(), 0x002);
    ASSERT_TRUE(other.waitCommands(20, 5000)) << "the new port is polled";
    // The first board has logged what it read before the move once it answered twice more: a
    // command it read and a question in the same turn are both handled in that turn.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(sim->state(nullptr, nullptr));
    const int left = sim->count("rx");
    ASSERT_TRUE(other.waitCommands(20, 5000));
    EXPECT_EQ(sim->count("rx"), left) << "the first port is no longer used";
    EXPECT_EQ(sim->outputWord(), 0x0F1);
}

}  // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
