// Enumerating networked cameras through discovery, on a veth link to a peer network namespace:
// the camera simulator found, opened and streaming over the link, forged replies of more
// cameras than the caller's list holds, and no camera at all.
//
// Address and clock commands of the cameras are only recorded (MOULDMON_COMMAND_LOG).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstring>
#include <memory>
#include <thread>

#include "NetCore/udp_acam_client.h"
#include "NetCore/udp_acam_gvcp.h"
#include "NetCore/udp_acam_server.h"
#include "OlmCameraCore/camsimtest.h"
#include "OlmCameraCore/olmCameraApi.h"
#include "testmain.h"

namespace {

using CamSimTest::waitFor;

// A discovery reply in which only the device id and the camera's address vary. The bytes are
// copied with their length, because a binary packet can contain zeros that would end a C string
// early.
QByteArray discoveryReply(const char* id, const char* deviceIp)
{
    const std::string r =
        UDP_ACam_Server::gvcp_ack_discover(id, "10.77.0.1", deviceIp, "255.255.255.0", "0.0.0.0", "02:00:00:00:00:99");
    return QByteArray(r.data(), int(r.size()));
}

QString text(const char* field, int size)
{
    // Reads at most size characters, so a field filled to its last byte without a closing zero is
    // not overrun.
    return QString::fromLatin1(field, int(strnlen(field, size_t(size))));
}

class EnumerateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
        ASSERT_TRUE(host.addLink("mmapp0", "10.77.0.1/24", "mmcam0", "10.77.0.2/24")) << host.error().toStdString();
    }

    NetNs::PeerHost host;
};

TEST_F(EnumerateTest, BeforeSdkInitNoCameraAndNothingWritten)
{
    // ACam_Client belongs to the process, not to the fixture, and stays set once OlmCameraSdkInit
    // has run. The state before initialisation can only be seen while no earlier test has made
    // that call.
    if (ACam_Client)
        GTEST_SKIP() << "the SDK was initialised by an earlier test of this process";
    tOlmCameraDevInfo list[2];
    // A marker pattern: a byte that still reads 0x5A afterwards was not written by the call, or
    // was written with that very value.
    std::memset(list, 0x5A, sizeof list);
    INT count = 2;
    EXPECT_EQ(OlmCameraEnumerateDevice(list, count), 0);
    EXPECT_EQ(count, 0);
    for (size_t i = 0; i < sizeof list; ++i)
        ASSERT_EQ(reinterpret_cast<const unsigned char*>(list)[i], 0x5A) << i;
}

TEST_F(EnumerateTest, SimulatorIsFoundOpenedAndStreamsOverTheLink)
{
    CamSimTest::Sim sim;
    const QString folder = sim.writePictures({CamSimTest::pattern(80, 60, 1, 3)});
    ASSERT_TRUE(sim.start({"--id", "CAM-SIM", "--pictures", folder}, &host)) << sim.errors().toStdString();

    ASSERT_EQ(OlmCameraSdkInit(0), 0);
    // The clock command goes out after discovery on its own time, so the test polls the recorded
    // commands instead of expecting it at once.
    ASSERT_TRUE(waitFor([&] { return sim.count("updatetime\n") >= 1; })) << "the SDK sets the cameras' clocks";

    tOlmCameraDevInfo list[4];
    std::memset(list, 0x5A, sizeof list);
    // In and out: the capacity of the list goes in, the number of cameras found comes back.
    INT count = 4;
    ASSERT_EQ(OlmCameraEnumerateDevice(list, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(text(list[0].deviceId, 32), "CAM-SIM");
    EXPECT_EQ(text(list[0].ipAddress, 32), "10.77.0.2");
    // The address takes 9 characters; from index 9 on the marker must have been replaced by zeros
    // up to the end of the field.
    for (size_t i = strlen("10.77.0.2"); i < sizeof list[0].ipAddress; ++i)
        EXPECT_EQ(list[0].ipAddress[i], 0) << "zero bytes after the address";
    // A record is written field by field and not cleared as a whole, so a caller may keep data of
    // its own in these bytes.
    EXPECT_EQ(list[0].callerData[0], 0x5A) << "the caller's bytes stay";
    EXPECT_EQ(list[0].callerTail[3], 0x5A);
    EXPECT_EQ(list[1].deviceId[0], 0x5A) << "nothing past the cameras found";

    int handle = -1;
    ASSERT_EQ(OlmCameraInit(&list[0], 0, 0, handle), 0);
    cv::Mat image;
    QJsonObject head;
    ASSERT_EQ(OlmCameraGetImageBuffer(handle, image, head, 5000), 0);
    EXPECT_EQ(image.size(), cv::Size(80, 60));
    EXPECT_EQ(image.type(), CV_8UC1);

    // Atomic, because the callback may run on another thread than the wait below. The lambda
    // captures nothing so that it converts to a function pointer; the counter travels through the
    // context argument and has to live until the camera is stopped.
    std::atomic<int> frames{0};
    OlmCameraRegisterImageCallBack(handle, [](cv::Mat, void* c) { ++*static_cast<std::atomic<int>*>(c); }, &frames);
    EXPECT_EQ(OlmCameraPlay(handle), 0);
    EXPECT_TRUE(waitFor([&] { return frames >= 5; }));
    EXPECT_EQ(OlmCameraStop(handle), 0);

    EXPECT_EQ(OlmCameraRebootProcess(handle), 0);
    EXPECT_TRUE(waitFor([&] { return sim.count("rebootdaemon\n") == 1; }));
    EXPECT_EQ(OlmCameraUnInit(handle), 0);
}

TEST_F(EnumerateTest, MoreCamerasThanTheListHoldsAreCountedNotWritten)
{
    // The test plays five cameras on the peer host: they answer the discover request.
    NetNs::Fd requests(host.socket(SOCK_DGRAM));
    // Bound to the broadcast address because the discover request is a broadcast, which Linux does
    // not deliver to a socket bound to 10.77.0.2. The replies use a second socket, so that they
    // carry the camera's address as sender.
    ASSERT_TRUE(NetNs::bindUdp(requests.fd, "255.255.255.255", Gvcp::PortDevice));
    NetNs::Fd replies(host.socket(SOCK_DGRAM));
    ASSERT_TRUE(NetNs::bindUdp(replies.fd, "10.77.0.2", 0));
    ASSERT_EQ(OlmCameraSdkInit(0), 0);

    // Sent in falling order, so the rising order checked below has to come from the library and
    // not from the arrival.
    const QList<QByteArray> script = {discoveryReply("CAM-E", "10.77.0.34"), discoveryReply("CAM-D", "10.77.0.33"),
                                      discoveryReply("CAM-C", "10.77.0.32"), discoveryReply("CAM-B", "10.77.0.31"),
                                      discoveryReply("CAM-A", "10.77.0.30")};
    auto answer = [&] {
        // The enumeration blocks its caller while it collects replies, so the cameras need a
        // thread of their own. It holds references to the sockets and the script and must be
        // joined before they go.
        return std::thread([&] {
            // Ends the thread even if no request comes, so that join() cannot hang.
            QDeadlineTimer deadline(20000);
            QByteArray d;
            Gvcp::Header h;
            while (!deadline.hasExpired()) {
                if (NetNs::receiveUdp(requests.fd, 100, d) && Gvcp::readHeader(d, h) && h.value == Gvcp::DiscoveryCmd) {
                    for (const QByteArray& r : script)
                        NetNs::sendUdp(replies.fd, "255.255.255.255", Gvcp::PortApplication, r);
                    return;
                }
            }
        });
    };

    struct Case {
        INT capacity;
        bool nullList;
        int written;
    };
    // What is written is the smaller of capacity and 5, with a negative capacity taken as 0 and a
    // null list taking nothing. The count stays 5 each time, so a caller must not loop up to it
    // without checking its own capacity.
    const Case cases[] = {{2, false, 2}, {0, false, 0}, {-3, false, 0}, {4, true, 0}, {8, false, 5}};
    for (const Case& c : cases) {
        tOlmCameraDevInfo list[8];
        std::memset(list, 0x5A, sizeof list);
        INT count = c.capacity;
        std::thread cameras = answer();
        EXPECT_EQ(OlmCameraEnumerateDevice(c.nullList ? nullptr : list, count), 0);
        cameras.join();
        EXPECT_EQ(count, 5) << "every camera that answered is counted; capacity " << c.capacity;
        const char* ids[] = {"CAM-A", "CAM-B", "CAM-C", "CAM-D", "CAM-E"};
        for (int i = 0; i < c.written; ++i) {
            EXPECT_EQ(text(list[i].deviceId, 32), ids[i]) << "in device-id order";
            EXPECT_EQ(text(list[i].ipAddress, 32), QString("10.77.0.%1").arg(30 + i));
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(list + c.written);
        // The remainder of the whole array, not just of the stated capacity: with capacity 2, six
        // of the eight records must be untouched, with capacity 8 the last three.
        const size_t rest = sizeof list - size_t(c.written) * sizeof(tOlmCameraDevInfo);
        for (size_t i = 0; i < rest; ++i)
            ASSERT_EQ(bytes[i], 0x5A) << "byte " << i << " past the records written, capacity " << c.capacity;
    }
}

TEST_F(EnumerateTest, ClientMadeAgainAfterAProgramWasStartedStillHearsTheCamera)
{
    // The camera simulator is started while the first client listens: the second client, which
    // takes over the port, gets the replies all the same.
    ASSERT_EQ(OlmCameraSdkInit(0), 0);
    CamSimTest::Sim sim;
    ASSERT_TRUE(sim.start({"--id", "CAM-SIM"}, &host)) << sim.errors().toStdString();
    ASSERT_EQ(OlmCameraSdkInit(0), 0);
    tOlmCameraDevInfo list[2];
    INT count = 2;
    EXPECT_EQ(OlmCameraEnumerateDevice(list, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(text(list[0].deviceId, 32), "CAM-SIM");
}

TEST_F(EnumerateTest, SdkInitFromTheWaitOfAnEnumerationReplacesTheClientOnceTheEnumerationHasLeftIt)
{
    CamSimTest::Sim sim;
    ASSERT_TRUE(sim.start({"--id", "CAM-SIM"}, &host)) << sim.errors().toStdString();
    ASSERT_EQ(OlmCameraSdkInit(0), 0);
    tOlmCameraDevInfo list[2];
    INT count = 2;
    CamSimTest::Reentry reentry;
    // Runs the enumeration and, from inside its wait, a second initialisation, while watching the
    // client that was current at the start.
    reentry.run(
        ACam_Client, [&] { EXPECT_EQ(OlmCameraEnumerateDevice(list, count), 0); },
        [&] { EXPECT_EQ(OlmCameraSdkInit(0), 0); });
    // Without this the checks below could pass although the second initialisation never ran inside
    // the wait.
    ASSERT_TRUE(reentry.firedInside);
    // Deleting the client at once would leave the enumeration working on a destroyed object when
    // its wait returns.
    EXPECT_FALSE(reentry.goneDuringInner) << "the client went while the enumeration was still inside it";
    EXPECT_EQ(reentry.gone, 1) << "it goes once the enumeration has left it";
    EXPECT_NE(ACam_Client, nullptr);

    // The new client has the port: it hears the camera.
    count = 2;
    // The port can serve the new client only if the old one has really let go of it.
    EXPECT_EQ(OlmCameraEnumerateDevice(list, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(text(list[0].deviceId, 32), "CAM-SIM");
}

TEST_F(EnumerateTest, NoCameraAnswering)
{
    ASSERT_EQ(OlmCameraSdkInit(0), 0);
    ASSERT_EQ(OlmCameraSdkInit(0), 0) << "a second initialisation replaces the client";
    tOlmCameraDevInfo list[1];
    INT count = 1;
    // Finding nothing is no error: the status is 0, and only the count tells.
    EXPECT_EQ(OlmCameraEnumerateDevice(list, count), 0);
    EXPECT_EQ(count, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the Qt application and any thread it may start: on Linux a thread inherits the
    // network namespace of its creator, so one started earlier would stay in the old one.
    enterOwnNamespaces(argc, argv);
    return runQtTests<QCoreApplication>(argc, argv);
}
