// Region generation on synthetic templates (a product on a textured cavity, identical pictures,
// specks) and the new ROI in the editing model; the file listing helpers.

#include "cycle/autoregion.h"
#include "cycle/filelisting.h"

#include "camera/roiedithost.h"
#include "testsupport.h"
#include "vision/synthimage.h"

#include <QDateTime>
#include <QFile>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The same size as the camera of RoiEditHost, so a region found on these pictures can be added to
// its editing model without rescaling.
const cv::Size kSize(512, 384);
// Spans x 180 to 340 and y 120 to 230, 17600 pixels, far enough from every edge that a region
// grown by 30 pixels is not clipped.
const cv::Rect kPart(180, 120, 160, 110);

// The empty cavity (textured) and the same cavity with a flat part of grey 240 in it.
cv::Mat cavity()
{
    return SynthPart(kSize, 7, 60);
}

// Draws on a clone: the callers pass the same empty picture on as the one to compare with, and it
// would show no difference if it were drawn on here.
cv::Mat withPart(const cv::Mat& empty, cv::Rect part = kPart, int grey = 240)
{
    cv::Mat p = empty.clone();
    cv::rectangle(p, part, cv::Scalar(grey), cv::FILLED);
    return p;
}

cv::Rect polygonBox(const std::vector<cv::Point>& poly)
{
    return cv::boundingRect(poly);
}

} // namespace

TEST(AutoRegion, SurroundsThePartThatDiffersFromTheEmptyCavity)
{
    const cv::Mat empty = cavity();
    AutoRegion r;
    ASSERT_TRUE(FindAutoRegion(withPart(empty), empty, &r));
    ASSERT_GE(r.polygon.size(), 3u);
    const cv::Rect box = polygonBox(r.polygon);
    // The part lies inside the region; the dilation adds about 25 pixels around it.
    EXPECT_EQ(box & kPart, kPart);
    // The slack is 30 pixels on each side, so at most 220 x 170 for the 160 x 110 part, with the
    // corner no further out than (150, 90).
    EXPECT_LE(box.width, kPart.width + 2 * 30);
    EXPECT_LE(box.height, kPart.height + 2 * 30);
    EXPECT_GE(box.x, kPart.x - 30);
    EXPECT_GE(box.y, kPart.y - 30);
    // Without distances pointPolygonTest gives only a sign, and above 0 means strictly inside. The
    // bounding box could hold the part while the outline cuts its corners off, so two opposite
    // corners are tested 5 pixels in.
    EXPECT_GT(cv::pointPolygonTest(r.polygon, cv::Point2f(kPart.x + 5, kPart.y + 5), false), 0);
    EXPECT_GT(cv::pointPolygonTest(r.polygon, cv::Point2f(kPart.br().x - 5, kPart.br().y - 5), false), 0);

    // The average difference of the changed pixels of the box, taken before truncation.
    cv::Mat diff;
    // The difference is computed again here, independently of the function. Dividing by the
    // non-zero pixels keeps the unchanged surroundings in the box from lowering the mean.
    cv::absdiff(withPart(empty), empty, diff);
    const cv::Mat inBox = diff(r.box);
    EXPECT_NEAR(r.changedMean, cv::sum(inBox)[0] / cv::countNonZero(inBox), 1e-9);
    EXPECT_GT(r.changedMean, 50.0);
}

TEST(AutoRegion, PicturesThatDoNotDifferGiveNoRegion)
{
    const cv::Mat empty = cavity();
    AutoRegion r;
    EXPECT_FALSE(FindAutoRegion(empty, empty.clone(), &r));
    EXPECT_TRUE(r.polygon.empty());

    // Single-pixel specks are opened away.
    cv::Mat specks = empty.clone();
    // The specks run from row 20, column 30 to row 371, column 459, inside the picture, and lie 9
    // rows and 11 columns apart, so no two touch. Flipping the top bit changes each by exactly
    // 128: the difference is strong, and only the size of a speck can rule it out.
    for (int i = 0; i < 40; ++i)
        specks.at<uchar>(20 + 9 * i, 30 + 11 * i) ^= 0x80;
    EXPECT_FALSE(FindAutoRegion(specks, empty, &r));

    // Pictures that cannot be compared.
    EXPECT_FALSE(FindAutoRegion(cv::Mat(), empty, &r));
    // OpenCV's per-pixel operations throw on pictures of different sizes; the caller is to get a
    // plain false instead.
    EXPECT_FALSE(FindAutoRegion(empty, cv::Mat(100, 100, CV_8UC1, cv::Scalar(0)), &r));
    EXPECT_FALSE(FindAutoRegion(empty, empty, nullptr));
}

TEST(AutoRegion, TwoPartsGiveOneHullAroundBoth)
{
    // Flat grey makes the difference exactly 160 - 100 = 60 in both squares and 0 elsewhere, so
    // the mean can be compared without a tolerance.
    const cv::Mat flat(kSize, CV_8UC1, cv::Scalar(100));
    cv::Mat product = withPart(flat, cv::Rect(60, 60, 60, 60), 160);
    cv::rectangle(product, cv::Rect(380, 260, 60, 60), cv::Scalar(160), cv::FILLED);
    AutoRegion r;
    ASSERT_TRUE(FindAutoRegion(product, flat, &r));
    const cv::Rect box = polygonBox(r.polygon);
    EXPECT_LE(box.x, 60);
    EXPECT_GE(box.br().x, 440);
    // The midpoint of the two squares' centres, (90, 90) and (410, 290). Neither square reaches
    // it, so only an outline around both contains it. The box is then mostly unchanged pixels, and
    // a mean of 60 below shows that they are not counted.
    EXPECT_GT(cv::pointPolygonTest(r.polygon, cv::Point2f(250, 190), false), 0);  // between them
    EXPECT_DOUBLE_EQ(r.changedMean, 60.0);
}

TEST(AutoRegion, NewRoiFollowsTheRoisOfThePoint)
{
    RoiEditHost h;  // 512 x 384 camera, 2 display pixels per image pixel
    // Values unlike each other, so that the checks of param2 and param3 below show which setting
    // went where.
    h.para->minArea = 77;
    h.para->filterSize = 4;
    h.rect(QPoint(20, 20), QPoint(200, 160));
    ASSERT_EQ(h.edit->count[0], 1);  // point 0 holds one rectangle

    const cv::Mat flat(kSize, CV_8UC1, cv::Scalar(100));
    AutoRegion r;
    ASSERT_TRUE(FindAutoRegion(withPart(flat, kPart, 160), flat, &r));

    const ClustomRect before = h.edit->rect[0];
    // The result is the index of the new ROI within its point's list: 1 after the rectangle drawn
    // by hand, and 0 further down for point 3, whose list is empty.
    EXPECT_EQ(AddAutoRegion(h.data, 0, r, 2.0f, 2.0f, *h.para), 1);
    EXPECT_EQ(h.edit->count[0], 2);
    EXPECT_TRUE(h.edit->rect[0] == before);
    const int s = 1;
    EXPECT_EQ(h.edit->shapeType[s], CammerSingleton::kPolygon);
    EXPECT_EQ(h.edit->function[s], 0);
    EXPECT_EQ(h.edit->param1[s], 12);  // a fifth of the difference 60
    EXPECT_EQ(h.edit->param2[s], 77);
    EXPECT_EQ(h.edit->param3[s], 4);
    EXPECT_TRUE(h.edit->polygon[s].IsSelected());
    const RePolygon& poly = h.edit->polygon[s];
    ASSERT_EQ(poly.imagePoints.size(), int(r.polygon.size()));
    // The two factors of 2.0 scale image to display pixels: an outline point (150, 90) is
    // displayed at (300, 180). The size check above keeps both indexes in range.
    for (int i = 0; i < poly.imagePoints.size(); ++i) {
        EXPECT_EQ(poly.imagePoints[i], QPoint(r.polygon[i].x, r.polygon[i].y)) << i;
        EXPECT_EQ(poly.displayPoints[i], QPoint(2 * r.polygon[i].x, 2 * r.polygon[i].y)) << i;
    }
    ASSERT_FALSE(h.data.editMasks[s].empty());
    // The mask has to cover more than the part's 17600 pixels, because the outline lies outside
    // the part.
    EXPECT_GT(cv::countNonZero(h.data.editMasks[s]), kPart.area());
    // The active model is left to the commit.
    EXPECT_EQ(h.active->count[0], 0);

    // Another point starts its own list.
    EXPECT_EQ(AddAutoRegion(h.data, 3, r, 2.0f, 2.0f, *h.para), 0);
    EXPECT_EQ(h.edit->count[3], 1);
}

TEST(AutoRegion, FullOrUnknownPointTakesNoRegion)
{
    RoiEditHost h;
    const cv::Mat flat(kSize, CV_8UC1, cv::Scalar(100));
    AutoRegion r;
    ASSERT_TRUE(FindAutoRegion(withPart(flat), flat, &r));
    // Only the count is set to the limit; a refused region must leave it there, since one more
    // would run past the point's share of the ROI arrays.
    h.edit->count[2] = CammerSingleton::kRois;
    EXPECT_EQ(AddAutoRegion(h.data, 2, r, 2.0f, 2.0f, *h.para), -1);
    EXPECT_EQ(h.edit->count[2], CammerSingleton::kRois);
    EXPECT_EQ(AddAutoRegion(h.data, 8, r, 2.0f, 2.0f, *h.para), -1);
    EXPECT_EQ(AddAutoRegion(h.data, -1, r, 2.0f, 2.0f, *h.para), -1);
    // Two points enclose no area, so this outline is refused although point 0 has room; its count
    // stays 0.
    AutoRegion line;
    line.polygon = {cv::Point(1, 1), cv::Point(5, 5)};
    EXPECT_EQ(AddAutoRegion(h.data, 0, line, 2.0f, 2.0f, *h.para), -1);
    EXPECT_EQ(h.edit->count[0], 0);
}

TEST(AutoRegion, TemplatesOfPointsZeroAndOneAreCompared)
{
    CammerViewData grey;
    grey.AllocateFrames(64, 48, false, 2, 3);
    // Byte 5 of point 0's template is row 0, column 5 of the product picture. Point 1's template
    // stays 0 there, so exchanged pictures would fail both checks below.
    grey.templates[0][0][5] = 200;
    cv::Mat product, cavityImage;
    ASSERT_TRUE(TemplatePair(grey, &product, &cavityImage));
    EXPECT_EQ(product.size(), cv::Size(64, 48));
    EXPECT_EQ(product.at<uchar>(0, 5), 200);
    EXPECT_EQ(cavityImage.at<uchar>(0, 5), 0);

    // A colour camera's templates are reduced to grey first.
    CammerViewData colour;
    colour.AllocateFrames(64, 48, true, 2, 1);
    int* rgba = reinterpret_cast<int*>(colour.templates[0][0]);
    // One int per pixel with three equal channels of 128: a weighted grey stays about 128 whatever
    // the weights, and the tolerance of 1 allows for rounding.
    for (int i = 0; i < 64 * 48; ++i)
        rgba[i] = 0x00808080;
    const int oldHue = gisGrayHue;
    gisGrayHue = 1;
    ASSERT_TRUE(TemplatePair(colour, &product, &cavityImage));
    // The setting is global, so the old value goes back for the tests that run after this one.
    gisGrayHue = oldHue;
    EXPECT_EQ(product.type(), CV_8UC1);
    EXPECT_NEAR(product.at<uchar>(10, 10), 128, 1);

    // Only one detection point: no pair.
    CammerViewData single;
    single.AllocateFrames(64, 48, false, 1, 1);
    EXPECT_FALSE(TemplatePair(single, &product, &cavityImage));
}

// ---------------------------------------------------------------------------------------------

TEST(FileListing, FilesOfEveryLevelAndNoFolders)
{
    ScratchDir dir;
    for (const char* f : {"a.txt", "one/b.txt", "one/two/c.txt", "one/two/three/d.txt", "other/e.txt"})
        ASSERT_TRUE(writeFile(dir.file(f), "x"));
    // Folders without files must add nothing to the list, at any depth.
    QDir().mkpath(dir.file("empty/deeper"));
    // A link back up the tree is not followed round and round.
    ASSERT_EQ(::symlink(qPrintable(dir.file("one")), qPrintable(dir.file("one/two/back"))), 0);

    QList<QFileInfo> list;
    // An entry already in the list shows that the function appends. It is a relative name without
    // a file, hence its exemption from the checks in the loop.
    list << QFileInfo("kept.before");
    FoundAllFile(list, dir.path());
    QStringList names;
    for (const QFileInfo& f : list) {
        names << f.fileName();
        if (f.fileName() != "kept.before") {
            EXPECT_TRUE(f.isAbsolute());
            EXPECT_TRUE(f.isFile());
        }
    }
    // Checked before sorting, while the list still has the order the function gave it. The found
    // names are sorted because a folder's reading order is not fixed; a followed link would show
    // as repeated names.
    EXPECT_EQ(names.first(), "kept.before");
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "kept.before"}));

    QList<QFileInfo> none;
    FoundAllFile(none, dir.file("missing"));
    EXPECT_TRUE(none.isEmpty());
}

TEST(FileListing, OldestFirstAndEqualTimesKeepTheirOrder)
{
    ScratchDir dir;
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000);
    const struct {
        const char* name;
        // Seconds before t0, so the largest age is the oldest file and comes first: 40, 30, 20,
        // 20, 10, 0. The two files of age 20 stand apart in the input, with b between them, and
        // must keep their order.
        int age;
    } files[] = {{"c", 30}, {"a", 10}, {"same1", 20}, {"b", 40}, {"same2", 20}, {"d", 0}};
    QList<QFileInfo> list;
    for (const auto& f : files) {
        ASSERT_TRUE(writeFile(dir.file(f.name), "x"));
        QFile file(dir.file(f.name));
        // Qt sets file times only on an open file, and ReadWrite leaves its content in place.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(t0.addSecs(-f.age), QFileDevice::FileModificationTime));
        file.close();
        // Built after the time was set, because QFileInfo caches what it has read of a file.
        list << QFileInfo(dir.file(f.name));
    }
    SortFileByTime(list);
    QStringList order;
    for (const QFileInfo& f : list)
        order << f.fileName();
    EXPECT_EQ(order, (QStringList{"b", "c", "same1", "same2", "a", "d"}));

    QList<QFileInfo> empty;
    SortFileByTime(empty);
    EXPECT_TRUE(empty.isEmpty());
}
