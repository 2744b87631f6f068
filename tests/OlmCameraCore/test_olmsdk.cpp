// The camera SDK against the camera simulator on the loopback interface: handles, parameters,
// commands, the picture pump and single pictures, and a camera that dies halfway through a
// picture. Every test program runs in network namespaces of its own (the simulator binds the
// fixed ports 10401 and 10402).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <functional>

#include "OlmCameraCore/cameraimage.h"
#include "OlmCameraCore/cameraimage.h"
#include "OlmCameraCore/camsimtest.h"
#include "OlmCameraCore/handlemanager.h"
#include "OlmCameraCore/imagethread.h"
#include "OlmCameraCore/olmcamera.h"
#include "OlmCameraCore/olmCameraApi.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

using CamSimTest::waitFor;

// Size and type are compared first because cv::norm throws on matrices that differ in either.
// NORM_INF is the largest absolute difference of any element, so 0 means that the pixels are
// identical.
bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// What the image callback received: deep copies, and whether it was called after it was told
// it would not be any more.
struct Frames {
    // Guards pictures, which the callback fills from the pump while the test reads them.
    QMutex lock;
    QList<cv::Mat> pictures;
    // Set by the test at the moment from which no further call is allowed. Atomic, because the
    // callback reads it without taking the lock.
    std::atomic<bool> closed{false};
    std::atomic<int> lateCalls{0};

    static void callback(cv::Mat picture, void* context)
    {
        auto* self = static_cast<Frames*>(context);
        // Tested on entry, before waiting for the lock, so a call that began in time is not
        // counted as late merely because size() or all() held it up.
        if (self->closed)
            ++self->lateCalls;
        QMutexLocker lock(&self->lock);
        // Assigning a cv::Mat shares its pixel buffer. The clone keeps the stored picture
        // unchanged whatever the pump does with its buffer after the callback returns.
        self->pictures << picture.clone();
    }
    int size()
    {
        // The local locker hides the member of the same name even in its own initializer, so
        // this-> is needed to reach the mutex.
        QMutexLocker lock(&this->lock);
        return pictures.size();
    }
    QList<cv::Mat> all()
    {
        QMutexLocker lock(&this->lock);
        // The list is copied under the lock, so the caller can walk it while more pictures arrive.
        // The copied matrices share pixels with the stored ones, which nobody writes to again.
        return pictures;
    }
};

// Records each link change as a (link, state) pair in the order of arrival. The tests expect state
// 1 when a link comes up and state 0 when it is lost.
struct LinkEvents {
    QMutex lock;
    QList<QPair<unsigned, unsigned>> events;
    static void callback(unsigned link, unsigned state, void* context)
    {
        auto* self = static_cast<LinkEvents*>(context);
        QMutexLocker lock(&self->lock);
        self->events << qMakePair(link, state);
    }
    int count(unsigned link, unsigned state)
    {
        QMutexLocker lock(&this->lock);
        return events.count(qMakePair(link, state));
    }
};

class SdkTest : public ::testing::Test
{
protected:
    // GTEST_SKIP returns from here, so without a namespace no pictures are written and the test
    // body does not run. TearDown still runs and then finds no handles to close.
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
        // Two pictures of 64 by 48 pixels and three channels that differ in their content, so a
        // test can tell which one it received.
        pictures = {CamSimTest::pattern(64, 48, 3, 1), CamSimTest::pattern(64, 48, 3, 2)};
        folder = sim.writePictures(pictures);
    }

    // Closes what a test left open, also after a failed ASSERT. The test's local variables are
    // gone by then, so a test whose pump can still deliver has to close the handle or unregister
    // the callback before it ends.
    void TearDown() override
    {
        for (int h : qAsConst(opened))
            OlmCameraUnInit(h);
    }

    // The extra arguments follow the fixed ones. A failed start is reported here with the
    // simulator's own errors, and the false result lets the caller's ASSERT_TRUE end the test.
    // Tests may call it more than once, for another format or after the simulator has died.
    bool startSim(const QStringList& extra = {})
    {
        const bool ok = sim.start(QStringList{"--id", "CAM-LOOP", "--listen", "127.0.0.1", "--pictures", folder} + extra);
        if (!ok)
            ADD_FAILURE() << sim.errors().toStdString();
        return ok;
    }

    // Opens the simulator's camera; -1 when that fails.
    int open()
    {
        // Address and id have to agree with those that startSim() passes to the simulator.
        tOlmCameraDevInfo info = CamSimTest::record("127.0.0.1", "CAM-LOOP");
        int handle = -1;
        if (OlmCameraInit(&info, 0, 0, handle) != 0)
            return -1;
        opened << handle;
        return handle;
    }

    // For closings that have to succeed at a definite point of the test. It also takes the handle
    // off the list, so that TearDown does not close it a second time.
    void close(int handle)
    {
        EXPECT_EQ(OlmCameraUnInit(handle), 0);
        opened.removeAll(handle);
    }

    CamSimTest::Sim sim;
    QList<cv::Mat> pictures;
    QString folder;
    // Handles that open() obtained and close() has not yet given back.
    QList<int> opened;
};

// ---- Handles ----

TEST_F(SdkTest, HandlesCountUpAndAreNotGivenOutAgain)
{
    ASSERT_TRUE(startSim());
    const int first = open();
    ASSERT_GT(first, 0);
    const int second = open();
    EXPECT_EQ(second, first + 1);
    // The lower handle is freed while the higher one stays open. If the first two were 1 and 2,
    // the next must be 3; reusing 1 would let a stale handle reach another camera.
    close(first);
    EXPECT_EQ(open(), second + 1);
}

TEST_F(SdkTest, HandlesNeverOpenedOrClosedGetTheirErrorAndNothingElse)
{
    ASSERT_TRUE(startSim());
    const int closed = open();
    ASSERT_GT(closed, 0);
    close(closed);
    EXPECT_EQ(OlmCameraUnInit(closed), 0) << "closing twice";
    EXPECT_EQ(OlmCameraUnInit(7777), 0) << "a handle never given";

    Frames frames;
    LinkEvents links;
    // Each entry makes one call with the handle it is given and returns its result, so the loop
    // below can run every entry against every bad handle. Entries with output arguments also check
    // that these are left alone.
    const QList<std::function<int(int)>> calls = {
        [](int h) { return OlmCameraPlay(h); },
        [](int h) { return OlmCameraStop(h); },
        [](int h) {
            cv::Mat m;
            QJsonObject head;
            return OlmCameraGetImageBuffer(h, m, head, 500);
        },
        [](int h) { return OlmCameraCommonCall(h, "trigger", nullptr, 1); },
        [](int h) { return OlmCameraSetHDR(h, 1); },
        [&](int h) { return OlmCameraRegisterImageCallBack(h, &Frames::callback, &frames); },
        [&](int h) { return OlmCameraRegisterConnectionStatusCallback(h, &LinkEvents::callback, &links); },
        [](int h) { return OlmCameraRebootProcess(h); },
        [](int h) {
            QVariantMap values{{"keep", 1}};
            const int r = OlmCameraGetParams(h, {"exposure"}, values, false);
            // 999 stands in for the result when the map was altered, so the comparison with -6
            // fails for a changed output as well as for a wrong code.
            return values == QVariantMap{{"keep", 1}} ? r : 999;
        },
        [](int h) { return OlmCameraSetParams(h, {{"gain", 2}}); },
        [](int h) {
            QVariant v("keep");
            const int r = OlmCameraGetParam(h, "exposure", v, true);
            return v == QVariant("keep") ? r : 999;
        },
        [](int h) { return OlmCameraSetExposureTime(h, 100.0); },
        [](int h) { return OlmCameraSetIspOutFormat(h, 1); },
        [](int h) { return OlmCameraSetContrast(h, 40); },
        [](int h) { return OlmCameraSetAnalogGain(h, 2.0); },
        [](int h) { return OlmCameraSetGamma(h, 100); },
        [](int h) { return OlmCameraSetSharpness(h, 1); },
    };
    // Opening the camera has already sent control requests, so the check compares with this count
    // and not with zero.
    const int before = sim.count("control ");
    // Zero, a negative number, a number not given out, and one that was valid until it was closed.
    for (int h : {0, -1, 7777, closed}) {
        for (int i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls.at(i)(h), -6) << "handle " << h << ", call " << i;
    }
    EXPECT_EQ(sim.count("control "), before) << "nothing reached the camera";
    EXPECT_EQ(OlmCameraImageProcess(closed, nullptr, nullptr, nullptr), 0) << "looks no handle up";
}

TEST_F(SdkTest, CameraThatDoesNotAnswerIsNotOpened)
{
    // No simulator is running in this test, so nothing listens at the address.
    tOlmCameraDevInfo info = CamSimTest::record("127.0.0.1");
    // An arbitrary value that shows whether a failed opening writes to the handle; it must keep
    // it.
    int handle = 4242;
    EXPECT_EQ(OlmCameraInit(&info, 0, 0, handle), -5);
    EXPECT_EQ(handle, 4242);
    EXPECT_EQ(OlmCameraInit(nullptr, 0, 0, handle), -5);
    tOlmCameraDevInfo garbage;
    // Text read from this record finds no terminator inside it, so an opening that relied on one
    // would read past the end of the struct.
    std::memset(&garbage, 'x', sizeof garbage); // no zero byte anywhere
    EXPECT_EQ(OlmCameraInit(&garbage, 0, 0, handle), -5);
    EXPECT_EQ(handle, 4242);
}

// ---- Parameters and commands ----

TEST_F(SdkTest, ParametersAreReadFromTheCamerasTable)
{
    ASSERT_TRUE(startSim());
    const int h = open();
    ASSERT_GT(h, 0);

    // The entry set beforehand shows that a read adds to the map instead of replacing it. The
    // unknown name gets no entry and does not turn the result into an error.
    QVariantMap values{{"other", "stays"}};
    EXPECT_EQ(OlmCameraGetParams(h, {"exposure", "gain", "nope"}, values, false), 0);
    // A QVariantMap keeps its keys sorted, hence the alphabetical order.
    EXPECT_EQ(values.keys(), (QStringList{"exposure", "gain", "other"}));
    EXPECT_EQ(values.value("exposure").toInt(), 10000);
    EXPECT_EQ(values.value("gain").toDouble(), 1.0);

    values.clear();
    // With true as the last argument the entry is a map holding the value and its limits; with
    // false, as above, it is the bare value.
    EXPECT_EQ(OlmCameraGetParams(h, {"contrast"}, values, true), 0);
    const QVariantMap entry = values.value("contrast").toMap();
    EXPECT_EQ(entry.value("value").toInt(), 50);
    EXPECT_EQ(entry.value("min").toInt(), 0);
    EXPECT_EQ(entry.value("max").toInt(), 100);

    QVariant value("untouched");
    EXPECT_EQ(OlmCameraGetParam(h, "nope", value, false), 0);
    EXPECT_EQ(value, QVariant("untouched"));
    EXPECT_EQ(OlmCameraGetParam(h, "gamma", value, false), 0);
    EXPECT_EQ(value.toInt(), 100);
    // One request from the opening, two from OlmCameraGetParams and two from OlmCameraGetParam
    // make 5. Each has the body {} whatever names were asked for, so the names are picked out of
    // the reply on this side.
    EXPECT_GE(sim.count("control /trel2/camera/getparams {}"), 5) << "one at the opening, one per read";
}

TEST_F(SdkTest, SettersSendOneParameterAndReturnTheCamerasStatus)
{
    ASSERT_TRUE(startSim());
    const int h = open();
    ASSERT_GT(h, 0);
    struct Case {
        std::function<int()> call;
        QByteArray sent;
        int status;
    };
    // Status 2 is the camera refusing a value: contrast 500 lies above its maximum of 100. A whole
    // double such as 99.0 travels as 99. In the last case the unknown name does not make the call
    // fail, and the contrast sent with it takes effect, as the read-back below shows.
    const Case cases[] = {
        {[h] { return OlmCameraSetContrast(h, 40); }, R"({"contrast":40})", 0},
        {[h] { return OlmCameraSetContrast(h, 500); }, R"({"contrast":500})", 2},
        {[h] { return OlmCameraSetExposureTime(h, 2500.5); }, R"({"exposure":2500.5})", 0},
        {[h] { return OlmCameraSetAnalogGain(h, 99.0); }, R"({"gain":99})", 2},
        {[h] { return OlmCameraSetGamma(h, 150); }, R"({"gamma":150})", 0},
        {[h] { return OlmCameraSetSharpness(h, 3); }, R"({"sharp":3})", 0},
        {[h] { return OlmCameraSetIspOutFormat(h, 7); }, R"({"ispOutFormat":7})", 0}, // reply not read
        {[h] { return OlmCameraSetParams(h, {{"contrast", 60}, {"nope", 1}}); }, R"({"contrast":60,"nope":1})", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.status) << c.sent.constData();
        // The newline ties the match to the end of the logged line, so the body must be exactly
        // this one and nothing may follow it.
        EXPECT_EQ(sim.count("control /trel2/camera/setparams " + c.sent + "\n"), 1) << c.sent.constData();
    }
    QVariant value;
    // Contrast was set to 40, refused at 500 and then set to 60 together with the unknown name, so
    // 60 proves both that the refusal changed nothing and that the combined call was applied.
    OlmCameraGetParam(h, "contrast", value, false);
    EXPECT_EQ(value.toInt(), 60);
    OlmCameraGetParam(h, "gamma", value, false);
    EXPECT_EQ(value.toInt(), 150);
    OlmCameraGetParam(h, "exposure", value, false);
    EXPECT_EQ(value.toDouble(), 2500.5);
}

TEST_F(SdkTest, CommandsReachTheCamera)
{
    ASSERT_TRUE(startSim());
    const int h = open();
    ASSERT_GT(h, 0);
    // The number is sent as a truth value: 5 becomes true, and 0 below becomes false.
    EXPECT_EQ(OlmCameraSetHDR(h, 5), 0);
    EXPECT_EQ(sim.count(R"(control /trel2/camera/commands {"aiqWorkingMode":true})"), 1);
    EXPECT_EQ(OlmCameraSetHDR(h, 0), 0);
    EXPECT_EQ(sim.count(R"(control /trel2/camera/commands {"aiqWorkingMode":false})"), 1);
    // The value exceeds the largest 32-bit int, 2147483647. Passed through a signed type on its
    // way it would arrive as -294967296.
    EXPECT_EQ(OlmCameraCommonCall(h, "trigger", nullptr, 4000000000u), 0) << "the camera's status is not passed on";
    EXPECT_EQ(sim.count(R"(control /trel2/camera/commands {"trigger":4000000000})"), 1);
    EXPECT_EQ(OlmCameraCommonCall(h, nullptr, nullptr, 1), 0);
    // The shorter text matches every command, so 3 stands for the two HDR switches and the
    // trigger.
    EXPECT_EQ(sim.count("control /trel2/camera/commands"), 3) << "no name, nothing sent";
}

// ---- The picture pump ----

TEST_F(SdkTest, PlayDeliversPicturesToTheCallbackAtMost20PerSecond)
{
    ASSERT_TRUE(startSim());
    const int h = open();
    ASSERT_GT(h, 0);
    Frames frames;
    LinkEvents links;
    ASSERT_EQ(OlmCameraRegisterImageCallBack(h, &Frames::callback, &frames), 0);
    ASSERT_EQ(OlmCameraRegisterConnectionStatusCallback(h, &LinkEvents::callback, &links), 0);
    // The handle is valid, but the image link is made by OlmCameraPlay, so stopping first has its
    // own error, different from the -6 for an unknown handle.
    EXPECT_EQ(OlmCameraStop(h), -2) << "no image link yet";

    QElapsedTimer clock;
    // Started before the first play, so that the measured time covers the pump's whole run and the
    // limit below is not set too low.
    clock.start();
    EXPECT_EQ(OlmCameraPlay(h), 0);
    EXPECT_EQ(OlmCameraPlay(h), 0) << "a second play leaves one pump";
    // The second play is sent to the camera as well; what must not double is the pump, which the
    // rate below and the single link event show.
    EXPECT_EQ(sim.count(R"(control /trel2/camera/commands {"play":1})"), 2);
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 12; })) << frames.size();
    // For 600 ms the limit is 600 / 50 + 2 = 14 pictures. The 2 covers the picture at the very
    // start and one that arrives between reading the clock and reading the count.
    const qint64 elapsed = clock.elapsed();
    const int got = frames.size();
    // One request per pass of the gate, and passes more than 50 ms apart.
    EXPECT_LE(got, elapsed / 50 + 2) << got << " pictures in " << elapsed << " ms";

    // Counts per picture sent, so both must have come through and anything else, such as a damaged
    // picture, fails. The order is not checked.
    int seen[2] = {0, 0};
    for (const cv::Mat& m : frames.all()) {
        if (samePixels(m, pictures[0]))
            ++seen[0];
        else if (samePixels(m, pictures[1]))
            ++seen[1];
        else
            ADD_FAILURE() << "a picture that the camera did not send";
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_EQ(links.count(OLM_LINK_IMAGE, 1), 1);

    EXPECT_EQ(OlmCameraStop(h), 0);
    EXPECT_EQ(sim.count(R"(control /trel2/camera/commands {"play":0})"), 1);
    // The flag may be set only after the closing has returned, since calls up to then are
    // legitimate. The 300 ms that follow would give a pump still running several passes of its 50
    // ms gate.
    close(h);
    frames.closed = true;
    QTest::qWait(300);
    EXPECT_EQ(frames.lateCalls, 0);
}

TEST_F(SdkTest, PumpLogsItsStatisticsEvery100Pictures)
{
    ASSERT_TRUE(startSim());
    const int h = open();
    ASSERT_GT(h, 0);
    LogCapture log;
    EXPECT_EQ(OlmCameraPlay(h), 0) << "no callback registered: the pump still counts";
    // At more than 50 ms a picture, 100 of them take about 5 seconds at the least, hence the long
    // limit. The ASSERT also guards first() below, which must not be called on an empty list.
    ASSERT_TRUE(waitFor([&] { return log.count("100 ( 127.0.0.1 ) fps:") == 1; }, 60000));
    const QString line = log.lines().filter("100 ( 127.0.0.1 ) fps:").first();
    EXPECT_TRUE(line.contains("(avg_ms:")) << line.toStdString();
    EXPECT_TRUE(line.contains("avg_times:")) << line.toStdString();
    EXPECT_TRUE(line.contains("recnt:")) << line.toStdString();
    EXPECT_TRUE(line.contains("nullimg:")) << line.toStdString();
}

TEST_F(SdkTest, CloseWhilePlayingStopsThePumpBeforeTheCameraGoes)
{
    ASSERT_TRUE(startSim());
    // Repeated because the closing meets the pump at a different point each time. The receiver
    // lives for one round, so a call after the closing would reach a destroyed object.
    for (int round = 0; round < 3; ++round) {
        const int h = open();
        ASSERT_GT(h, 0);
        Frames frames;
        ASSERT_EQ(OlmCameraRegisterImageCallBack(h, &Frames::callback, &frames), 0);
        EXPECT_EQ(OlmCameraPlay(h), 0);
        ASSERT_TRUE(waitFor([&] { return frames.size() >= 2; }));
        close(h); // joins the pump: the callback is not running and not called again
        frames.closed = true;
        QTest::qWait(200);
        EXPECT_EQ(frames.lateCalls, 0);
    }
}

TEST_F(SdkTest, ReplacedCallbackIsNotCalledAgain)
{
    ASSERT_TRUE(startSim());
    const int h = open();
    ASSERT_GT(h, 0);
    Frames first;
    Frames second;
    ASSERT_EQ(OlmCameraRegisterImageCallBack(h, &Frames::callback, &first), 0);
    EXPECT_EQ(OlmCameraPlay(h), 0);
    ASSERT_TRUE(waitFor([&] { return first.size() >= 2; }));
    // Replaced while the pump is running. The flag is set as soon as the registration returns, so
    // a pump that had fetched the old receiver and called it afterwards would be counted.
    ASSERT_EQ(OlmCameraRegisterImageCallBack(h, &Frames::callback, &second), 0);
    first.closed = true;
    ASSERT_TRUE(waitFor([&] { return second.size() >= 2; }));
    EXPECT_EQ(first.lateCalls, 0);
    // Unregistering leaves the pump running until TearDown, but without a pointer to the local
    // receiver, which is gone by then.
    ASSERT_EQ(OlmCameraRegisterImageCallBack(h, nullptr, nullptr), 0);
    second.closed = true;
    QTest::qWait(300);
    EXPECT_EQ(second.lateCalls, 0);
}

TEST_F(SdkTest, FourChannelPicturesReachTheCallbackOverOneLink)
{
    ASSERT_TRUE(startSim({"--format", "bgra"}));
    Frames frames;
    const int h = open();
    ASSERT_GT(h, 0);
    OlmCameraRegisterImageCallBack(h, &Frames::callback, &frames);
    // The counter is static and shared by the whole program, so earlier tests may have raised it;
    // the difference is what this test's pump adds.
    const int connects = ImageThread::reconnect;
    LogCapture log;
    EXPECT_EQ(OlmCameraPlay(h), 0);
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 4; })) << frames.size();
    for (const cv::Mat& m : frames.all())
        EXPECT_EQ(m.type(), CV_8UC4);
    EXPECT_EQ(log.count("****mat empty****"), 0);
    EXPECT_EQ(ImageThread::reconnect - connects, 1) << "one link for every picture";
    close(h); // before the callback's context goes
}

// ---- Single pictures ----

TEST_F(SdkTest, GetImageBufferDeliversPicturesWithTheirHead)
{
    ASSERT_TRUE(startSim());
    const int h = open();
    ASSERT_GT(h, 0);
    // No play is needed for single pictures. The simulator goes through its two pictures in turn:
    // the third request (i = 2) brings picture 0 again, with frame 3 and file 0.png.
    for (int i = 0; i < 3; ++i) {
        cv::Mat image;
        QJsonObject head;
        ASSERT_EQ(OlmCameraGetImageBuffer(h, image, head, 5000), 0) << i;
        EXPECT_TRUE(samePixels(image, pictures[i % 2])) << i;
        EXPECT_EQ(head.value("mediaType").toInt(), int(CameraImage::MediaBgr));
        EXPECT_EQ(head.value("width").toInt(), 64);
        EXPECT_EQ(head.value("height").toInt(), 48);
        EXPECT_EQ(head.value("frame").toInt(), i + 1);
        EXPECT_EQ(head.value("file").toString(), QString("%1.png").arg(i % 2));
    }
    // A recognisable pixel and head entry, to show that a call that fails leaves both outputs as
    // they were.
    cv::Mat image(1, 1, CV_8UC1, cv::Scalar(5));
    QJsonObject head{{"keep", 1}};
    EXPECT_EQ(OlmCameraGetImageBuffer(h, image, head, 0), -12) << "no time to wait";
    EXPECT_EQ(image.at<uchar>(0, 0), 5);
    EXPECT_EQ(head, QJsonObject({{"keep", 1}}));
}

TEST_F(SdkTest, GreyAndYuvPicturesAndTheirConversion)
{
    struct Case {
        const char* format;
        int type;
        int rows;
        int mediaType;
    };
    // The yuv420 picture is one channel of 72 rows: 48 rows of luminance, then two colour planes
    // of 32 by 24, together 1536 bytes or 24 more rows of 64. For bgra the converter's media type
    // is 0.
    const Case cases[] = {{"gray", CV_8UC1, 48, CameraImage::MediaGray},
                          {"bgr", CV_8UC3, 48, CameraImage::MediaBgr},
                          {"bgra", CV_8UC4, 48, 0},
                          {"yuv420", CV_8UC1, 72, CameraImage::MediaYuv420}};
    for (const Case& c : cases) {
        ASSERT_TRUE(startSim({"--format", c.format})) << c.format;
        const int h = open();
        ASSERT_GT(h, 0);
        cv::Mat image;
        QJsonObject head;
        ASSERT_EQ(OlmCameraGetImageBuffer(h, image, head, 5000), 0) << c.format;
        EXPECT_EQ(image.type(), c.type) << c.format;
        EXPECT_EQ(image.rows, c.rows) << c.format;
        EXPECT_EQ(image.cols, 64) << c.format;
        CameraImage converter;
        converter.setMediaType(head);
        EXPECT_EQ(converter.mediaType, c.mediaType) << c.format;
        if (converter.mediaType == CameraImage::MediaYuv420) {
            cv::Mat grey;
            // Only the first 48 rows hold luminance, so the result has to be a plain 48-row grey
            // picture.
            converter.tranImageType(image, grey);
            cv::Mat i420;
            // The expected planes come from converting the first picture sent. The row range below
            // is a view into this matrix, not a copy.
            cv::cvtColor(pictures[0], i420, cv::COLOR_BGR2YUV_I420);
            const cv::Mat expected = i420.rowRange(0, pictures[0].rows);
            ASSERT_EQ(grey.size(), expected.size());
            EXPECT_EQ(cv::norm(grey, expected, cv::NORM_INF), 0.0) << "the luminance plane of what was sent";
        }
        if (c.type == CV_8UC4) {
            // Passed on as sent; the conversions that take four channels do, the others refuse.
            cv::Mat bgra;
            cv::cvtColor(pictures[0], bgra, cv::COLOR_BGR2BGRA);
            EXPECT_TRUE(samePixels(image, bgra));
            // On a little-endian machine ARGB32 is stored as the bytes blue, green, red, alpha,
            // which is the order of the matrix.
            EXPECT_EQ(Mat2QImage(image).format(), QImage::Format_ARGB32);
            cv::Mat grey;
            converter.tranImageType(image, grey);
            EXPECT_TRUE(grey.empty());
        }
        close(h);
    }
}

TEST_F(SdkTest, CameraWithoutPicturesDeliversNone)
{
    // Started directly, because startSim() always passes a picture folder.
    ASSERT_TRUE(sim.start({"--id", "CAM-LOOP", "--listen", "127.0.0.1"})) << sim.errors().toStdString();
    const int h = open();
    ASSERT_GT(h, 0);
    cv::Mat image(1, 1, CV_8UC1, cv::Scalar(5));
    QJsonObject head{{"keep", 1}};
    EXPECT_EQ(OlmCameraGetImageBuffer(h, image, head, 5000), -12) << "a reply without a picture";
    EXPECT_EQ(image.at<uchar>(0, 0), 5);
    EXPECT_EQ(head, QJsonObject({{"keep", 1}}));

    LogCapture log;
    Frames frames;
    OlmCameraRegisterImageCallBack(h, &Frames::callback, &frames);
    EXPECT_EQ(OlmCameraPlay(h), 0);
    // Waits until the pump has handled a reply without a picture; checked earlier, the zero below
    // would prove nothing.
    ASSERT_TRUE(waitFor([&] { return log.count("****mat empty****") >= 1; }));
    EXPECT_EQ(frames.size(), 0);
}

// ---- Calls from a nested wait ----

TEST_F(SdkTest, CloseFromTheWaitOfACallOnTheSameCameraTakesEffectWhenThatCallHasReturned)
{
    // A camera that takes the control link and never answers: every control call waits its
    // whole time, in a nested event loop where the re-entered call runs.
    QTcpServer silent;
    // Takes the simulator's place on the control port. The camera can be opened because the
    // connection is made, although nothing answers; where nothing listens, opening gives -5.
    ASSERT_TRUE(silent.listen(QHostAddress("127.0.0.1"), 10401)) << silent.errorString().toStdString();
    const int h = open();
    ASSERT_GT(h, 0);
    QVariantMap values{{"keep", 1}};
    CamSimTest::Reentry reentry;
    // The second function runs while the first is still waiting inside the same camera. It closes
    // the handle, which is refused from then on, but the camera object has to outlive the outer
    // call that is still using it.
    reentry.run(
        HandleManager::instance->getCamera(h),
        [&] { EXPECT_EQ(OlmCameraGetParams(h, {"exposure"}, values, false), 0); },
        [&] {
            EXPECT_EQ(OlmCameraUnInit(h), 0);
            EXPECT_EQ(OlmCameraPlay(h), -6) << "the handle is gone at once";
        });
    // The handle was closed through the SDK itself and not through close(), so it is taken off the
    // list by hand.
    opened.removeAll(h);
    // If the closing did not run inside the wait, the checks below would say nothing about
    // re-entry.
    ASSERT_TRUE(reentry.firedInside);
    EXPECT_FALSE(reentry.goneDuringInner) << "the camera went while the call was still inside it";
    EXPECT_EQ(reentry.gone, 1) << "it goes once the call has left it";
    EXPECT_EQ(values, QVariantMap({{"keep", 1}}));
}

// ---- A camera that dies ----

TEST_F(SdkTest, SimulatorDyingMidPictureIsSurvivedAndTheCameraComesBack)
{
    ASSERT_TRUE(startSim({"--die-mid-frame", "3"}));
    const int h = open();
    ASSERT_GT(h, 0);
    Frames frames;
    LinkEvents links;
    OlmCameraRegisterImageCallBack(h, &Frames::callback, &frames);
    OlmCameraRegisterConnectionStatusCallback(h, &LinkEvents::callback, &links);
    LogCapture log;
    EXPECT_EQ(OlmCameraPlay(h), 0);

    EXPECT_EQ(sim.exitCode(), 3);
    EXPECT_TRUE(sim.output().contains("dying\n"));
    // The lost link and then a failed attempt to reconnect are awaited first, so the pump is well
    // into the outage when the pictures are counted.
    ASSERT_TRUE(waitFor([&] { return links.count(OLM_LINK_IMAGE, 0) >= 1; }));
    ASSERT_TRUE(waitFor([&] { return log.count("image reconnect fail") >= 1; }));
    EXPECT_EQ(frames.size(), 3) << "the cut-off picture is not delivered";
    EXPECT_GE(log.count("****mat empty****"), 1);

    // Everything answers, nothing reaches a camera.
    cv::Mat image;
    QJsonObject head;
    // Without an image link the result is -1, as opposed to the -12 for a link that brings no
    // picture in time.
    EXPECT_EQ(OlmCameraGetImageBuffer(h, image, head, 1000), -1);
    QVariantMap values{{"keep", 1}};
    // The result is 0 even though no camera answered, so callers can tell a failed read only by
    // the missing entry. The setters below likewise return 0.
    EXPECT_EQ(OlmCameraGetParams(h, {"exposure"}, values, false), 0);
    EXPECT_EQ(values, QVariantMap({{"keep", 1}}));
    EXPECT_EQ(OlmCameraSetContrast(h, 10), 0);
    EXPECT_EQ(OlmCameraSetHDR(h, 1), 0);

    // The camera comes back: pictures flow again and the control link is made anew.
    ASSERT_TRUE(startSim());
    // The pump was not stopped, so it reconnects without another play. Six means the three
    // pictures from before the death and at least three new ones.
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 6; }));
    // Once for the play and once for the return.
    EXPECT_EQ(links.count(OLM_LINK_IMAGE, 1), 2);
    // Emptied so that the value checked next must come from the restarted camera.
    values.clear();
    EXPECT_EQ(OlmCameraGetParams(h, {"exposure"}, values, false), 0);
    EXPECT_EQ(values.value("exposure").toInt(), 10000);
    EXPECT_EQ(OlmCameraGetImageBuffer(h, image, head, 5000), 0);
    EXPECT_EQ(image.size(), cv::Size(64, 48));
    // The pump is running again and holds the addresses of both local receivers, so it has to end
    // before they do.
    close(h);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first because a socket belongs to the network namespace it was created in, and the
    // simulators started later inherit the namespace. Where this fails, SetUp skips the tests.
    enterOwnNamespaces(argc, argv);
    return runQtTests<QCoreApplication>(argc, argv);
}
