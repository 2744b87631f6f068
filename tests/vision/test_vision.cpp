// The three vision models (grey-template compare, feature score, positioning) and the homography
// aligner, on synthetic pictures.

#include <gtest/gtest.h>

#include "vision/findshape.h"
#include "vision/graymatch.h"
#include "vision/imghomotrans.h"
#include "vision/surf.h"
#include "vision/synthimage.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

TEST(Vision, NewModelsAreInvalid)
{
    EXPECT_FALSE(GrayMatch().IsValid());
    EXPECT_FALSE(SURF().IsValid());
    EXPECT_FALSE(FindShape().IsValid());
}

// ---- GrayMatch --------------------------------------------------------------------------------

class GrayMatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = SynthPart(cv::Size(80, 60), 7, 20);
        // The addition saturates, so pixels above 252 end at 255 instead of wrapping round. The
        // second template gives the model a small spread of brightness to learn from.
        brighter = base + cv::Scalar(3);
        mask = cv::Mat(base.size(), CV_8UC1, cv::Scalar(255));
    }
    // Reads the fixture's mask at the time of the call, so a test that wants another mask must
    // change it first. It begins with Create, which lets one test train the same model several
    // times with other settings.
    void Train(int sensitivity, int amplify)
    {
        ASSERT_TRUE(gm.Create(base.cols, base.rows, mask, 0));
        ASSERT_TRUE(gm.AddTemp(base));
        ASSERT_TRUE(gm.AddTemp(brighter));
        ASSERT_TRUE(gm.Train(sensitivity, amplify, 100, 150));
    }
    cv::Mat base, brighter, mask;
    GrayMatch gm;
};

TEST_F(GrayMatchTest, TemplateItselfHasNoDifference)
{
    Train(200, 0);
    // The marks are counted afterwards, so the picture has to start out black.
    cv::Mat out = cv::Mat::zeros(base.size(), CV_8UC1);
    EXPECT_EQ(gm.Match(base, out), 0);
    EXPECT_EQ(cv::countNonZero(out), 0);
}

TEST_F(GrayMatchTest, MarksASpotAndNothingElse)
{
    Train(200, 0);
    cv::Mat crop = base.clone();
    const cv::Rect spot(30, 20, 6, 5);
    cv::Mat(crop(spot)).setTo(255);
    cv::Mat low;
    // Makes sure the painted spot really stands out: template pixels of at most 200 differ from
    // 255 by at least 55. Without this check a bright patch could make the test fail for no good
    // reason.
    cv::inRange(base(spot), 0, 200, low);
    ASSERT_EQ(cv::countNonZero(low), spot.area()) << "the spot must differ from the template";
    cv::Mat out = cv::Mat::zeros(base.size(), CV_8UC1);
    // The return value is the number of differing pixels, here 6 * 5 = 30; anything marked beyond
    // the spot would raise it.
    EXPECT_EQ(gm.Match(crop, out), spot.area());
    EXPECT_EQ(cv::countNonZero(out(spot)), spot.area());
}

TEST_F(GrayMatchTest, MarksOnlyInsideTheMask)
{
    // Must come before Train, which hands the mask to Create.
    mask.colRange(40, 80).setTo(0);
    Train(255, 0);
    // The inverted picture differs on both halves, so the empty right half is due to the mask and
    // not to a lack of difference.
    cv::Mat crop = 255 - base;
    cv::Mat out = cv::Mat::zeros(base.size(), CV_8UC1);
    gm.Match(crop, out);
    EXPECT_GT(cv::countNonZero(out.colRange(0, 40)), 0);
    EXPECT_EQ(cv::countNonZero(out.colRange(40, 80)), 0);
}

TEST_F(GrayMatchTest, ToleranceFallsWithSensitivityAndGrowsWithAmplify)
{
    // The tolerance is the grey difference still accepted. It stays above 0 even at the highest
    // sensitivity, so an exact match can't be reported as a difference.
    EXPECT_GT(GrayMatch::Tolerance(0, 0), GrayMatch::Tolerance(45, 0));
    EXPECT_GT(GrayMatch::Tolerance(45, 0), GrayMatch::Tolerance(255, 0));
    EXPECT_GT(GrayMatch::Tolerance(45, 1), GrayMatch::Tolerance(45, 0));
    EXPECT_GT(GrayMatch::Tolerance(45, 4), GrayMatch::Tolerance(45, 1));
    EXPECT_GT(GrayMatch::Tolerance(255, 0), 0);

    // A picture 20 grey levels darker all over: a difference at high sensitivity only.
    const cv::Mat darker = base - cv::Scalar(20);
    // The same 20 levels are judged differently by the settings: at sensitivity 200 they are
    // marked without amplify, but amplify 4 widens the tolerance beyond them.
    struct Case { int sensitivity, amplify; bool marked; };
    for (const Case& c : {Case{255, 0, true}, Case{0, 0, false}, Case{200, 0, true}, Case{200, 4, false}}) {
        Train(c.sensitivity, c.amplify);
        cv::Mat out = cv::Mat::zeros(base.size(), CV_8UC1);
        cv::Mat inner = darker.clone();
        const int n = gm.Match(inner, out);
        EXPECT_EQ(n > 0, c.marked) << "sensitivity " << c.sensitivity << " amplify " << c.amplify;
    }
}

TEST_F(GrayMatchTest, UntrainedOrClearedMeasuresNothing)
{
    cv::Mat out = cv::Mat::zeros(base.size(), CV_8UC1);
    // -1 means that nothing was measured, which callers must keep apart from 0, meaning no
    // difference found.
    EXPECT_EQ(gm.Match(base, out), -1);
    ASSERT_TRUE(gm.Create(base.cols, base.rows, mask, 0));
    ASSERT_TRUE(gm.AddTemp(base));
    EXPECT_FALSE(gm.IsValid()) << "valid only once trained";
    EXPECT_FALSE(GrayMatch().Train(45, 0, 100, 150)) << "training without templates";
    ASSERT_TRUE(gm.Train(45, 0, 100, 150));
    EXPECT_TRUE(gm.IsValid());
    gm.Clear();
    EXPECT_FALSE(gm.IsValid());
    // An inverted picture would be marked nearly everywhere by a working model, so an untouched
    // output shows that Match returned before writing.
    EXPECT_EQ(gm.Match(255 - base, out), -1);
    EXPECT_EQ(cv::countNonZero(out), 0);
}

TEST_F(GrayMatchTest, RejectsWrongSizes)
{
    EXPECT_FALSE(gm.Create(0, 10, cv::Mat(), 0));
    EXPECT_FALSE(gm.Create(80, 60, cv::Mat(10, 10, CV_8UC1, cv::Scalar(255)), 0));
    // An empty mask is allowed, unlike one of the wrong size.
    ASSERT_TRUE(gm.Create(80, 60, cv::Mat(), 0));
    // One row short of the 60 that Create was given. The refused template isn't kept, so the Train
    // that follows still has nothing to work with.
    EXPECT_FALSE(gm.AddTemp(cv::Mat(59, 80, CV_8UC1, cv::Scalar(1))));
    EXPECT_FALSE(gm.Train(45, 0, 100, 150));
    ASSERT_TRUE(gm.AddTemp(base));
    ASSERT_TRUE(gm.Train(45, 0, 100, 150));
    cv::Mat out;
    EXPECT_EQ(gm.Match(cv::Mat(10, 10, CV_8UC1, cv::Scalar(0)), out), -1);
}

// ---- SURF -------------------------------------------------------------------------------------

TEST(SurfScore, ScoresBySimilarity)
{
    const cv::Mat part = SynthPart(cv::Size(90, 70), 11, 25);
    SURF s;
    ASSERT_TRUE(s.Create(part.cols, part.rows, cv::Mat()));
    ASSERT_TRUE(s.AddTemp(part.clone(), 1, 50, 80));
    ASSERT_TRUE(s.Train(0, 0, 0, 0));
    ASSERT_TRUE(s.IsValid());
    // The last argument of AddTemp comes back as the minimum score.
    EXPECT_EQ(s.MinScore(), 80);

    struct Case { const char* name; cv::Mat crop; float low, high; };
    cv::Mat contrast;
    // Maps 0 to 255 onto 20 to 224, so nothing saturates and the change is purely linear. The
    // score should hardly react to it; rounding to whole grey levels keeps it just under 100.
    part.convertTo(contrast, CV_8U, 0.8, 20);
    // An inverted picture must give exactly 0, not a negative score, and so must a flat one, which
    // has no contrast to compare.
    const Case cases[] = {
        {"same", part.clone(), 100.0f, 100.0f},
        {"brightness and contrast", contrast, 98.0f, 100.0f},
        {"unrelated", SynthPart(cv::Size(90, 70), 99, 25), 0.0f, 40.0f},
        {"inverted", 255 - part, 0.0f, 0.0f},
        {"flat", cv::Mat(part.size(), CV_8UC1, cv::Scalar(110)), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        cv::Mat crop = c.crop.clone();
        cv::Mat out = cv::Mat::zeros(part.size(), CV_8UC1);
        const float score = s.Match(crop, out);
        EXPECT_GE(score, c.low) << c.name;
        EXPECT_LE(score, c.high) << c.name;
        // The conversion to int cuts, so 99.9 is not a full score: 100 is kept for the unchanged
        // template.
        EXPECT_EQ(int(score) == 100, c.low == 100.0f) << c.name;
    }
}

TEST(SurfScore, MarksTheDifferingPixelsAndUsesTheBestTemplate)
{
    const cv::Mat a = SynthPart(cv::Size(90, 70), 11, 25);
    const cv::Mat b = SynthPart(cv::Size(90, 70), 12, 25);
    SURF s;
    ASSERT_TRUE(s.Create(a.cols, a.rows, cv::Mat()));
    s.AddTemp(a.clone(), 1, 50, 80);
    s.AddTemp(b.clone(), 1, 50, 80);
    s.Train(0, 0, 0, 0);
    cv::Mat crop = b.clone();
    cv::Mat out = cv::Mat::zeros(a.size(), CV_8UC1);
    // The crop equals the second template. A full score and no marks show that the best template
    // decides, not the first one or an average.
    EXPECT_EQ(s.Match(crop, out), 100.0f);
    EXPECT_EQ(cv::countNonZero(out), 0);

    // Fills the block with black or white, whichever is further from the template's pixel at its
    // centre, so that pixel differs by at least 127. The block has 64 of the 6300 pixels, which is
    // why the score may drop but must stay well above 60.
    cv::rectangle(crop, cv::Rect(40, 30, 8, 8), cv::Scalar(b.at<uchar>(34, 44) > 128 ? 0 : 255), cv::FILLED);
    // Clears the marks of the previous call so that the counts below belong to this one.
    out.setTo(0);
    const float score = s.Match(crop, out);
    EXPECT_LT(score, 100.0f);
    EXPECT_GT(score, 60.0f);
    EXPECT_GT(cv::countNonZero(out(cv::Rect(40, 30, 8, 8))), 0);
    EXPECT_EQ(cv::countNonZero(out) - cv::countNonZero(out(cv::Rect(40, 30, 8, 8))), 0);
}

TEST(SurfScore, InvalidModelScoresZero)
{
    SURF s;
    cv::Mat img(10, 10, CV_8UC1, cv::Scalar(5)), out;
    // An unusable model scores 0, the same as a picture that doesn't match at all, so callers need
    // IsValid to tell them apart.
    EXPECT_EQ(s.Match(img, out), 0.0f);
    ASSERT_TRUE(s.Create(10, 10, cv::Mat()));
    EXPECT_FALSE(s.Train(0, 0, 0, 0)) << "no template";
    s.AddTemp(img, 1, 50, 80);
    ASSERT_TRUE(s.Train(0, 0, 0, 0));
    s.Clear();
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.Match(img, out), 0.0f);
}

// ---- FindShape --------------------------------------------------------------------------------

TEST(FindShapeModel, RejectsUnusableTemplates)
{
    FindShape f;
    EXPECT_FALSE(f.CreateShape(cv::Mat(), 0.0, 0, 0, 0, 0, false, 255, cv::Mat(), 5, 5));
    EXPECT_FALSE(f.CreateShape(cv::Mat(50, 50, CV_8UC1, cv::Scalar(90)), 0.0, 0, 0, 25, 25, false, 255,
                               cv::Mat(), 5, 5))
        << "a flat template has no shape";
    const cv::Mat part = SynthPart(cv::Size(60, 50), 3, 15);
    // A mask of another size is refused, and so is one without a single usable pixel in the next
    // call. None of the refusals leaves a half-made model behind, and the same object still
    // accepts a good template afterwards.
    EXPECT_FALSE(f.CreateShape(part, 0.0, 0, 0, 30, 25, false, 255, cv::Mat(10, 10, CV_8UC1), 5, 5));
    EXPECT_FALSE(f.CreateShape(part, 0.0, 0, 0, 30, 25, false, 255, cv::Mat::zeros(part.size(), CV_8UC1), 5, 5));
    EXPECT_FALSE(f.IsValid());
    EXPECT_TRUE(f.CreateShape(part, 0.0, 0, 0, 30, 25, false, 255, cv::Mat(), 5, 5));
    EXPECT_TRUE(f.IsValid());
}

// Frame 320 x 256, positioning box in the middle, search region = box grown by 40 px.
struct PositionScene
{
    // The members are initialised in this order, and ref and search are computed from box, so the
    // order must stay; the tests also unpack them by position. ref is (160, 128), the middle of
    // the frame, and search starts at (56, 32) with 208 x 192 px.
    const cv::Mat taught = SynthPart(cv::Size(320, 256), 21, 160);
    const cv::Rect box{96, 72, 128, 112};
    const cv::Point ref{box.x + box.width / 2, box.y + box.height / 2};
    const cv::Rect search{box.x - 40, box.y - 40, box.width + 80, box.height + 80};
};

// One positioning run. The moves have to stay below the 40 px by which the search region exceeds
// the box, or the part leaves it. A range of 0 means that no turning is searched for.
struct PositionCase
{
    cv::Point move;   // where the part went
    double turn;      // how far it turned (degrees, counter-clockwise)
    int range;        // angle range of the model
};

class FindShapeCases : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(FindShapeCases, FindsTheCorrectionThatRestoresThePart)
{
    const PositionCase c = GetParam();
    const PositionScene scene;
    const auto& [taught, box, ref, search] = scene;

    FindShape f;
    // The template is cut from the box, but the reference point is given in frame coordinates.
    ASSERT_TRUE(f.CreateShape(taught(box), 0.0, 0, c.range, ref.x, ref.y, false, 255, cv::Mat(), 5, 5));
    const cv::Mat frame = TurnAndMove(taught, ref, c.turn, c.move);
    cv::Mat crop = frame(search).clone();
    int x = -1, y = -1;
    double score = 0, angle = 99;
    // The second argument can be a picture of where the crop is valid; 0 means there is none.
    ASSERT_TRUE(f.Find(crop, 0, &x, &y, &score, &angle));
    // Find reports the correction, the opposite of the move, and sees crop coordinates only. For a
    // move of 7 the part's centre is at 160 + 7 - 56 = 111 in the crop, x is 160 - 111 = 49, and
    // taking off search.x = 56 leaves -7.
    EXPECT_EQ(x - search.x, -c.move.x);
    EXPECT_EQ(y - search.y, -c.move.y);
    // The move must be exact to the pixel, while the angle gets some room because it is found in
    // steps or by estimation.
    EXPECT_NEAR(angle, -c.turn, 0.4);
    EXPECT_GT(score, 0.8);
}

// Moves alone, turns alone and both together, in either direction; the last case has a small turn
// within the full range of angles.
INSTANTIATE_TEST_SUITE_P(Vision, FindShapeCases,
                         ::testing::Values(PositionCase{{0, 0}, 0.0, 0}, PositionCase{{7, -5}, 0.0, 0},
                                           PositionCase{{-23, 18}, 0.0, 0}, PositionCase{{30, -31}, 0.0, 0},
                                           PositionCase{{0, 0}, 6.0, 15}, PositionCase{{-12, 10}, 13.5, 15},
                                           PositionCase{{9, 4}, -8.0, 15}, PositionCase{{-5, -6}, 3.0, 180}));

// Positioning ROIs that use only part of their box: rings and polygons. The score counts the
// usable pixels only, so the taught picture itself scores (almost) 1 however little of the box
// the shape covers, and whatever lies outside the shape does not count.
struct MaskedCase
{
    const char* name;
    std::function<void(cv::Mat&)> draw; // paints the usable pixels (255) into the box's mask
    cv::Point move;
    double turn;
    int range;
};

// Found by GoogleTest through the argument's type; without it a failing case would be shown as raw
// bytes instead of its name.
void PrintTo(const MaskedCase& c, std::ostream* os)
{
    *os << c.name;
}

class FindShapeMasked : public ::testing::TestWithParam<MaskedCase>
{
};

// The hole is painted over the full disc, so the order of the two circles matters. In the 128 x
// 112 box the radius is 112 / 2 - 1 = 55, and an inner share of 0.5 leaves a hole of radius 27.
void Ring(cv::Mat& m, double inner)
{
    const cv::Point c(m.cols / 2, m.rows / 2);
    const int r = std::min(m.cols, m.rows) / 2 - 1;
    cv::circle(m, c, r, cv::Scalar(255), cv::FILLED);
    cv::circle(m, c, int(r * inner), cv::Scalar(0), cv::FILLED);
}

void Polygon(cv::Mat& m, const std::vector<cv::Point>& points)
{
    cv::fillPoly(m, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(255));
}

TEST_P(FindShapeMasked, ScoresTheUsablePixelsOnly)
{
    const MaskedCase c = GetParam();
    const PositionScene scene;
    const auto& [taught, box, ref, search] = scene;
    // The draw functions add usable pixels and expect a black mask to start from.
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_8UC1);
    c.draw(mask);
    const double usable = double(cv::countNonZero(mask)) / box.area();
    SCOPED_TRACE(testing::Message() << "usable part of the box " << usable);

    FindShape f;
    ASSERT_TRUE(f.CreateShape(taught(box), 0.0, 0, c.range, ref.x, ref.y, false, 255, mask, 8, 5));
    int x = -1, y = -1;
    double score = 0, angle = 99;

    // The taught picture itself, with something else painted outside the shape.
    cv::Mat same = taught.clone();
    cv::Mat other = SynthPart(box.size(), 99, 60);
    // Paints a foreign pattern wherever the mask is 0. same(box) is a view of matching size and
    // type, so the copy lands in the picture itself.
    other.copyTo(same(box), mask == 0);
    cv::Mat crop = same(search).clone();
    ASSERT_TRUE(f.Find(crop, 0, &x, &y, &score, &angle));
    // A nearly full score is possible only if the foreign pixels outside the shape are left out of
    // it.
    EXPECT_GE(score, 0.99);
    EXPECT_EQ(x - search.x, 0);
    EXPECT_EQ(y - search.y, 0);
    EXPECT_NEAR(angle, 0.0, 0.4);

    // Moved (and turned): found at its place.
    const cv::Mat frame = TurnAndMove(taught, ref, c.turn, c.move);
    crop = frame(search).clone();
    ASSERT_TRUE(f.Find(crop, 0, &x, &y, &score, &angle));
    EXPECT_EQ(x - search.x, -c.move.x);
    EXPECT_EQ(y - search.y, -c.move.y);
    EXPECT_NEAR(angle, -c.turn, 0.4);
    // A turned picture has been resampled and can't match pixel for pixel, so a lower score is
    // accepted there.
    EXPECT_GE(score, c.turn == 0.0 ? 0.99 : 0.9);
}

// The polygon points are box coordinates, 0 to 127 and 0 to 111. The names at the end become part
// of the test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Vision, FindShapeMasked,
    ::testing::Values(
        MaskedCase{"ring_wide", [](cv::Mat& m) { Ring(m, 0.5); }, {7, -5}, 0.0, 0},
        MaskedCase{"ring_thin", [](cv::Mat& m) { Ring(m, 0.8); }, {-12, 9}, 0.0, 0},
        MaskedCase{"ring_turned", [](cv::Mat& m) { Ring(m, 0.7); }, {-6, 4}, 7.0, 15},
        MaskedCase{"triangle", [](cv::Mat& m) { Polygon(m, {{0, 0}, {127, 0}, {0, 111}}); }, {15, 11}, 0.0, 0},
        MaskedCase{"l_shape",
                   [](cv::Mat& m) { Polygon(m, {{0, 0}, {30, 0}, {30, 80}, {127, 80}, {127, 111}, {0, 111}}); },
                   {-20, -17}, 0.0, 0},
        MaskedCase{"polygon_turned",
                   [](cv::Mat& m) { Polygon(m, {{10, 5}, {120, 20}, {100, 105}, {40, 90}, {5, 60}}); }, {4, 8},
                   -9.0, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// A crop of which a band holds no picture (black, as an aligned frame is where the warp left the
// grabbed one) running through the target's place: the band is left out of the score, so the
// target is found where it is, with the rest of it scoring as the taught picture.
struct CoveredCase
{
    const char* name;
    bool ring;
    cv::Point move;
    double turn;
    int range;
};

TEST(FindShapeModel, LeavesOutWhatTheCropDoesNotShow)
{
    const PositionScene scene;
    const auto& [taught, box, ref, search] = scene;
    const CoveredCase cases[] = {{"shift", false, {3, -2}, 0.0, 0},
                                 {"ring", true, {-4, 3}, 0.0, 0},
                                 {"turned", false, {2, 2}, 5.0, 15}};
    for (const CoveredCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty for the cases without a ring, which makes the whole box usable.
        cv::Mat mask;
        if (c.ring) {
            mask = cv::Mat::zeros(box.size(), CV_8UC1);
            Ring(mask, 0.5);
        }
        FindShape f;
        ASSERT_TRUE(f.CreateShape(taught(box), 0.0, 0, c.range, ref.x, ref.y, false, 255, mask, 5, 5));
        cv::Mat crop = TurnAndMove(taught, ref, c.turn, c.move)(search).clone();
        cv::Mat covered(crop.size(), CV_8UC1, cv::Scalar(255));
        // In crop coordinates, where the unmoved target covers rows 40 to 151. The 14 rows hide an
        // eighth of it.
        const cv::Rect band(0, 60, crop.cols, 14); // across the target
        crop(band).setTo(0);
        // Find can't tell the black band from dark picture content, so the same rows have to be
        // cleared in the covered picture as well.
        covered(band).setTo(0);
        int x = -1, y = -1;
        double score = 0, angle = 99;
        ASSERT_TRUE(f.Find(crop, covered, &x, &y, &score, &angle));
        EXPECT_EQ(x - search.x, -c.move.x);
        EXPECT_EQ(y - search.y, -c.move.y);
        EXPECT_NEAR(angle, -c.turn, 0.4);
        EXPECT_GE(score, c.turn == 0.0 ? 0.99 : 0.9);
    }

    // Too little picture anywhere to tell: not found.
    FindShape f;
    ASSERT_TRUE(f.CreateShape(taught(box), 0.0, 0, 0, ref.x, ref.y, false, 255, cv::Mat(), 5, 5));
    cv::Mat crop = taught(search).clone();
    cv::Mat covered = cv::Mat::zeros(crop.size(), CV_8UC1);
    // The target is in its place, but the visible patch shows just 60 * 60 of its 128 * 112
    // pixels, about a quarter. That is too little for a result, however well those pixels fit.
    covered(cv::Rect(40, 40, 60, 60)).setTo(255);
    int x = 0, y = 0;
    double s = 0, a = 0;
    EXPECT_FALSE(f.Find(crop, covered, &x, &y, &s, &a));
}

TEST(FindShapeModel, TargetAbsentIsNotFound)
{
    const cv::Mat part = SynthPart(cv::Size(120, 100), 5, 40);
    FindShape f;
    ASSERT_TRUE(f.CreateShape(part, 0.0, 0, 0, 60, 50, false, 255, cv::Mat(), 5, 5));
    // A flat picture gives no contrast to score, and this must end as "not found".
    cv::Mat blank(140, 160, CV_8UC1, cv::Scalar(110));
    int x = 0, y = 0;
    double s = 0, a = 0;
    EXPECT_FALSE(f.Find(blank, 0, &x, &y, &s, &a));
    cv::Mat small(50, 50, CV_8UC1, cv::Scalar(0));
    EXPECT_FALSE(f.Find(small, 0, &x, &y, &s, &a)) << "a search crop smaller than the target";
}

// ---- ImgHomoTrans -----------------------------------------------------------------------------

TEST(HomographyAligner, WorkingScaleFollowsTheTemplateSize)
{
    // Pictures of more than 500000 pixels are worked on at a reduced scale that brings them down
    // to about that number. 1280 * 1024 = 1310720 gives 0.618; 640 * 480 = 307200 is below the
    // limit and keeps scale 1.
    ImgHomoTrans big;
    big.setTemplate(cv::Mat(1024, 1280, CV_8UC1, cv::Scalar(0)), cv::Mat(), 0);
    EXPECT_NEAR(big.scale, std::sqrt(500000.0 / (1280.0 * 1024.0)), 1e-6);
    EXPECT_NEAR(big.scale, 0.618, 0.001);
    ImgHomoTrans small;
    small.setTemplate(cv::Mat(480, 640, CV_8UC1, cv::Scalar(0)), cv::Mat(), 0);
    EXPECT_EQ(small.scale, 1.0f);
    EXPECT_FALSE(small.setTemplate(cv::Mat(), cv::Mat(), 0));
    EXPECT_FALSE(small.setTemplate(cv::Mat(48, 64, CV_8UC1), cv::Mat(10, 10, CV_8UC1), 0)) << "mask size";
    EXPECT_FALSE(small.setTemplate(cv::Mat(48, 64, CV_8UC1), cv::Mat(48, 64, CV_16UC1), 0)) << "mask type";
    EXPECT_EQ(small.features.size(), 2u);
}

TEST(HomographyAligner, UndoesAKnownWarp)
{
    const cv::Mat taught = SynthPart(cv::Size(640, 480), 31, 400);
    ImgHomoTrans h;
    ASSERT_TRUE(h.setTemplate(taught, cv::Mat(), 300));

    // A perspective warp: corners pushed out by up to 20 px, so the frame misses the corners.
    const std::vector<cv::Point2f> from = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
    // Pushes each corner outwards, so parts of the taught picture near the corners are lost and
    // can't be restored.
    const std::vector<cv::Point2f> to = {{-12, -8}, {653, -15}, {649, 490}, {-4, 499}};
    const cv::Mat warp = cv::getPerspectiveTransform(from, to);
    cv::Mat frame;
    cv::warpPerspective(taught, frame, warp, taught.size());

    // Filled with 7, so the black corners expected below must have been written by the aligner and
    // are not left over.
    cv::Mat aligned(frame.size(), CV_8UC1, cv::Scalar(7));
    // The destination already has the right size and type, so its memory must be reused; a caller
    // holding the same buffer would otherwise miss the result.
    const uchar* before = aligned.data;
    ASSERT_TRUE(h.transImageHomo(frame, aligned, 0.4f));
    EXPECT_EQ(aligned.data, before) << "written in place";
    // Stays 40 px away from the border, clear of the parts the frame doesn't contain, which would
    // raise the difference however good the alignment.
    const cv::Rect inner(40, 40, 560, 400);
    const double unaligned = MeanDiff(frame, taught, inner);
    const double residual = MeanDiff(aligned, taught, inner);
    // Makes sure the warp does real damage first; otherwise the small residual would prove
    // nothing.
    EXPECT_GT(unaligned, 15.0);
    EXPECT_LT(residual, 3.0);
    EXPECT_EQ(aligned.at<uchar>(0, 0), 0) << "where the frame held nothing the result is black";
    EXPECT_EQ(aligned.at<uchar>(479, 639), 0);
}

TEST(HomographyAligner, FrameWithoutMatchesIsNotWritten)
{
    const cv::Mat taught = SynthPart(cv::Size(320, 240), 31, 150);
    ImgHomoTrans h;
    h.setTemplate(taught, cv::Mat(), 0);
    cv::Mat blank(taught.size(), CV_8UC1, cv::Scalar(110));
    cv::Mat dst(taught.size(), CV_8UC1, cv::Scalar(7));
    EXPECT_FALSE(h.transImageHomo(blank, dst, 0.4f));
    // On failure the destination keeps its old content, so the return value is the only sign that
    // no aligned picture was produced.
    EXPECT_EQ(cv::countNonZero(dst != 7), 0);
    EXPECT_FALSE(h.transImageHomo(cv::Mat(), dst, 0.4f));

    ImgHomoTrans untaught;
    EXPECT_FALSE(untaught.transImageHomo(taught, dst, 0.4f)) << "no template features";
    EXPECT_EQ(cv::countNonZero(dst != 7), 0);
}

TEST(HomographyAligner, FeatureMaskLimitsTheFeatures)
{
    const cv::Mat taught = SynthPart(cv::Size(320, 240), 41, 150);
    cv::Mat mask = cv::Mat::zeros(taught.size(), CV_8UC1);
    mask(cv::Rect(0, 0, 160, 240)).setTo(255);
    ImgHomoTrans h;
    h.setTemplate(taught, mask, 0);
    // Entry 1 belongs to the template. The check for emptiness comes first, because the loop would
    // pass without testing anything if no feature were found.
    ASSERT_FALSE(h.features[1].keypoints.empty());
    for (const cv::KeyPoint& k : h.features[1].keypoints)
        EXPECT_LT(k.pt.x, 160.0f);
    EXPECT_EQ(h.features[1].img_idx, 1);
}

// Features are searched only around the mask, on a pyramid laid on the same pixel grid as the
// whole frame's: they must be the whole frame's features inside the mask.
TEST(HomographyAligner, FeaturesAroundASmallMaskAreTheWholeFramesOnes)
{
    // At 640 x 480 the working scale is 1, so keypoints can be compared directly with those found
    // in the full picture.
    const cv::Mat taught = SynthPart(cv::Size(640, 480), 43, 400);
    cv::Mat mask = cv::Mat::zeros(taught.size(), CV_8UC1);
    const cv::Rect area(210, 150, 260, 190);
    mask(area).setTo(255);
    ImgHomoTrans h;
    h.setTemplate(taught, mask, 0);
    const std::vector<cv::KeyPoint>& found = h.features[1].keypoints;

    std::vector<cv::KeyPoint> whole;
    // The number of features is unlimited here (0). The comparison holds only as long as the
    // aligner detects with the same settings, so a change there has to be repeated here.
    cv::SIFT::create(0, 3, 0.04, 10.0, 1.6)->detect(taught, whole, mask);
    // With just a handful of features the 95 percent below would say little.
    ASSERT_GT(whole.size(), 30u);
    std::size_t same = 0;
    for (const cv::KeyPoint& w : whole)
        same += std::any_of(found.begin(), found.end(), [&](const cv::KeyPoint& k) {
            // Both place and size must agree: equal positions with another size would mean that
            // the feature came from a different level of the pyramid.
            return cv::norm(k.pt - w.pt) < 0.01 && std::abs(k.size - w.size) < 0.01f;
        });
    // A few may differ, since the picture around the mask is cut off for the search. The loop
    // after this checks the other direction, that nothing found lies outside the mask.
    EXPECT_GE(double(same), 0.95 * double(whole.size())) << same << " of " << whole.size();
    for (const cv::KeyPoint& k : found)
        EXPECT_TRUE(area.contains(cv::Point(k.pt))) << k.pt;
    // The size recorded is that of the whole picture, not of the part searched, and each keypoint
    // has its own descriptor row, so both lists can share an index.
    EXPECT_EQ(h.features[1].img_size, taught.size());
    EXPECT_EQ(h.features[1].descriptors.rows, int(found.size()));
}
