// Image and geometry helpers: colour conversion, image moves, touch tolerances, screen clamps.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <opencv2/core.hpp>

#include "vision/miscfunc.h"

namespace {

// Red goes into the lowest byte and blue into the third, so rgba(1, 2, 3) is 0x5A030201. The
// filler in the top byte is non-zero on purpose: a converter that let it into its result would
// fail here.
int rgba(int r, int g, int b)
{
    return r | (g << 8) | (b << 16) | (0x5A << 24);   // the top byte is never read
}

} // namespace

TEST(GreyTable, TellingEntriesAndFormula)
{
    // Three blocks of 256 entries for red, green and blue, each holding weight * 1024 * value cut
    // to an integer. Entry 257 is green 1: 0.587 * 1024 = 601.09, stored as 601.
    EXPECT_EQ(gaRGB2Gray[1], 306);
    EXPECT_EQ(gaRGB2Gray[255], 78074);
    EXPECT_EQ(gaRGB2Gray[257], 601);
    EXPECT_EQ(gaRGB2Gray[511], 153277);
    EXPECT_EQ(gaRGB2Gray[513], 116);
    EXPECT_EQ(gaRGB2Gray[767], 29767);
    // Float weights, multiplied in this order: another precision could land on the other side of a
    // whole number and truncate to a different entry.
    const float w[3] = {0.299f, 0.587f, 0.114f};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(gaRGB2Gray[k * 256 + i], static_cast<int>(static_cast<float>(i) * w[k] * 1024.0f))
                << k << " " << i;
}

TEST(ColourConversion, GreyOfPixels)
{
    // The three table entries are added and divided by 1024 without rounding. White gives 78074 +
    // 153277 + 29767 = 261118, which is 254.998 and so 254, not 255; red 1 gives 306 / 1024 = 0.
    struct Case { int r, g, b; int grey; } cases[] = {
        {255, 255, 255, 254}, {0, 0, 0, 0}, {1, 0, 0, 0}, {255, 0, 0, 76},
        {0, 255, 0, 149}, {0, 0, 255, 29}, {100, 150, 200, 140},
    };
    for (const Case& c : cases) {
        int px = rgba(c.r, c.g, c.b);
        // None of the cases expects 99, so a pixel left unwritten shows up.
        uchar grey = 99;
        RGBA2Gray(&grey, &px, 1, 1);
        EXPECT_EQ(grey, c.grey) << c.r << "," << c.g << "," << c.b;
        RGB2Gray(&grey, &px, 1, 1);
        EXPECT_EQ(grey, c.grey);
    }
}

TEST(ColourConversion, HueOfPixels)
{
    // The colour circle is spread over 0 to 255 and cut, not rounded: yellow at 60 degrees is 60 *
    // 255 / 360 = 42.5, so 42. Greys have no hue and give 0. Red with a trace of blue sits just
    // below the full turn and gives 254, not a negative value.
    struct Case { int r, g, b; int hue; } cases[] = {
        {128, 128, 128, 0}, {0, 0, 0, 0},     {255, 0, 0, 0},     {255, 255, 0, 42},
        {0, 255, 0, 85},    {0, 255, 255, 127}, {0, 0, 255, 170}, {255, 0, 255, 212},
        {255, 0, 1, 254},   {10, 10, 5, 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RGB2HueByte(c.r, c.g, c.b), c.hue) << c.r << "," << c.g << "," << c.b;
        int px = rgba(c.r, c.g, c.b);
        uchar hue = 99;
        RGBA2Hue(&hue, &px, 1, 1);
        EXPECT_EQ(hue, c.hue);
    }
}

TEST(ColourConversion, GreyToPixels)
{
    uchar grey[3] = {0x80, 0, 0xFF};
    // With all bits set beforehand, a top byte that Gray2RGBA failed to clear would read as FF.
    int out[3] = {-1, -1, -1};
    Gray2RGBA(grey, out, 3, 1);
    EXPECT_EQ(out[0], 0x00808080);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0x00FFFFFF);
}

TEST(MoveImage, ShiftsAndClears)
{
    // The pixels run from 1 to 35, all different and none 0, so a cleared pixel can't be mistaken
    // for a moved one.
    cv::Mat src(4, 5, CV_8UC1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            src.at<uchar>(y, x) = static_cast<uchar>(10 * y + x + 1);

    // The last three shifts are as large as the picture or larger in one direction, so nothing of
    // it remains and the result must be all 0.
    struct Case { int dx, dy; } cases[] = {{2, -1}, {-1, 2}, {0, 0}, {5, 0}, {0, -4}, {-7, 1}};
    for (const Case& c : cases) {
        // 77 does not occur in the source, so a destination pixel that was neither copied nor
        // cleared is noticed.
        cv::Mat dst(src.size(), src.type(), cv::Scalar(77));
        MoveImage(src, dst, c.dx, c.dy);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // Looks back from the destination to the source. For the shift (2, -1),
                // destination column 2 of row 0 comes from column 0 of row 1, which holds 11.
                const int sy = y - c.dy, sx = x - c.dx;
                const int want = (sx >= 0 && sx < 5 && sy >= 0 && sy < 4) ? src.at<uchar>(sy, sx) : 0;
                ASSERT_EQ(dst.at<uchar>(y, x), want) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
    // In place: the result is the same as into a separate image.
    cv::Mat same = src.clone(), apart;
    MoveImage(src, apart, 1, 1);
    // Moving down and right in place is the delicate direction: a plain copy from the top left
    // would overwrite pixels before they are read.
    MoveImage(same, same, 1, 1);
    EXPECT_EQ(cv::countNonZero(same != apart), 0);
}

TEST(TransformImage, IdentityAndShiftBack)
{
    cv::Mat src(30, 40, CV_8UC1);
    // The upper bound is exclusive, so the values are 0 to 255.
    cv::randu(src, 0, 256);
    cv::Mat dst;
    TransformImage(src, dst, cv::Point(0, 0), cv::Point(20, 15), 0.0);
    ASSERT_EQ(dst.size(), src.size());
    EXPECT_EQ(cv::countNonZero(dst != src), 0);

    // The shift takes the mark out of the frame (to (30, 30) in a 60 x 20 frame), the quarter
    // turn about (30, 10) brings it back in at (50, 10): both steps work on the padded image.
    cv::Mat mark(20, 60, CV_8UC1, cv::Scalar(0));
    // at() takes the row first: this is the point (30, 5). After the shift it lies 20 px below the
    // pivot, and the turn takes it 20 px to the right of it, so positive angles turn
    // counter-clockwise on the screen.
    mark.at<uchar>(5, 30) = 255;
    TransformImage(mark, dst, cv::Point(0, 25), cv::Point(30, 10), 90.0);
    ASSERT_EQ(dst.size(), mark.size());
    double maxVal = 0;
    cv::Point where;
    cv::minMaxLoc(dst, nullptr, &maxVal, nullptr, &where);
    // Less than 255 is accepted, since resampling may take some brightness from a single pixel.
    EXPECT_GT(maxVal, 200);
    EXPECT_EQ(where, cv::Point(50, 10));
}

TEST(Tolerance, PointAndLine)
{
    // The tolerance is first brought into 3 to 50, then each axis must differ by strictly less
    // than it. Tolerance 1 acts as 3, so 2 hits and 3 misses; tolerance 100 acts as 50, so 49 hits
    // and 50 misses. (19, 19) hits at 20 because the axes are tested separately, not as a
    // distance.
    struct Case { int dx, dy, tol; bool hit; } cases[] = {
        {2, 2, 1, true},    {3, 0, 1, false},   {2, 2, 3, true},   {49, 0, 100, true},
        {50, 0, 100, false}, {19, 19, 20, true}, {20, 0, 20, false}, {0, -20, 20, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointAround(QPoint(100, 100), QPoint(100 + c.dx, 100 + c.dy), c.tol), c.hit)
            << c.dx << "," << c.dy << " tol " << c.tol;
        // LineAround compares a single coordinate, so it can agree with PointAround only where the
        // other one doesn't differ.
        if (c.dy == 0) {
            EXPECT_EQ(LineAround(100, 100 + c.dx, c.tol), c.hit);
        }
    }
    // The six-argument form also needs the third value to lie between the fourth and fifth, ends
    // included: 60 passes, 39 does not. The distance stays strict, so 10 against 20 misses at
    // tolerance 10.
    EXPECT_TRUE(LineAround(10, 15, 50, 40, 60, 10));
    EXPECT_FALSE(LineAround(10, 15, 39, 40, 60, 10));
    EXPECT_TRUE(LineAround(10, 15, 60, 40, 60, 10));
    EXPECT_FALSE(LineAround(10, 20, 50, 40, 60, 10));
}

// The limits are those of the screen handed in.
TEST(CheckInRange, Values)
{
    const QSize screen(1024, 768);
    // Values are kept 3 px away from both ends: 3 to 1021 across and 3 to 765 down. The flag picks
    // width or height as the limit.
    struct Case { int in, horizontal, out; } cases[] = {
        {0, 1, 3},       {2, 1, 3},      {3, 1, 3},      {1021, 1, 1021}, {1022, 1, 1021},
        {2000, 1, 1021}, {-50, 1, 3},    {765, 0, 765},  {766, 0, 765},   {500, 0, 500},
    };
    for (const Case& c : cases) {
        int v = c.in;
        CheckInRange(&v, c.horizontal, screen);
        EXPECT_EQ(v, c.out) << c.in;
    }
    int v = 2000;
    // A second screen size shows that the limits follow the argument: 1920 - 3 and 1080 - 3.
    CheckInRange(&v, 1, QSize(1920, 1080));
    EXPECT_EQ(v, 1917);
    v = 2000;
    CheckInRange(&v, 0, QSize(1920, 1080));
    EXPECT_EQ(v, 1077);
}

TEST(CheckInRange, Rectangles)
{
    const QSize screen(1024, 768);
    // With keep set, the rectangle is moved and keeps its size: left -10 goes to 3, so right 40
    // goes to 53. Without it, just the offending edge is cut. Corners given in reverse order come
    // back sorted.
    struct Case { QRect in; bool keep; QRect out; } cases[] = {
        {QRect(QPoint(-10, 5), QPoint(40, 20)), true, QRect(QPoint(3, 5), QPoint(53, 20))},
        {QRect(QPoint(-10, 5), QPoint(40, 20)), false, QRect(QPoint(3, 5), QPoint(40, 20))},
        {QRect(QPoint(40, 20), QPoint(-10, 5)), false, QRect(QPoint(3, 5), QPoint(40, 20))},
        {QRect(QPoint(1000, 700), QPoint(1030, 770)), true, QRect(QPoint(991, 695), QPoint(1021, 765))},
        {QRect(QPoint(1000, 700), QPoint(1030, 770)), false, QRect(QPoint(1000, 700), QPoint(1021, 765))},
        // wider than the screen: the left edge ends below 3
        {QRect(QPoint(0, 10), QPoint(1100, 20)), true, QRect(QPoint(-79, 10), QPoint(1021, 20))},
    };
    for (const Case& c : cases) {
        QRect r = c.in;
        CheckInRange(&r, screen, c.keep);
        EXPECT_EQ(r, c.out);
    }
}

TEST(Converters, PlanesAndPixels)
{
    uchar rgb[6] = {1, 2, 3, 4, 5, 6};
    uchar four[8];
    RGB2RGBA(four, rgb, 2, 1);
    const uchar wantFour[8] = {3, 2, 1, 0, 6, 5, 4, 0};
    EXPECT_EQ(memcmp(four, wantFour, 8), 0);
    uchar grey[2];
    Gray24To8(grey, rgb, 2, 1);
    EXPECT_EQ(grey[0], 1);
    EXPECT_EQ(grey[1], 4);
    uchar a[2], b[2], c[2];
    // The three planes carry no fourth byte, so GenRGBA has to write the 0 itself for the round
    // trip to match.
    ExtractRGBA(a, b, c, four, 2, 1);
    uchar back[8];
    GenRGBA(a, b, c, back, 2, 1);
    EXPECT_EQ(memcmp(back, wantFour, 8), 0);
}

TEST(Converters, Yv12)
{
    // 2 x 2 picture: Y plane, then one sample of each chroma plane.
    uchar src[6] = {100, 100, 100, 100, 128, 128};
    uchar grey[4];
    uchar rgb32[16];
    EXPECT_TRUE(YV12_to_Gray(src, grey, 2, 2, false, false));
    EXPECT_EQ(grey[0], 100);   // neutral chroma: every channel equals Y
    EXPECT_TRUE(YV12_to_RGB32(src, rgb32, 2, 2, false, true));
    EXPECT_EQ(rgb32[0], 100);
    EXPECT_EQ(rgb32[3], 0);
    EXPECT_FALSE(YV12_to_Gray(nullptr, grey, 2, 2, false, false));
    // One chroma sample serves a 2 x 2 block, and a picture one pixel wide has no whole block.
    EXPECT_FALSE(YV12_to_Gray(src, grey, 1, 2, false, false));
}

TEST(Converters, BayerFlatField)
{
    // A mosaic of constant red 200, green 100, blue 50 gives these colours at every pixel.
    const int w = 6, h = 5;
    // Even rows run green, red and odd rows blue, green. The odd height ends on a red row with no
    // blue row below it, which tests the border handling.
    uchar raw[w * h];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raw[y * w + x] = ((x + y) % 2 == 0) ? 100 : (y % 2 == 0 ? 200 : 50);
    uchar out[4 * w * h];
    // 0xEE is none of the expected values, so skipped border pixels or an unwritten fourth byte
    // are caught.
    memset(out, 0xEE, sizeof out);
    Bayer2RGBA(raw, out, w, h);
    for (int i = 0; i < w * h; ++i) {
        ASSERT_EQ(out[4 * i], 200) << i;
        ASSERT_EQ(out[4 * i + 1], 100) << i;
        ASSERT_EQ(out[4 * i + 2], 50) << i;
        ASSERT_EQ(out[4 * i + 3], 0) << i;
    }
}

TEST(Converters, CheckDevelop)
{
    // Text without a "Received" line passes. Where there is one, its second word must be a number
    // other than 0, and a single bad line fails the whole text.
    EXPECT_TRUE(checkDevelop("nothing here"));
    EXPECT_TRUE(checkDevelop("Received 12 bytes\nTX Sent 3"));
    EXPECT_FALSE(checkDevelop("RX Received 12"));   // the second word is not a number
    EXPECT_FALSE(checkDevelop("Received 0 bytes"));
    EXPECT_FALSE(checkDevelop("Received x bytes\nReceived 5"));
    EXPECT_FALSE(checkDevelop("Received"));
}

TEST(Converters, GenRGB2GrayWritesTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // GenRGB2Gray writes a.c into the current directory, so the test works in a temporary one and
    // goes back before the checks.
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    GenRGB2Gray();
    QFile f("a.c");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    QDir::setCurrent(old);
    EXPECT_TRUE(text.startsWith("int gaRGB2Gray[] = {\n    0, 306, 612, "));
    EXPECT_TRUE(text.endsWith("29767, \n};"));
    EXPECT_TRUE(text.contains("78074, \n    0, 601, "));   // entry 255 closes the first block
}
