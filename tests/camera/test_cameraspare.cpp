// Frame-marker search and the five-frame temporal filter.

#include <gtest/gtest.h>

#include <QByteArray>
#include <opencv2/core.hpp>

#include "camera/cameraspare.h"

TEST(FindMagicNo, Table)
{
    struct Case {
        QByteArray bytes;
        int length;
        int expected;
    };
    const QByteArray marker("\x73\x77\x82\x70", 4);
    const Case cases[] = {
        {QByteArray(1, '\0') + marker, 5, 1},
        {marker, 4, 0},
        {marker.left(3), 3, -1},
        {QByteArray(1, '\x73') + marker, 5, 1}, // the byte that ended a partial match restarts it
        {QByteArray("\x73\x77\x73\x77\x82\x70", 6), 6, 2},
        {marker, 3, -1},                         // the length bounds the scan
        {marker, 0, -1},
    };
    for (const Case& c : cases) {
        QByteArray copy = c.bytes;
        EXPECT_EQ(FindMagicNo(copy.data(), c.length), c.expected) << c.bytes.toHex().constData();
    }
    EXPECT_EQ(FindMagicNo(nullptr, 10), -1);
    char one = 0x73;
    EXPECT_EQ(FindMagicNo(&one, -1), -1);
}

TEST(TimeFilter, WeightedMeanOfFiveFrames)
{
    QList<cv::Mat> frames;
    for (int i = 0; i < 5; ++i)
        frames << cv::Mat(4, 6, CV_8UC1, cv::Scalar(100));
    frames << cv::Mat(4, 6, CV_8UC1, cv::Scalar(255)); // a sixth frame is ignored
    cv::Mat out;
    TimeFilter(frames, out);
    ASSERT_EQ(out.type(), CV_8UC1);
    double lo = 0, hi = 0;
    cv::minMaxLoc(out, &lo, &hi);
    EXPECT_NEAR(lo, 100, 1);
    EXPECT_NEAR(hi, 100, 1);

    // the centre frame weighs most; partial sums are stored as bytes
    frames[2] = cv::Mat(4, 6, CV_8UC1, cv::Scalar(200));
    TimeFilter(frames, out);
    EXPECT_NEAR(out.at<uchar>(0, 0), 160, 1);

    // fewer than five frames: zeros, nothing read beyond the list
    TimeFilter(frames.mid(0, 3), out);
    EXPECT_EQ(cv::countNonZero(out), 0);
}
