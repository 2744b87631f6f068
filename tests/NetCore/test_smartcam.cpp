// The smart camera's end of the ZRP text protocol on a veth link between private network
// namespaces: the camera (this namespace, mmcam0 10.77.0.40/24) against a peer host whose
// sockets play the I/O box (10.77.0.3), the application and the cell's other cameras.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <arpa/inet.h>

#include <atomic>
#include <memory>

#include "NetCore/netns.h"
#include "NetCore/udp_scam_t2v.h"
#include "NetCore/zrp_cellcfg.h"
#include "testsupport.h"

namespace {

using NetNs::address;
using NetNs::Received;
using NetNs::startsWith;
using NetNs::UdpRecorder;

// Values a signal carried, from whichever thread emitted it.
template <class T>
class Collected
{
public:
    // Handlers connected with Qt::DirectConnection run in the emitting thread while the test
    // thread polls values(), so both sides take the lock.
    void add(const T& v)
    {
        QMutexLocker locker(&m_mutex);
        m_values << v;
    }
    QList<T> values() const
    {
        // The list is copied while the lock is held, so a caller can compare or index its copy
        // while further signals arrive.
        QMutexLocker locker(&m_mutex);
        return m_values;
    }

private:
    mutable QMutex m_mutex;
    QList<T> m_values;
};

// Aggregate filled by position: machine, box uuid, box address, main camera uuid, main camera
// address, sub cameras. In {"M7", "BOX1", "", "CAM1", "", {}} the two empty strings are therefore
// addresses not yet known, not missing uuids.
struct Cell {
    const char* machine = "M7";
    const char* box = "BOX1";
    const char* boxIp = "";
    const char* main = "CAM1";
    const char* mainIp = "";
    QList<QPair<const char*, const char*>> subs;
};

// Atomic because a test moves the time while the camera is already listening and may read the
// clock from another thread.
std::atomic<qint64> gFakeNow{0};
qint64 fakeClock()
{
    return gFakeNow;
}

// Fixture with one camera and the recorders around it. Member order matters: camera is declared
// last and so destroyed first, while the lists its signal handlers write to still exist. The peer
// is declared before the recorders that hold a pointer to it, so it outlives them.
class SmartCamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp() also keeps the test body from running, so the tests below can rely
        // on having the private namespaces.
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
        ASSERT_TRUE(peer.addLink("mmcam0", "10.77.0.40/24", "mmpeer0", "10.77.0.3/24")) << peer.error().toStdString();
        for (const char* extra : {"10.77.0.4/24", "10.77.0.41/24"})
            ASSERT_TRUE(peer.run({"ip", "addr", "add", extra, "dev", "mmpeer0"}));
        box = std::make_unique<UdpRecorder>(&peer, "10.77.0.3", Zrp::PortBox);
        app = std::make_unique<UdpRecorder>(&peer, "10.77.0.3", Zrp::PortApplication);
        cameras = std::make_unique<UdpRecorder>(&peer, "10.77.0.255", Zrp::PortCamera);
        stranger = std::make_unique<UdpRecorder>(&peer, "10.77.0.4", Zrp::PortBox);
        subCamera = std::make_unique<UdpRecorder>(&peer, "10.77.0.41", 40000);
        for (UdpRecorder* r : {box.get(), app.get(), cameras.get(), stranger.get(), subCamera.get()})
            ASSERT_TRUE(r->ok());
    }

    // The clock is set by a static call and would outlast the test, so a fake one has to be
    // removed here or the next test would run on frozen time.
    void TearDown() override { ZRP_Interaction_Manager::setClock(nullptr); }

    // Writes the cell file a camera starts from, so it has to run before startCamera(). Calling it
    // again replaces the cell.
    void configure(const Cell& c)
    {
        ZRP_Procotol_Struct cfg;
        cfg.machine_id = c.machine;
        cfg.io.uuid = c.box;
        cfg.io.address = c.boxIp;
        cfg.main_camera.uuid = c.main;
        cfg.main_camera.address = c.mainIp;
        for (const auto& s : c.subs) {
            ZRP_Procotol_Device_Cell sub;
            sub.uuid = s.first;
            sub.address = s.second;
            cfg.subcameras << sub;
        }
        // A failing ASSERT here returns from this helper alone; the calling test is marked as
        // failed but carries on.
        ASSERT_TRUE(ZRP_CellCfg::save(dir.file("camcfg.json"), cfg));
    }

    // Builds the camera, hooks up the collectors and only then starts listening, so a signal
    // raised by the first datagram is not missed. The direct connections run the handlers at the
    // moment of emission, in the emitting thread.
    void startCamera(const QString& uuid = "CAM1")
    {
        camera = std::make_unique<ZRP_Interaction_Manager>(uuid);
        QObject::connect(camera.get(), &ZRP_Interaction_Manager::sig_chgIO_InputState, camera.get(),
                         [this](int w) { inputs.add(w); }, Qt::DirectConnection);
        // What is recorded is the main camera's address after the repair, not the box's.
        QObject::connect(camera.get(), &ZRP_Interaction_Manager::sig_do_req_s2c04_needrepair, camera.get(),
                         [this](ZRP_Procotol_Struct r) { repairs.add(r.main_camera.address); }, Qt::DirectConnection);
        QObject::connect(camera.get(), &ZRP_Interaction_Manager::sig_do_req_a2c22_modifycells, camera.get(),
                         [this](ZRP_Procotol_Struct r) { modified.add(r.uuid); }, Qt::DirectConnection);
        camera->listenCell();
    }

    // Parsed afresh at each call, so a test sees the present state on disk. Text that is not JSON
    // gives an empty object, and the comparisons then fail instead of crashing.
    QJsonObject file() const { return QJsonDocument::fromJson(readFile(dir.file("camcfg.json"))).object(); }

    // The box sends text to the camera's address.
    void fromBox(const QByteArray& text) { box->send("10.77.0.40", Zrp::PortCamera, text); }
    void fromApp(const QByteArray& text, const char* to = "10.77.0.40") { app->send(to, Zrp::PortCamera, text); }

    // A discover the camera always answers, sent after others: once its answer is in, the camera
    // has handled everything the application sent before.
    bool appHandledSoFar()
    {
        // Counted before sending, so an answer left over from an earlier discover cannot end the
        // wait.
        const int before = app->matching(startsWith("<C;21;")).size();
        fromApp("<A;21>");
        return QTest::qWaitFor([&] { return app->matching(startsWith("<C;21;")).size() > before; }, 20000);
    }

    ScratchDir dir;
    NetNs::PeerHost peer;
    std::unique_ptr<UdpRecorder> box;       // 10.77.0.3:10411
    std::unique_ptr<UdpRecorder> app;       // 10.77.0.3:10410
    std::unique_ptr<UdpRecorder> cameras;   // 10.77.0.255:10412 on the peer
    std::unique_ptr<UdpRecorder> stranger;  // 10.77.0.4:10411
    std::unique_ptr<UdpRecorder> subCamera; // 10.77.0.41:40000
    Collected<int> inputs;
    Collected<QString> repairs;
    Collected<QString> modified;
    std::unique_ptr<ZRP_Interaction_Manager> camera;
};

// The cell as text, in four groups: machine, box, main camera, sub cameras. It has to match the
// configuration the next test writes.
const char* const kCellText = "(M7);(BOX1;10.77.0.3);(CAM1;10.77.0.40);(CAM2;10.77.0.41)";

// Covers the broadcast discover over the network first, then calls AnalysisRecvMessage() directly,
// where the sender's address can be chosen freely and the verdict is visible.
TEST_F(SmartCamTest, DiscoverIsAnsweredWithTheCellTextButNeverFromThisHost)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {{"CAM2", "10.77.0.41"}}});
    startCamera();
    EXPECT_TRUE(camera->IsMainCamera());
    fromApp("<A;21>", "10.77.0.255");
    Received answer;
    ASSERT_TRUE(app->waitFor(startsWith("<C;21;"), &answer));
    EXPECT_EQ(answer.data, QByteArray("<C;21;CAM1;") + kCellText + ">");
    EXPECT_EQ(answer.from, "10.77.0.40");
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.40"), "<A;21>"), "discard");
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.4"), "<A;21;CAM7>"), "discard");
    // An unknown role and number still counts as "success"; a message without a number, as in the
    // next check, is a format error.
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.4"), "<X;99>"), "success");
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.4"), "<A>"), "format_error");
}

// One refused message: name labels the failure output, verdict is the exact string
// AnalysisRecvMessage() has to return.
struct ModifyCase {
    const char* name;
    QByteArray text;
    const char* verdict;
};

TEST_F(SmartCamTest, ModifyCellsNeedsTheCamerasUuidAndATextThatParses)
{
    // CAM1 runs in a cell whose main camera is CAM9, so it is a sub camera. That separates its own
    // uuid from the main camera's, and the row addressed to CAM9 shows that the role does not
    // stand in for the uuid.
    configure({"M7", "BOX1", "10.77.0.3", "CAM9", "10.77.0.49", {}});
    startCamera();
    const QByteArray before = readFile(dir.file("camcfg.json"));
    const QByteArray text = "(M8);(BOX1;10.77.0.3);(CAM1;10.77.0.40);(CAM2;10.77.0.41)";
    // The first four rows carry a valid text that would turn M7 into M8 and make CAM1 the main
    // camera, so the unchanged file and role checked below prove the refusal. The fifth has three
    // groups where a cell text needs four.
    const ModifyCase refused[] = {
        {"empty uuid", "<A;22;;" + text + ">", "discard"},
        {"another camera's uuid", "<A;22;CAM2;" + text + ">", "discard"},
        {"the main camera's uuid", "<A;22;CAM9;" + text + ">", "discard"},
        {"the box's uuid", "<A;22;BOX1;" + text + ">", "discard"},
        {"three groups", "<A;22;CAM1;();();()>", "format_error"},
        {"no text", "<A;22;CAM1>", "format_error"},
    };
    for (const ModifyCase& c : refused)
        EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.3"), c.text), c.verdict) << c.name;
    // The round trip gives an answer wrongly sent by the calls above time to reach the recorder
    // before its absence is checked.
    ASSERT_TRUE(appHandledSoFar());
    EXPECT_TRUE(app->matching(startsWith("<C;22;")).isEmpty()) << "a change not carried out is not answered";
    EXPECT_EQ(readFile(dir.file("camcfg.json")), before);
    EXPECT_FALSE(camera->IsMainCamera());
    EXPECT_TRUE(modified.values().isEmpty());
}

// Goes through three changes in a row: an identical cell, one that promotes this sub camera to
// main camera, and one that takes the sub cameras away again.
TEST_F(SmartCamTest, ModifyCellsIsAnsweredOnceTheConfigurationIsSaved)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM9", "10.77.0.49", {}});
    startCamera();
    // Unchanged: answered, nothing saved.
    ASSERT_TRUE(QFile::remove(dir.file("camcfg.json")));
    // This is exactly the loaded cell, with "()" for no sub cameras. The file was removed first,
    // so even a save of identical content would show up as a new file.
    fromApp("<A;22;CAM1;(M7);(BOX1;10.77.0.3);(CAM9;10.77.0.49);()>");
    ASSERT_TRUE(app->waitFor("<C;22;CAM1;OK>"));
    EXPECT_FALSE(QFile::exists(dir.file("camcfg.json")));
    EXPECT_TRUE(modified.values().isEmpty());

    camera->chgIO_OutputState(1, true); // a sub camera keeps the word and sends nothing
    // Output 1 is bit 1 of the word, hence 2. The nonzero value is what makes the reset to 0 after
    // the next change visible.
    ASSERT_EQ(camera->ioOutputs(), 2);
    // The same <C;22;CAM1;OK> was already received above and would satisfy the next wait at once
    // if it were not cleared.
    app->clear();
    fromApp("<A;22;CAM1;(M8);(BOX1;10.77.0.3);(CAM1;10.77.0.40);(CAM2;10.77.0.41;CAM3;10.77.0.42)>");
    ASSERT_TRUE(app->waitFor("<C;22;CAM1;OK>"));
    // Read without waiting, straight after the answer: this holds only as long as the camera saves
    // first and answers second.
    const QJsonObject saved = file();
    EXPECT_EQ(saved.value("ps_machineid").toString(), "M8") << "saved before the answer left";
    EXPECT_EQ(saved.value("ps_main_camera_uuid").toString(), "CAM1");
    EXPECT_EQ(saved.value("ps_sub_camera").toArray().size(), 2);
    EXPECT_TRUE(camera->IsMainCamera());
    EXPECT_EQ(camera->ioInputs(), 0);
    EXPECT_EQ(camera->ioOutputs(), 0);
    // The change is announced on the receiving thread just after the answer has left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modified.values().isEmpty(); }, 20000));
    EXPECT_EQ(modified.values(), QList<QString>{"CAM1"});
    const QList<ZRP_WorkCamera> rows = camera->getSubCamera_ZRP();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].uuid, "CAM2");
    EXPECT_EQ(rows[0].address, "10.77.0.41");
    // Rows taken from a modify message already carry a time, unlike rows loaded at start, which
    // begin at 0.
    EXPECT_GT(rows[1].last_seen_ms, 0);
    ASSERT_TRUE(appHandledSoFar());
    EXPECT_EQ(app->matching(startsWith("<C;21;")).last().data,
              "<C;21;CAM1;(M8);(BOX1;10.77.0.3);(CAM1;10.77.0.40);(CAM2;10.77.0.41;CAM3;10.77.0.42)>");

    // As the main camera it takes the box's inputs; the next change of the cell resets them.
    fromBox("<S;5;BOX1;10100000>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->ioInputs() == 5; }, 20000));
    fromApp("<A;22;CAM1;(M9);(BOX1;10.77.0.3);(CAM1;10.77.0.40);()>");
    // The list still holds the first change, so two entries mean that the second one has been
    // announced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modified.values().size() == 2; }, 20000));
    EXPECT_EQ(camera->ioInputs(), 0);
}

TEST_F(SmartCamTest, ModifyCellsThatCannotBeSavedIsNotAnswered)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM9", "10.77.0.49", {}});
    startCamera();
    ASSERT_TRUE(QFile::remove(dir.file("camcfg.json")));
    // A directory in the file's place makes the save fail.
    ASSERT_TRUE(QDir().mkdir(dir.file("camcfg.json")));
    // The message itself is valid and addressed to this camera, so the verdict comes from the
    // failed save. The string is compared exactly, spelling included.
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.3"),
                                          "<A;22;CAM1;(M8);(BOX1;10.77.0.3);(CAM1;10.77.0.40);()>"),
              "unknow error");
    ASSERT_TRUE(appHandledSoFar());
    EXPECT_TRUE(app->matching(startsWith("<C;22;")).isEmpty());
    EXPECT_FALSE(camera->IsMainCamera());
    // The configuration in memory must stay as it was too; otherwise camera and file would
    // disagree until the next start.
    EXPECT_EQ(camera->config().machine_id, "M7");
}

// A heartbeat carries two words, the inputs and the outputs as the box shows them. The camera
// takes over the first and compares the second with the word it wants.
TEST_F(SmartCamTest, HeartbeatsCarryTheBoxsWordsAndAreAnswered)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {}});
    startCamera();
    // Both sides have all outputs at 0 here, so the heartbeat is answered but no output word
    // follows.
    fromBox("<S;3;BOX1;10100000;00000000>");
    Received answer;
    ASSERT_TRUE(box->waitFor(startsWith("<C;3;"), &answer));
    EXPECT_EQ(answer.data, "<C;3;CAM1>");
    EXPECT_EQ(answer.from, "10.77.0.40");
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputs.values().contains(5); }, 20000));
    EXPECT_EQ(camera->ioInputs(), 5);
    // Absence can only be checked after a pause; without it a late <C;6;...> would go unnoticed.
    UdpRecorder::settle(300);
    EXPECT_TRUE(box->matching(startsWith("<C;6;")).isEmpty()) << "the box shows the wanted outputs";

    // The box shows other outputs than the camera wants: the wanted word goes again.
    fromBox("<S;3;BOX1;10100000;00000001>");
    ASSERT_TRUE(box->waitFor("<C;6;CAM1;00000000>"));

    // Malformed words: answered, words left alone.
    for (const QByteArray& bad : {QByteArray("<S;3;BOX1;1010000;00000000>"), QByteArray("<S;3;BOX1;11111111;0000000x>"),
                                  QByteArray("<S;3;BOX1;11111111>")})
        fromBox(bad);
    // Five answers: the two heartbeats above and the three malformed ones.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->matching(startsWith("<C;3;")).size() == 5; }, 20000));
    UdpRecorder::settle(300);
    EXPECT_EQ(camera->ioInputs(), 5);
    // Still the one resend from before: an output word that is malformed or absent is not taken as
    // a difference.
    EXPECT_EQ(box->matching(startsWith("<C;6;")).size(), 1);
    // A lower-case role is treated like an unknown message and gets the same verdict as <X;99>,
    // even though the rest matches a heartbeat.
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.3"), "<s;3;BOX1>"), "success") << "role letters are exact";
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.3"), "<S;3;BOX2>"), "discard");
}

// The verdict doubles as the log filter: "ignore" marks a repetition that PrintRecvMsg() drops.
// Counting starts at 1, so heartbeats 1, 201 and 401 and repairs 1, 101 and 201 get "success".
TEST_F(SmartCamTest, OnlyEvery200thHeartbeatAndEvery100thRepairIsLogged)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "", {}});
    startCamera();
    QStringList beats;
    for (int i = 1; i <= 401; ++i)
        beats << camera->AnalysisRecvMessage(address("10.77.0.3"), "<S;3;BOX1>");
    for (int i = 1; i <= 401; ++i)
        EXPECT_EQ(beats[i - 1], (i == 1 || i == 201 || i == 401) ? "success" : "ignore") << i;
    QStringList repairs;
    for (int i = 1; i <= 201; ++i)
        repairs << camera->AnalysisRecvMessage(address("10.77.0.3"), "<S;4;BOX1;10.77.0.3>");
    for (int i = 1; i <= 201; ++i)
        EXPECT_EQ(repairs[i - 1], (i == 1 || i == 101 || i == 201) ? "success" : "ignore") << i;

    // Created after the loops, so it captures just the six calls below.
    LogCapture log;
    camera->PrintRecvMsg("ignore", "line A");
    camera->PrintRecvMsg("discard", "line B");
    // Send lines arrive with their own text as the first argument. Answers to heartbeats and
    // repairs are left out by their <C;3; and <C;4; prefix, while the output word in line E is
    // printed.
    camera->PrintRecvMsg("[UDP_SND] x -> y: <C;3;CAM1>", "line C");
    camera->PrintRecvMsg("[UDP_SND] x -> y: <C;4;CAM1;1.2.3.4>", "line D");
    camera->PrintRecvMsg("[UDP_SND] x -> y: <C;6;CAM1;00000000>", "line E");
    camera->PrintRecvMsg("success", "line F");
    // 401 and 201 are the heartbeats and repair requests handled above; the counters include those
    // that were not logged.
    EXPECT_EQ(log.lines(), (QStringList{"line E  ---(success, 401 201)", "line F  ---(success, 401 201)"}));
}

TEST_F(SmartCamTest, NeedRepairMovesTheBoxAndTheCameraAddressOnce)
{
    // Neither address is known yet, so the first request has something to fill in for both the box
    // and the camera.
    configure({"M7", "BOX1", "", "CAM1", "", {}});
    startCamera();
    // Sent to the broadcast address, yet the answer has to name the camera's own address on that
    // net, 10.77.0.40.
    box->send("10.77.0.255", Zrp::PortCamera, "<S;4;BOX1;10.77.0.3>");
    Received answer;
    ASSERT_TRUE(box->waitFor(startsWith("<C;4;"), &answer));
    EXPECT_EQ(answer.data, "<C;4;CAM1;10.77.0.40>");
    const QJsonObject saved = file();
    EXPECT_EQ(saved.value("ps_io_address").toString(), "10.77.0.3");
    EXPECT_EQ(saved.value("ps_main_camera_address").toString(), "10.77.0.40");
    EXPECT_EQ(saved.value("ps_io_uuid").toString(), "BOX1") << "uuids stay";
    EXPECT_TRUE(QTest::qWaitFor([&] { return repairs.values() == QList<QString>{"10.77.0.40"}; }, 20000));
    EXPECT_EQ(camera->config().camcfg_str, "(M7);(BOX1;10.77.0.3);(CAM1;10.77.0.40);()");

    // With the file gone, a save caused by the repeated request would recreate it. Both addresses
    // already match, so the camera just answers.
    ASSERT_TRUE(QFile::remove(dir.file("camcfg.json")));
    box->send("10.77.0.255", Zrp::PortCamera, "<S;4;BOX1;10.77.0.3>");
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->matching(startsWith("<C;4;")).size() == 2; }, 20000));
    EXPECT_FALSE(QFile::exists(dir.file("camcfg.json"))) << "nothing to write";
}

TEST_F(SmartCamTest, NeedRepairIsTakenOnlyFromTheConfiguredBoxByTheMainCamera)
{
    struct Case {
        Cell cell;
        QByteArray text;
        const char* verdict;
    };
    const Case cases[] = {
        {{"M7", "BOX2", "", "CAM1", "", {}}, "<S;4;BOX1;10.77.0.3>", "discard"},     // another box
        {{"M7", "BOX1", "", "CAM1", "", {}}, "<S;4;;10.77.0.3>", "discard"},         // no uuid
        {{"M7", "BOX1", "", "CAM1", "", {}}, "<S;4;BOX1;10.77.0.9>", "discard"},     // not its own address
        {{"M7", "", "", "CAM1", "", {}}, "<S;4;;10.77.0.3>", "discard"},             // no box configured
        {{"M7", "BOX1", "", "CAM9", "", {}}, "<S;4;BOX1;10.77.0.3>", "discard"},     // a sub camera
        {{"M7", "BOX1", "", "CAM1", "", {}}, "<S;4;BOX1>", "format_error"},
        {{"M7", "BOX1", "", "CAM1", "", {}}, "<S;4;BOX1;10.77.0.3;x>", "format_error"},
    };
    for (const Case& c : cases) {
        configure(c.cell);
        startCamera();
        const QByteArray before = readFile(dir.file("camcfg.json"));
        EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.3"), c.text), c.verdict) << c.text.constData();
        EXPECT_EQ(readFile(dir.file("camcfg.json")), before);
        // startCamera() builds the new camera before the assignment destroys the old one, so
        // without this reset two would exist at the same time.
        camera.reset();
    }
    // One pause covers all the cases: the recorder outlives the cameras and would hold an answer
    // from any of them.
    UdpRecorder::settle(300);
    EXPECT_TRUE(box->all().isEmpty());
}

// Address and uuid both have to match. The forged words are 11110000, that is 15, and the genuine
// one is 5, so an inputs list of exactly {5} shows that none of the forged ones got through.
TEST_F(SmartCamTest, TheBoxsWordsCountOnlyFromTheConfiguredBoxAtItsAddress)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {}});
    startCamera();
    // Another host, with an empty uuid or the box's, and the box's address with an empty uuid.
    for (const QByteArray& forged : {QByteArray("<S;5;;11110000>"), QByteArray("<S;5;BOX1;11110000>"),
                                     QByteArray("<S;3;;11110000;00000000>"), QByteArray("<S;3;BOX1;11110000;00000000>")})
        stranger->send("10.77.0.40", Zrp::PortCamera, forged);
    fromBox("<S;5;;11110000>");
    fromBox("<S;3;;11110000;00000000>");
    // The genuine report goes last, so its answer tells that the box's two earlier messages have
    // been passed over.
    fromBox("<S;5;BOX1;10100000>");
    ASSERT_TRUE(box->waitFor("<C;5;CAM1;OK>"));
    UdpRecorder::settle(300);
    EXPECT_EQ(inputs.values(), QList<int>{5});
    EXPECT_EQ(camera->ioInputs(), 5);
    EXPECT_EQ(box->all().size(), 1) << "only the box's own report is answered";
    EXPECT_TRUE(stranger->all().isEmpty());
}

TEST_F(SmartCamTest, NeedRepairFromAnotherAddressIsFollowedOnlyOnceTheBoxHasGoneQuiet)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {}});
    // The fake time is in place before the camera starts, so the five-second window is measured on
    // it from the beginning.
    gFakeNow = 1700000123450;
    ZRP_Interaction_Manager::setClock(&fakeClock);
    startCamera();
    const QByteArray before = readFile(dir.file("camcfg.json"));
    // The box was heard a moment ago: a request from another address, or one that names
    // another address than its own, moves nothing and is not answered.
    stranger->send("10.77.0.40", Zrp::PortCamera, "<S;4;BOX1;10.77.0.4>");
    stranger->send("10.77.0.40", Zrp::PortCamera, "<S;4;BOX1;10.77.0.3>");
    fromBox("<S;4;BOX1;10.77.0.4>");
    // A valid message from the box serves as the marker that the requests before it are done, and
    // it also counts as hearing the box.
    fromBox("<S;5;BOX1;10100000>");
    ASSERT_TRUE(box->waitFor("<C;5;CAM1;OK>"));
    EXPECT_EQ(camera->config().io.address, "10.77.0.3");
    EXPECT_EQ(readFile(dir.file("camcfg.json")), before);
    EXPECT_TRUE(stranger->all().isEmpty());
    EXPECT_TRUE(box->matching(startsWith("<C;4;")).isEmpty());

    // Quiet for more than 5 s: the box that now asks from 10.77.0.4 is followed there.
    gFakeNow += 5100;
    stranger->send("10.77.0.40", Zrp::PortCamera, "<S;4;BOX1;10.77.0.3>");
    stranger->send("10.77.0.40", Zrp::PortCamera, "<S;4;BOX1;10.77.0.4>");
    Received answer;
    ASSERT_TRUE(stranger->waitFor(startsWith("<C;4;"), &answer));
    EXPECT_EQ(answer.data, "<C;4;CAM1;10.77.0.40>");
    EXPECT_EQ(camera->config().io.address, "10.77.0.4");
    EXPECT_EQ(file().value("ps_io_address").toString(), "10.77.0.4");
    EXPECT_EQ(stranger->all().size(), 1);
}

TEST_F(SmartCamTest, InputStateTakesOnlyAnEightCharacterWord)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {}});
    startCamera();
    LogCapture log;
    // Seven characters, a letter, a digit other than 0 and 1, and no word at all. The verdict is
    // "success" for each, so a refused word shows only in the missing answer and the unchanged
    // inputs.
    for (const QByteArray& bad : {QByteArray("<S;5;BOX1;1010000>"), QByteArray("<S;5;BOX1;1010000x>"),
                                  QByteArray("<S;5;BOX1;10100002>"), QByteArray("<S;5;BOX1>")})
        EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.3"), bad), "success") << bad.constData();
    fromBox("<S;5;BOX1;10100000>");
    Received answer;
    ASSERT_TRUE(box->waitFor(startsWith("<C;5;"), &answer));
    EXPECT_EQ(answer.data, "<C;5;CAM1;OK>");
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputs.values() == QList<int>{5}; }, 20000)) << "once, by the timer";
    // One line each: the four bad words before the valid one must not have produced these log
    // lines.
    EXPECT_EQ(log.count("-> \"10100000\""), 1);
    EXPECT_EQ(log.count("IO_INPUT: "), 1);
    UdpRecorder::settle(300);
    EXPECT_EQ(box->matching(startsWith("<C;5;")).size(), 1);
}

TEST_F(SmartCamTest, OutputRequestsReachTheBoxAsOneWord)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {}});
    startCamera();
    // Output 3 is the fourth character from the left and bit 3 of the word, so the text is
    // 00010000 and the value 8.
    camera->chgIO_OutputState(3, true);
    Received order;
    ASSERT_TRUE(box->waitFor(startsWith("<C;6;"), &order));
    EXPECT_EQ(order.data, "<C;6;CAM1;00010000>");
    EXPECT_EQ(order.from, "10.77.0.40");
    EXPECT_EQ(camera->ioOutputs(), 8);

    box->clear();
    // The calls switch outputs 0 and 1 on in turn. Output 3 is still on from before, which gives
    // 11010000.
    for (int i = 0; i < 10; ++i)
        camera->chgIO_OutputState(i % 2, true);
    ASSERT_TRUE(box->waitFor(startsWith("<C;6;")));
    UdpRecorder::settle(300);
    ASSERT_EQ(box->all().size(), 1) << "a burst is one message";
    EXPECT_EQ(box->all().first().data, "<C;6;CAM1;11010000>");

    // Needed because the same word was received just now and would satisfy the wait below without
    // a new message.
    box->clear();
    camera->chgIO_OutputState(8, true);
    camera->chgIO_OutputState(-1, true);
    ASSERT_TRUE(box->waitFor("<C;6;CAM1;11010000>")) << "out of range: the word goes again unchanged";
}

TEST_F(SmartCamTest, SubCameraSendsNoOutputWord)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM9", "10.77.0.49", {}});
    startCamera();
    LogCapture log;
    camera->chgIO_OutputState(2, true);
    // The log line shows that the request has been dealt with, so the silence checked next is not
    // merely a message still to come. Output 2 is kept as the value 4.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.count("IO_OUTPUT:") == 1; }, 20000));
    UdpRecorder::settle(300);
    EXPECT_TRUE(box->all().isEmpty());
    EXPECT_EQ(camera->ioOutputs(), 4);
}

TEST_F(SmartCamTest, TheBoxCountsAsConnectedForFiveSecondsAfterItsLastMessage)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {}});
    gFakeNow = 1700000123450;
    ZRP_Interaction_Manager::setClock(&fakeClock);
    startCamera();
    EXPECT_TRUE(camera->IOIsConnected()) << "for the first 5 s";
    const struct {
        qint64 after;
        bool connected;
    } cases[] = {{4900, true}, {5000, true}, {5100, false}, {60000, false}, {-100, true}};
    for (const auto& c : cases) {
        // Each row goes back to the same base and stamps anew, so the rows do not depend on their
        // order.
        gFakeNow = 1700000123450;
        camera->Update_IOLastRecvMsg();
        gFakeNow += c.after;
        EXPECT_EQ(camera->IOIsConnected(), c.connected) << c.after;
    }
    // 60 s after the last stamp the box would count as gone; the input report on the next line has
    // to renew it.
    gFakeNow = 1700000123450 + 60000;
    camera->AnalysisRecvMessage(address("10.77.0.3"), "<S;5;BOX1;00000000>");
    EXPECT_TRUE(camera->IOIsConnected()) << "a message of the box stamps";
}

TEST_F(SmartCamTest, FlushIOMakesTheInstanceAndAsksTheBoxForEverything)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {}});
    // This test leaves out startCamera() because FlushIO() is to create the instance itself.
    ASSERT_EQ(ZRP_Interaction_Manager::instance(), nullptr);
    EXPECT_FALSE(ZRP_Interaction_Manager::FlushIO()) << "nothing answers within 5 ms here";
    // The test takes ownership of the instance FlushIO() made. Destroying it has to clear
    // instance(), as the last check shows, or later callers would get a dangling pointer.
    std::unique_ptr<ZRP_Interaction_Manager> made(ZRP_Interaction_Manager::instance());
    ASSERT_TRUE(made);
    Received ask;
    ASSERT_TRUE(box->waitFor(startsWith("<A;7>"), &ask));
    EXPECT_EQ(ask.from, "10.77.0.40");
    // The role comes from comparing the own uuid with the configured main camera, so it changes as
    // soon as setOwnUuid() supplies CAM1.
    EXPECT_FALSE(made->IsMainCamera()) << "made without a uuid";
    made->setOwnUuid("CAM1");
    EXPECT_TRUE(made->IsMainCamera());
    made.reset();
    EXPECT_EQ(ZRP_Interaction_Manager::instance(), nullptr);
}

TEST_F(SmartCamTest, MainCameraDiscoversItsCellAndKeepsItsTable)
{
    ASSERT_TRUE(peer.addLink("mmcam1", "172.16.5.9/16", "mmpeer1", "172.16.7.7/16")) << peer.error().toStdString();
    UdpRecorder far(&peer, "172.16.255.255", Zrp::PortCamera);
    ASSERT_TRUE(far.ok());
    // CAM1 is listed among its own sub cameras on purpose, so three entries have to become a table
    // of two.
    configure({"M7", "BOX1", "10.77.0.3", "CAM1", "10.77.0.40", {{"CAM1", "10.77.0.40"}, {"CAM2", ""}, {"CAM3", ""}}});
    startCamera();
    QList<ZRP_WorkCamera> rows = camera->getSubCamera_ZRP();
    ASSERT_EQ(rows.size(), 2) << "the table leaves the camera itself out";
    // 0 means not heard from yet.
    EXPECT_EQ(rows[0].last_seen_ms, 0);

    EXPECT_FALSE(camera->dovozodiera_send_a2c21_discover()) << "every send with a wait ends by its time-out";
    Received ask;
    ASSERT_TRUE(cameras->waitFor("<A;21>", &ask));
    EXPECT_EQ(ask.from, "10.77.0.40");
    ASSERT_TRUE(far.waitFor("<A;21>", &ask));
    EXPECT_EQ(ask.from, "172.16.5.9");

    // Answers to a discover go to the application port, so the camera listens there too. The four
    // groups may be empty: the row is found by the uuid CAM2, and its address is taken from the
    // sender.
    subCamera->send("10.77.0.40", Zrp::PortApplication, "<C;21;CAM2;();();();()>");
    // The first part refreshes rows and the second reads them, so their order matters.
    const AllOf<> listed{{"two sub-cameras",
                          [&] {
                              rows = camera->getSubCamera_ZRP();
                              return rows.size() == 2;
                          }},
                         WAIT_PART(rows[0].address == "10.77.0.41")};
    EXPECT_TRUE(QTest::qWaitFor(listed, 20000)) << listed;
    EXPECT_GT(rows[0].last_seen_ms, 0);
    // CAM7 is not in the table, and an answer does not add a row.
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.4"), "<C;21;CAM7;();();();()>"), "discard");
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.41"), "<C;21;CAM2;()>"), "format_error");
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.41"), "<C;21;CAM2>"), "format_error");

    ZRP_WorkCamera moved{"CAM3", "10.77.0.43", 7, "r"};
    // The row with the same uuid is overwritten, reserved text included; the return value tells
    // whether such a row was found.
    EXPECT_TRUE(camera->setSubCamera_ZRP(moved));
    EXPECT_FALSE(camera->setSubCamera_ZRP(ZRP_WorkCamera{"CAM8", "10.77.0.48", 7, ""})) << "never adds a row";
    EXPECT_FALSE(camera->setSubCamera_ZRP(ZRP_WorkCamera{"CAM1", "10.77.0.40", 7, ""})) << "not itself";
    rows = camera->getSubCamera_ZRP();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].address, "10.77.0.43");
    EXPECT_EQ(rows[1].reserved, "r");
}

// The file lists two sub cameras, but CAM1 is not the main camera here. Its table stays empty, so
// there is no row that a set or a discover answer could update.
TEST_F(SmartCamTest, SubCameraKeepsNoTable)
{
    configure({"M7", "BOX1", "10.77.0.3", "CAM9", "10.77.0.49", {{"CAM1", "10.77.0.40"}, {"CAM2", "10.77.0.41"}}});
    startCamera();
    EXPECT_TRUE(camera->getSubCamera_ZRP().isEmpty());
    EXPECT_FALSE(camera->setSubCamera_ZRP(ZRP_WorkCamera{"CAM2", "10.77.0.41", 7, ""}));
    EXPECT_EQ(camera->AnalysisRecvMessage(address("10.77.0.41"), "<C;21;CAM2;();();();()>"), "discard");
}

} // namespace

int main(int argc, char** argv)
{
    // The tests start through this helper and not directly, because the fixture skips them when
    // NetNs::inside() is false.
    return NetNs::runTestsInOwnNamespaces(argc, argv);
}
