// The networked camera's parameter table, the conversion of its pictures, the picture pump's
// rate gate and the SDK's handle table: plain code without a camera.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <opencv2/imgproc.hpp>

#include "OlmCameraCore/cameraimage.h"
#include "OlmCameraCore/cameraparam.h"
#include "OlmCameraCore/handlemanager.h"
#include "OlmCameraCore/imagethread.h"
#include "testsupport.h"

namespace {

// ---- Parameter table ----

class ParamTableTest : public ::testing::Test
{
protected:
    // The table these tests rely on: genDefaultConfig gives the entry "expose" the value 100 with
    // min 50 and max 200. gtest builds a new fixture for each test, so entries a test adds do not
    // reach the next one.
    void SetUp() override { table.genDefaultConfig(); }
    CameraParam table;
};

TEST_F(ParamTableTest, DefaultEntryReadsWholeOrByValue)
{
    QVariantMap values;
    // The last argument chooses the form: false gives the entry's "value" member alone, true the
    // whole entry as a map with its limits.
    table.checkParams({"expose"}, values, false);
    EXPECT_EQ(values.value("expose"), QVariant(100.0));

    values.clear();
    table.checkParams({"expose"}, values, true);
    const QVariantMap entry = values.value("expose").toMap();
    EXPECT_EQ(entry.value("value").toInt(), 100);
    EXPECT_EQ(entry.value("min").toInt(), 50);
    EXPECT_EQ(entry.value("max").toInt(), 200);
}

TEST_F(ParamTableTest, AbsentNamesAddNothingAndOtherEntriesStay)
{
    // The map already holds an entry, which shows that a lookup adds to the caller's map and does
    // not clear it first. QVariantMap sorts its keys, hence "expose" before "other".
    QVariantMap values{{"other", 7}};
    table.checkParams({"missing", "expose"}, values, false);
    EXPECT_EQ(values.keys(), (QStringList{"expose", "other"}));
    EXPECT_EQ(values.value("other"), QVariant(7));

    QVariant untouched("before");
    EXPECT_FALSE(table.getParam("missing", untouched));
    EXPECT_EQ(untouched, QVariant("before"));
    // A lookup must not create the entry: the index operator of a non-const QJsonObject would
    // insert the absent name with a null value.
    EXPECT_FALSE(table.params.contains("missing"));

    QVariant whole;
    ASSERT_TRUE(table.getParam("expose", whole));
    EXPECT_EQ(whole.toMap().value("max").toInt(), 200);

    QVariantMap many;
    // True although "missing" was not found, so the result does not tell that every name was read;
    // the keys of the map do.
    EXPECT_TRUE(table.getParams({"missing", "expose"}, many));
    EXPECT_EQ(many.keys(), QStringList{"expose"});
}

TEST_F(ParamTableTest, EntryWithoutValueReadsInvalidAndNonObjectReadsEmpty)
{
    // An entry with limits but no value still puts its name in the result, with an invalid
    // QVariant. contains() alone therefore does not prove that there is a value to use.
    table.params.insert("bare", QJsonObject{{"min", 1}, {"max", 2}});
    table.params.insert("plain", 5);
    QVariantMap values;
    table.checkParams({"bare", "plain"}, values, false);
    EXPECT_TRUE(values.contains("bare"));
    EXPECT_FALSE(values.value("bare").isValid());
    EXPECT_FALSE(values.value("plain").isValid()) << "an entry that is no object reads as an empty one";
    values.clear();
    table.checkParams({"plain"}, values, true);
    EXPECT_TRUE(values.value("plain").toMap().isEmpty());
}

TEST_F(ParamTableTest, SetValueKeepsTheLimitsAndCanBeReadBack)
{
    table.params.insert("plain", 5);
    // Three cases in one call: an object entry has only its "value" member replaced, a plain entry
    // is replaced whole, and a name not in the table is skipped without being created. The call
    // returns true even so.
    EXPECT_TRUE(table.setParams({{"expose", 120}, {"plain", 6}, {"unknown", 1}}));
    QVariantMap values;
    table.checkParams({"expose"}, values, false);
    EXPECT_EQ(values.value("expose").toInt(), 120);
    values.clear();
    table.checkParams({"expose"}, values, true);
    EXPECT_EQ(values.value("expose").toMap().value("min").toInt(), 50);
    EXPECT_EQ(values.value("expose").toMap().value("max").toInt(), 200);
    EXPECT_EQ(table.params.value("plain").toInt(), 6);
    EXPECT_FALSE(table.params.contains("unknown"));
}

TEST(ParamTypes, OnlyIntsDoublesAndTextsPass)
{
    CameraParam table;
    EXPECT_TRUE(table.checkParamsType({}));
    EXPECT_TRUE(table.checkParamsType({{"a", 1}, {"b", 2.5}, {"c", "text"}}));
    // The type decides, not the number: 1u and qint64(1) are refused though they equal the
    // accepted int 1. Since "a" is acceptable, each refusal comes from "b".
    const QVariant refused[] = {QVariant(true), QVariant(1u), QVariant(qint64(1)), QVariant(QVariantList{1}),
                                QVariant(QVariantMap{{"x", 1}})};
    for (const QVariant& v : refused)
        EXPECT_FALSE(table.checkParamsType({{"a", 1}, {"b", v}})) << v.typeName();
}

// ---- Picture conversion ----

TEST(MediaType, TakenFromTheHeadWhenNamed)
{
    CameraImage image;
    image.setMediaType(QJsonObject{{"width", 4}});
    EXPECT_EQ(image.mediaType, 0);
    image.setMediaType(QJsonObject{{"mediaType", 3}});
    EXPECT_EQ(image.mediaType, 3);
    // The 3 of the step before is still set here, so reading 0 proves a reset and not just an
    // untouched default.
    image.setMediaType(QJsonObject{{"mediaType", "yuv"}});
    EXPECT_EQ(image.mediaType, 0) << "no number";
}

TEST(YuvToGray, LuminancePlaneOfAnI420Buffer)
{
    // A 4 x 6 picture in I420 has 4 rows of luminance and 4 / 2 = 2 rows' worth of chrominance, so
    // the buffer is 6 rows by 6 columns of single bytes. The conversion has to come back to 6 * 2
    // / 3 = 4 rows.
    cv::Mat bgr(4, 6, CV_8UC3, cv::Scalar(10, 120, 200));
    cv::Mat yuv;
    cv::cvtColor(bgr, yuv, cv::COLOR_BGR2YUV_I420);
    ASSERT_EQ(yuv.rows, 6);
    CameraImage image;
    cv::Mat gray;
    image.tranImageType(yuv, gray);
    ASSERT_EQ(gray.size(), cv::Size(6, 4));
    ASSERT_EQ(gray.type(), CV_8UC1);
    // Compared with the first four rows of the buffer itself, so rounding in the colour conversion
    // plays no part.
    EXPECT_EQ(cv::countNonZero(gray != yuv.rowRange(0, 4)), 0);
}

TEST(YuvToGray, BuffersOfAnotherShapeAreRefused)
{
    CameraImage image;
    LogCapture log;
    // One fault each: empty, 7 rows (not divisible by 3), an odd width of 5, three channels,
    // 16-bit samples.
    const cv::Mat wrong[] = {cv::Mat(), cv::Mat(7, 6, CV_8UC1, cv::Scalar(1)), cv::Mat(6, 5, CV_8UC1, cv::Scalar(1)),
                             cv::Mat(6, 6, CV_8UC3, cv::Scalar(1)), cv::Mat(6, 6, CV_16UC1, cv::Scalar(1))};
    for (const cv::Mat& src : wrong) {
        // Starts filled, so a refusal has to empty the output; leaving the old picture in place
        // would fail.
        cv::Mat dst(2, 2, CV_8UC1, cv::Scalar(9));
        image.tranImageType(src, dst);
        EXPECT_TRUE(dst.empty()) << src.cols << "x" << src.rows << " type " << src.type();
    }
    // Five buffers but four messages: one refusal is silent.
    EXPECT_EQ(log.count("is no YUV 4:2:0 buffer, not converted"), 4);
}

TEST(MatToQImage, ColourIsCopiedInRgbOrder)
{
    // Three different channel values make a swap visible: OpenCV's blue 1, green 2, red 3 must
    // come out as red 3, green 2, blue 1.
    cv::Mat bgr(2, 3, CV_8UC3, cv::Scalar(1, 2, 3));
    const QImage img = Mat2QImage(bgr);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.format(), QImage::Format_RGB888);
    EXPECT_EQ(img.size(), QSize(3, 2));
    const QColor c = img.pixelColor(0, 0);
    EXPECT_EQ(c.red(), 3);
    EXPECT_EQ(c.green(), 2);
    EXPECT_EQ(c.blue(), 1);
    bgr.setTo(cv::Scalar(9, 9, 9));
    EXPECT_EQ(img.pixelColor(0, 0).red(), 3) << "an independent copy";
}

TEST(MatToQImage, GreyAndFourChannelsSharePixelsThatOutliveTheMat)
{
    QImage gray;
    QImage argb;
    const uchar* grayPixels = nullptr;
    {
        // Five columns give rows of 5 bytes, while QImage by default takes rows padded to 4 bytes.
        // The image must therefore use the Mat's own step: pixel (4, 2), read below, lies at byte
        // 2 * 5 + 4 = 14, the last of 15.
        cv::Mat g(3, 5, CV_8UC1, cv::Scalar(77));
        cv::Mat a(2, 2, CV_8UC4, cv::Scalar(1, 2, 3, 255));
        grayPixels = g.data;
        gray = Mat2QImage(g);
        argb = Mat2QImage(a);
        EXPECT_EQ(gray.constBits(), g.data) << "no copy";
        EXPECT_EQ(argb.constBits(), a.data);
    }
    // The cv::Mat headers are gone; the pixels stay with the images.
    EXPECT_EQ(gray.format(), QImage::Format_Grayscale8);
    // The same address after the Mats are destroyed. Their reference count would have freed the
    // pixels unless the image kept a share in them.
    EXPECT_EQ(gray.constBits(), grayPixels);
    EXPECT_EQ(qGray(gray.pixel(4, 2)), 77);
    EXPECT_EQ(argb.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(argb.pixel(1, 1)), 255);
    EXPECT_EQ(qBlue(argb.pixel(1, 1)), 1);
}

TEST(MatToQImage, OtherTypesGiveANullImage)
{
    // One and three channels are accepted only with 8-bit samples; the channel count alone does
    // not choose the format.
    EXPECT_TRUE(Mat2QImage(cv::Mat(2, 2, CV_16UC1, cv::Scalar(1))).isNull());
    EXPECT_TRUE(Mat2QImage(cv::Mat(2, 2, CV_32FC3, cv::Scalar(1))).isNull());
    EXPECT_TRUE(Mat2QImage(cv::Mat()).isNull());
}

// ---- Rate gate ----

qint64 gGateNow = 0;
// A plain function, because the gate is given a function pointer; the time therefore comes from a
// global that the test sets.
qint64 gateClock()
{
    return gGateNow;
}

TEST(RateGate, PassesMoreThan1000OverFpsMsAfterTheLastPass)
{
    setRateGateClock(&gateClock);
    const qint64 start = 1700000000000;
    // At 20 per second the interval is 1000 / 20 = 50 ms and has to be exceeded: 50 is refused, 51
    // passes.
    const struct {
        int fps;
        qint64 after;
        bool passes;
    } cases[] = {
        {20, 50, false}, {20, 51, true}, {20, 0, false}, {20, -10000, false}, // last ahead of now
        {30, 33, false}, {30, 34, true},                                      // 33.3 ms, compared as doubles
        {0, 1000000, false},                                                  // 0 per second never passes
    };
    for (const auto& c : cases) {
        // The gate writes to this variable when it passes, so each case starts from a fresh copy.
        qint64 last = start;
        gGateNow = start + c.after;
        EXPECT_EQ(AllowPass_byfps(c.fps, last), c.passes) << c.fps << " per second, " << c.after << " ms after";
        EXPECT_EQ(last, c.passes ? gGateNow : start) << "the time of the pass, or unchanged";
    }
    // A last pass of 0 lies far more than one interval back, so the first picture needs no special
    // case.
    qint64 last = 0;
    gGateNow = start;
    EXPECT_TRUE(AllowPass_byfps(20, last)) << "the first pass";
    // The clock setting outlives this test; without the reset later users of the gate would read
    // the frozen time.
    setRateGateClock(nullptr);
}

// ---- Handle table ----

TEST(HandleTable, HandlesCountUpAndAreNeverReused)
{
    HandleManager table;
    int h = 0;
    EXPECT_EQ(table.addHandle(nullptr, h), 0);
    EXPECT_EQ(h, 1);
    table.addHandle(nullptr, h);
    EXPECT_EQ(h, 2);
    // deleteHandle takes the handle by reference and sets it to -1 on success, so it needs a
    // variable. On failure, as with 7 below, the variable keeps its number.
    int one = 1;
    EXPECT_EQ(table.deleteHandle(one), 0);
    EXPECT_EQ(one, -1);
    table.addHandle(nullptr, h);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(table.getCamera(nullptr, 1), -1);
    // Handle 2 is found although the camera stored under it is null. The status tells this apart
    // from an absent handle; the pointer from the other overload cannot.
    EXPECT_EQ(table.getCamera(nullptr, 2), 0);
    EXPECT_EQ(table.getCamera(1), nullptr);
    int seven = 7;
    EXPECT_EQ(table.deleteHandle(nullptr, seven), -1);
    EXPECT_EQ(seven, 7);

    // A handle entered past the counter is stepped over.
    table.handleMap.insert(4, nullptr);
    // The last handle given was 3, so 4 would be next; it is taken, and 5 is given.
    table.addHandle(nullptr, h);
    EXPECT_EQ(h, 5);
}

} // namespace
