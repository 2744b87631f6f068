// A whole cell on the ZRP text protocol: the I/O box (this namespace), its main camera (camsim
// --zrp in a peer host) and a configuring application (sockets of a second peer host), all on
// one switch. The application finds and configures both, the link comes up through the box's
// repair broadcast, inputs and outputs travel both ways, and the box notices when the camera goes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "NetCore/netns.h"
#include "NetCore/udp_io_t2v.h"
#include "testsupport.h"

namespace {

using NetNs::address;
using NetNs::Received;
using NetNs::startsWith;
using NetNs::UdpRecorder;

class CellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
        ASSERT_TRUE(sw.ok()) << sw.error().toStdString();
        ASSERT_TRUE(cameraHost.addLink("mmport1", "", "mmcam0", "10.77.0.2/24", &sw)) << cameraHost.error().toStdString();
        ASSERT_TRUE(appHost.addLink("mmport2", "", "mmapp0", "10.77.0.3/24", &sw)) << appHost.error().toStdString();
        app = std::make_unique<UdpRecorder>(&appHost, "10.77.0.3", Zrp::PortApplication);
        requester = std::make_unique<UdpRecorder>(&appHost, "10.77.0.3", 40000);
        ASSERT_TRUE(app->ok() && requester->ok());
        env.insert("MOULDMON_COMMAND_LOG", boxDir.file("commands.log"));
    }

    QProcess* startCamera()
    {
        cameraOutput.clear();
        return cameraHost.start({MOULDMON_BUILD_DIR "/camsim", "--id", "CAM1", "--zrp", cameraDir.path()}, env);
    }

    // Waits for a line of the camera's output (collecting it as it comes).
    bool cameraSaid(QProcess* sim, const QByteArray& line)
    {
        return QTest::qWaitFor(
            [&] {
                cameraOutput += sim->readAllStandardOutput();
                return cameraOutput.split('\n').contains(line);
            },
            20000);
    }

    void tellCamera(QProcess* sim, const QByteArray& line) { sim->write(line + "\n"); }

    // The application asks and waits for a new answer that starts with prefix.
    QByteArray ask(const char* to, int port, const QByteArray& text, const QByteArray& prefix)
    {
        const int before = app->matching(startsWith(prefix)).size();
        requester->send(to, quint16(port), text);
        if (!QTest::qWaitFor([&] { return app->matching(startsWith(prefix)).size() > before; }, 20000))
            return QByteArray();
        return app->matching(startsWith(prefix)).at(before).data;
    }

    ScratchDir boxDir; // the box's working directory
    QTemporaryDir cameraDir;
    NetNs::Bridge sw{"mmbr0", "10.77.0.1/24"};
    NetNs::PeerHost cameraHost;
    NetNs::PeerHost appHost;
    std::unique_ptr<UdpRecorder> app;
    std::unique_ptr<UdpRecorder> requester;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QByteArray cameraOutput;
};

TEST_F(CellTest, ApplicationConfiguresTheCellAndTheLinkCarriesInputsAndOutputs)
{
    QProcess* sim = startCamera();
    ASSERT_TRUE(cameraSaid(sim, "ready")) << sim->readAllStandardError().constData();
    UDP_IO_T2v box;
    QSignalSpy outputs(&box, &UDP_IO_T2v::sigOutputChged);
    const QByteArray boxUuid = box.deviceUuid.toUtf8();

    // Discovery of the box and of the cameras by subnet broadcast.
    EXPECT_EQ(ask("10.77.0.255", Zrp::PortBox, "<A;1>", "<S;1;"), "<S;1;" + boxUuid + ";0;;>");
    EXPECT_EQ(ask("10.77.0.255", Zrp::PortCamera, "<A;21>", "<C;21;"), "<C;21;CAM1;();();();()>");

    // The camera learns its cell, the box its main camera.
    const QByteArray cell = "(M7);(" + boxUuid + ";10.77.0.1);(CAM1;10.77.0.2);()";
    EXPECT_EQ(ask("10.77.0.2", Zrp::PortCamera, "<A;22;CAM1;" + cell + ">", "<C;22;"), "<C;22;CAM1;OK>");
    EXPECT_TRUE(cameraSaid(sim, "modifycells"));
    EXPECT_EQ(ask("10.77.0.1", Zrp::PortBox, "<A;2;" + boxUuid + ";CAM1;10.77.0.2>", "<S;2;"),
              "<S;2;" + boxUuid + ";OK>");

    // The box's repair broadcast finds the camera; heartbeats hold the link.
    EXPECT_TRUE(cameraSaid(sim, "needrepair 10.77.0.2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.linkState() == 2; }, 20000));
    EXPECT_EQ(ask("10.77.0.1", Zrp::PortBox, "<A;1>", "<S;1;"), "<S;1;" + boxUuid + ";2;CAM1;10.77.0.2>");

    // Inputs to the camera, outputs from it.
    box.chgInput(2, true);
    EXPECT_TRUE(cameraSaid(sim, "input 00100000"));
    tellCamera(sim, "out 1 1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.outputWord() == 2; }, 20000));
    const AllOf<> output1{WAIT_PART(!outputs.isEmpty()), WAIT_PART(outputs.last().at(0).toInt() == 2)};
    EXPECT_TRUE(QTest::qWaitFor(output1, 20000)) << output1;
    EXPECT_EQ(ask("10.77.0.1", Zrp::PortBox, "<A;7>", "<S;7;"), "<S;7;" + boxUuid + ";00100000;01000000>");
    tellCamera(sim, "state");
    EXPECT_TRUE(cameraSaid(sim, "state 1 1 00100000 01000000"));
    EXPECT_EQ(box.linkState(), 2);

    // The camera goes: every output off, the link down, repair broadcasts.
    tellCamera(sim, "quit");
    ASSERT_TRUE(sim->waitForFinished(20000));
    outputs.clear();
    const AllOf<> down{WAIT_PART(box.linkState() == 1), WAIT_PART(!outputs.isEmpty())};
    EXPECT_TRUE(QTest::qWaitFor(down, 20000)) << down;
    EXPECT_EQ(outputs.last().at(0).toInt(), 0);
    EXPECT_EQ(box.outputWord(), 2) << "the ordered word is kept";

    // It comes back with its saved configuration: the link is repaired.
    QProcess* again = startCamera();
    EXPECT_TRUE(cameraSaid(again, "needrepair 10.77.0.2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.linkState() == 2; }, 20000));
    tellCamera(again, "out 1 0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.outputWord() == 0; }, 20000));
}

TEST_F(CellTest, OnlyTheApplicationsRightfulRequestsChangeTheCell)
{
    QProcess* sim = startCamera();
    ASSERT_TRUE(cameraSaid(sim, "ready"));
    UDP_IO_T2v box;
    const QByteArray boxUuid = box.deviceUuid.toUtf8();
    const QByteArray cell = "(M7);(" + boxUuid + ";10.77.0.1);(CAM1;10.77.0.2);()";
    // Without uuids, or with someone else's, nothing changes and nothing is answered.
    requester->send("10.77.0.2", Zrp::PortCamera, "<A;22;;" + cell + ">");
    requester->send("10.77.0.2", Zrp::PortCamera, "<A;22;CAM2;" + cell + ">");
    requester->send("10.77.0.1", Zrp::PortBox, "<A;2;;CAM9;10.77.0.3>");
    requester->send("10.77.0.1", Zrp::PortBox, "<A;2;CAM1;CAM9;10.77.0.3>");
    // An output order from an application that poses as the camera.
    requester->send("10.77.0.1", Zrp::PortBox, "<C;6;CAM1;11111111>");
    EXPECT_EQ(ask("10.77.0.255", Zrp::PortCamera, "<A;21>", "<C;21;"), "<C;21;CAM1;();();();()>");
    EXPECT_EQ(ask("10.77.0.1", Zrp::PortBox, "<A;1>", "<S;1;"), "<S;1;" + boxUuid + ";0;;>");
    EXPECT_EQ(box.outputWord(), 0);
    EXPECT_EQ(box.linkState(), 0);
    EXPECT_TRUE(app->matching(startsWith("<C;22;")).isEmpty());
    EXPECT_TRUE(app->matching(startsWith("<S;2;")).isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    return NetNs::runTestsInOwnNamespaces(argc, argv);
}
