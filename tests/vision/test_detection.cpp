// The detection engine on synthetic frames: per-ROI evaluation and verdicts of every function,
// the evaluation errors, training, homography alignment and target positioning.

#include <gtest/gtest.h>

#include "app/wizardpara.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/enginecamera.h"
#include "vision/miscfunc.h"
#include "vision/synthimage.h"

#include <QStringList>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Filled by CaptureLog while it is the Qt message handler. A global, because a Qt message handler
// is a plain function pointer and cannot carry a capture. The tests clear it just before the call
// they watch, since messages from building the engine would land here too.
QStringList gLogLines;
void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    gLogLines << text;
}

// The helpers copy W * H bytes for a grey frame, one byte per pixel. The corner points (319, 0),
// (319, 255) and (0, 255) in the alignment tests are W - 1 and H - 1 written out, so they change
// with these two.
constexpr int W = 320;
constexpr int H = 256;
// Columns 200 to 309 and rows 20 to 119. The spot ROIs of the case table, at columns 10 to 69,
// stay clear of it on plain grey 128, so only what a case paints there can be found.
const cv::Rect kPatch(200, 20, 110, 100); // structured part of the frame; the rest is grey 128
const cv::Rect kFlat(225, 45, 20, 20);     // uniform grey 60 inside the structured part
// Lies inside kFlat with at least 5 pixels of uniform grey around it, so the painted 10 x 10
// square differs from the template by the same amount everywhere and measures exactly 100 pixels.
const cv::Rect kDefect(230, 50, 10, 10);   // where a defect is painted (white on 60)

// Holds a parameter record, view buffers, ROI model and engine for camera 2. A test adds ROIs and
// templates, calls Build, then RunOn, and reads results, records and the view. The members are
// public because the spoil functions of ErrorCase reach them through a DetectionTest reference.
class DetectionTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Point 0 is trained by Build and point 1 is not; DisabledPointIsNotTrained relies on the
        // second being off.
        para.detectOn[0] = 1;
        para.detectOn[1] = 0;
        // A negative value switches positioning off; the positioning tests set 0 to switch it on.
        para.motionCorrect = -1;
        para.minSpot = 1;
        para.filterSize = 1;
        para.minArea = 50;
        para.shapeOffset = 40;

        // Comes before SetTemplate, which copies into the buffers made here. The arguments give a
        // grey view with 2 detection points and 8 template slots each, so template indexes run
        // from 0 to 7.
        view.AllocateFrames(W, H, false, 2, 8);
        view.cameraNo = 2;
        // The view keeps a pointer to the fixture's record, so a test can change para after Build
        // and the next run sees it. Settings that training uses, such as shapeOffset, need a new
        // Build or the matching training call.
        view.context.para = &para;
        model = std::make_unique<CammerSingleton>(2);

        base = cv::Mat(H, W, CV_8UC1, cv::Scalar(128));
        SynthPart(kPatch.size(), 77, 40).copyTo(base(kPatch));
        base(kFlat).setTo(60); // a calm spot of the part where a defect is painted
        SetTemplate(0, 0, base);
    }
    void TearDown() override
    {
        // The engine was built with raw pointers to the model and the view, so it goes first.
        engine.reset();
    }

    // Stores a picture in slot i of point g without training anything: call it before Build, or
    // follow it with the engine's training call. The picture must be a continuous single-channel W
    // x H image, because the bytes are copied in one block.
    void SetTemplate(int g, int i, const cv::Mat& img)
    {
        std::memcpy(view.templates[g][i], img.data, size_t(W * H));
        // A slot is counted only when it becomes valid. Replacing the picture in slot 0, which
        // SetUp already filled, therefore leaves the count at 1.
        if (!view.templateValid[g][i]) {
            view.templateValid[g][i] = 1;
            ++view.templateCount[g];
        }
    }

    // A rectangle ROI on image rectangle r; returns its index.
    int AddRoi(int g, int func, int p1, int p2, int p3, cv::Rect r) { return addRectRoi(*model, view, g, func, p1, p2, p3, r); }

    // Constructing the engine trains the enabled points from the ROIs, templates and parameters as
    // they stand, so these are set first. The hooks are attached afterwards and belong to this
    // engine object, so every new engine needs them again.
    void Build()
    {
        engine = std::make_unique<CammerRecong>(model.get(), &view);
        engine->hooks.insertRecord = [this](const QString& t) { records << t; };
        engine->hooks.publish = [this](const param_roi& r) { results.push_back(r); };
        engine->hooks.currentDetect = [this] { return currentDetect; };
    }

    // Positioning on: a structured template 0 whose shape is taught; returns it.
    cv::Mat TeachPositioning()
    {
        // 220 shapes over the whole frame give the shape search detail everywhere, where the
        // picture from SetUp has structure only in kPatch. The callers make their moved frames
        // from the returned picture, so the expected shift is known exactly.
        const cv::Mat taught = SynthPart(cv::Size(W, H), 55, 220);
        SetTemplate(0, 0, taught);
        para.motionCorrect = 0;
        return taught;
    }

    // Puts the frame straight into workImage, which is normally filled by positioning, so the
    // evaluation sees exactly these pixels. Both lists are emptied first and hold only what this
    // run reported.
    void RunOn(const cv::Mat& frame, int g = 0)
    {
        results.clear();
        records.clear();
        std::memcpy(view.workImage, frame.data, size_t(W * H));
        engine->Run(g);
    }

    WizardPara para;
    CammerViewData view;
    std::unique_ptr<CammerSingleton> model;
    std::unique_ptr<CammerRecong> engine;
    cv::Mat base;
    QStringList records;
    // In the order published. An ROI that ends in an error publishes nothing, so an index here is
    // not always the ROI's index; compare the roi field.
    std::vector<param_roi> results;
    // Answer of the currentDetect hook, the detection point in use; it stays 0 in these tests.
    int currentDetect = 0;
};

// ---- one ROI per case, every function --------------------------------------------------------

struct RoiCase
{
    const char* name;
    int func, p1, p2, p3;
    cv::Rect roi;
    std::function<void(cv::Mat&)> paint;
    bool ok;
    // A negative number here or in roiValue means the figure is not checked, for cases where it
    // depends on the picture's texture. In low, high and extra, -1 is a real expected value and is
    // compared.
    int value;    // record value (summed blob area)
    int roiValue; // value shown in the view
    int low, high, extra;
};

// Fills width x height pixels, so the rectangle's area is the blob area a case expects, for
// example 20 x 15 = 300.
void Fill(cv::Mat& f, cv::Rect r, int grey)
{
    f(r).setTo(grey);
}

// Each entry gives one ROI, the paint applied to a copy of the template picture, and the expected
// record. The expected low, high and extra show how a function unpacks p1, p2 and p3, so they
// change together with the packing.
std::vector<RoiCase> RoiCases()
{
    const cv::Rect spotRoi(10, 10, 60, 60);
    const cv::Rect defectRoi(210, 30, 60, 50);
    std::vector<RoiCase> c;
    // For function 1, p1 and p2 are the smallest and largest accepted area and p3 packs two grey
    // bounds, one per byte. 12800 is 50 * 256, so the bytes are 50 and 0 and greys 0 to 50 count.
    // The 300 black pixels lie within 80 to 500.
    c.push_back({"spot 300 px", 1, 80, 500, 12800, spotRoi, [](cv::Mat& f) { Fill(f, {20, 20, 20, 15}, 0); },
                 true, 300, 300, 80, 500, -1});
    c.push_back({"spot 600 px", 1, 80, 500, 12800, spotRoi, [](cv::Mat& f) { Fill(f, {20, 20, 30, 20}, 0); },
                 false, 600, 600, 80, 500, -1});
    // 10 x 5 = 50 pixels is below the lower limit 80: the area range is judged at both ends, and
    // too small a spot is NG like too large a one.
    c.push_back({"spot 50 px", 1, 80, 500, 12800, spotRoi, [](cv::Mat& f) { Fill(f, {20, 20, 10, 5}, 0); },
                 false, 50, 50, 80, 500, -1});
    // 0x0032 has 50 in the low byte and 0 in the high one, the reverse of 12800, and must give the
    // same grey range. Painting grey 50 here and 51 in the next case pins the upper bound as
    // inclusive.
    c.push_back({"spot, bounds in the other byte", 1, 80, 500, 0x0032, spotRoi,
                 [](cv::Mat& f) { Fill(f, {20, 20, 20, 15}, 50); }, true, 300, 300, 80, 500, -1});
    c.push_back({"spot grey outside the range", 1, 80, 500, 12800, spotRoi,
                 [](cv::Mat& f) { Fill(f, {20, 20, 20, 15}, 51); }, false, 0, 0, 80, 500, -1});
    // For function 4, p1 is the grey limit and p2 the largest accepted area; the record gives 0 as
    // the lower limit. The same 200 pixels of grey 30 fail against 100 here and pass against 500
    // in the next case.
    c.push_back({"black area over the limit", 4, 50, 100, 0, spotRoi, [](cv::Mat& f) { Fill(f, {20, 20, 20, 10}, 30); },
                 false, 200, 200, 0, 100, -1});
    c.push_back({"black area under the limit", 4, 50, 500, 0, spotRoi, [](cv::Mat& f) { Fill(f, {20, 20, 20, 10}, 30); },
                 true, 200, 200, 0, 500, -1});
    // All 40 pixels must be counted: a line one pixel wide may not be lost to filtering before the
    // area is measured.
    c.push_back({"white scratch one pixel wide", 5, 200, 30, 0, spotRoi, [](cv::Mat& f) { Fill(f, {30, 12, 1, 40}, 255); },
                 false, 40, 40, 0, 30, -1});
    // For the counting functions p2 packs the accepted count: 6553601 = 100 * 65536 + 1, so the
    // upper half is the maximum 100 and the lower half the minimum 1. The view shows the count and
    // the record the area. Each 6 x 6 square contributes 32 of its 36 pixels, hence 3 * 32.
    c.push_back({"white count 3 of 1..100", 7, 200, 6553601, 1, spotRoi,
                 [](cv::Mat& f) {
                     Fill(f, {15, 15, 6, 6}, 255);
                     Fill(f, {40, 15, 6, 6}, 255);
                     Fill(f, {25, 45, 6, 6}, 255);
                 },
                 true, 3 * 32, 3, 1, 100, -1});
    c.push_back({"white count 0 of 1..100", 7, 200, 6553601, 1, spotRoi, [](cv::Mat&) {}, false, 0, 0, 1, 100, -1});
    // Squares of 4 x 4 pixels at a pitch of 8, eleven to a row, so gaps of 4 pixels keep them
    // separate blobs. The last one, i = 100, starts at (22, 176), still inside the ROI. Each
    // contributes 12 of its 16 pixels.
    c.push_back({"white count 101 above 1..100", 7, 200, 6553601, 1, cv::Rect(10, 100, 100, 100),
                 [](cv::Mat& f) {
                     for (int i = 0; i < 101; ++i)
                         Fill(f, {14 + (i % 11) * 8, 104 + (i / 11) * 8, 4, 4}, 255);
                 },
                 false, 101 * 12, 101, 1, 100, -1});
    // 65537 is 1 * 65536 + 1, so exactly one blob is wanted. An ROI with a side of 23 yields 0
    // even when it is completely black, while 24 is the first side that counts, as the next case
    // shows.
    c.push_back({"black count, ROI side 23 counts nothing", 8, 50, 65537, 10, cv::Rect(10, 10, 23, 23),
                 [](cv::Mat& f) { Fill(f, {10, 10, 23, 23}, 0); }, false, 0, 0, 1, 1, -1});
    c.push_back({"black count, ROI side 24 counts", 8, 50, 65537, 10, cv::Rect(10, 10, 24, 24),
                 [](cv::Mat& f) { Fill(f, {11, 11, 22, 22}, 0); }, true, -1, 1, 1, 1, -1});
    // The area is that of the whole 20 x 20 ROI whatever the picture holds, and p1, p2 and p3 come
    // back unchanged as low, high and extra. 400 is above the high limit 2, so the untouched frame
    // is NG.
    c.push_back({"function 9 measures the whole ROI", 9, 1, 2, 3, cv::Rect(10, 10, 20, 20), [](cv::Mat&) {}, false,
                 400, 400, 1, 2, 3});
    // With showAllParam unset, the verdict uses the parameter record: 100 pixels exceed minArea
    // 50, although the ROI's own limit of 999 would accept them. The record still reports the
    // ROI's own 45, 999 and 7.
    c.push_back({"defect found, minArea and filterSize apply", 0, 45, 999, 7, defectRoi,
                 [](cv::Mat& f) { Fill(f, kDefect, 255); }, false, 100, 100, 45, 999, 7});
    c.push_back({"defect none", 0, 45, 999, 7, defectRoi, [](cv::Mat&) {}, true, 0, 0, 45, 999, 7});
    c.push_back({"similarity same", 6, 80, 0, 0, defectRoi, [](cv::Mat&) {}, true, 0, 100, 80, -1, -1});
    // The whole ROI is replaced by another random picture. The exact score depends on that
    // texture, so only the NG verdict against the limit 80 is checked.
    c.push_back({"similarity changed", 6, 80, 0, 0, defectRoi,
                 [](cv::Mat& f) { SynthPart(cv::Size(60, 50), 5, 20).copyTo(f(cv::Rect(210, 30, 60, 50))); }, false,
                 -1, -1, 80, -1, -1});
    return c;
}

TEST_F(DetectionTest, EveryFunctionJudgesItsRoi)
{
    for (const RoiCase& c : RoiCases()) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<CammerSingleton>(2);
        const int k = AddRoi(0, c.func, c.p1, c.p2, c.p3, c.roi);
        Build();
        cv::Mat frame = base.clone();
        c.paint(frame);
        RunOn(frame);
        ASSERT_EQ(results.size(), 1u);
        const param_roi& r = results[0];
        EXPECT_EQ(r.camera, 2);
        EXPECT_EQ(r.detect, 0);
        EXPECT_EQ(r.roi, k);
        EXPECT_EQ(r.func, c.func);
        if (c.value >= 0) {
            EXPECT_EQ(r.value, c.value);
        }
        if (c.roiValue >= 0) {
            EXPECT_EQ(view.roiValue[0][k], c.roiValue);
        }
        EXPECT_EQ(r.low, c.low);
        EXPECT_EQ(r.high, c.high);
        EXPECT_EQ(r.extra, c.extra);
        EXPECT_EQ(r.ok, c.ok ? 1 : 0);
        EXPECT_EQ(view.cameraOk, c.ok);
        EXPECT_EQ(view.roiOk[0][k], c.ok);
        EXPECT_TRUE(records.isEmpty());
        // The next round replaces the model this engine points to, so the engine is released
        // first.
        engine.reset();
    }
}

TEST_F(DetectionTest, BlobRectanglesAndAlarmMap)
{
    const int k = AddRoi(0, 7, 200, 6553601, 1, cv::Rect(10, 100, 100, 100));
    const int j = AddRoi(0, 1, 80, 500, 12800, cv::Rect(150, 150, 40, 40));
    Build();
    cv::Mat frame = base.clone();
    for (int i = 0; i < 101; ++i)
        Fill(frame, {14 + (i % 11) * 8, 104 + (i / 11) * 8, 4, 4}, 255);
    // 12 x 10 = 120 pixels lie within 80 to 500, an accepted spot. Its rectangle and alarm pixels
    // are expected below all the same, so neither is limited to NG blobs.
    Fill(frame, {160, 165, 12, 10}, 0);
    RunOn(frame);
    EXPECT_EQ(view.roiValue[0][k], 101);
    // Entry 0 of an ROI's rectangle list holds the number stored and the rectangles follow from
    // entry 1. The count shown stays the true 101 when the list is full.
    EXPECT_EQ(view.ngRects[0][k][0][0], 99) << "at most 99 rectangles are stored";
    ASSERT_EQ(view.ngRects[0][j][0][0], 1);
    const int* rect = view.ngRects[0][j][1];
    EXPECT_EQ(rect[0], 160);
    EXPECT_EQ(rect[1], 165);
    EXPECT_EQ(rect[2], 172) << "right exclusive";
    EXPECT_EQ(rect[3], 175) << "bottom exclusive";
    const cv::Mat alarm = view.GreyMat(view.alarmMap);
    EXPECT_EQ(cv::countNonZero(alarm(cv::Rect(160, 165, 12, 10))), 120);
    // The same 120 over the whole ROI as over the blob itself, so nothing beside the blob is
    // marked.
    EXPECT_EQ(cv::countNonZero(alarm(cv::Rect(150, 150, 40, 40))), 120);
}

TEST_F(DetectionTest, RoisWithoutEvaluation)
{
    const int a = AddRoi(0, 2, 0, 0, 30, cv::Rect(10, 10, 20, 20));
    const int b = AddRoi(0, 3, 10, 0, 1, cv::Rect(40, 10, 20, 20));
    const int c = AddRoi(0, 10, 1, 1, 1, cv::Rect(70, 10, 20, 20));
    Build();
    // Values left from an earlier run must not survive. ROIs of functions 2, 3 and 10 publish no
    // result, yet Run sets their shown value back to 0.
    view.roiValue[0][a] = view.roiValue[0][b] = view.roiValue[0][c] = 77;
    RunOn(base);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(view.roiValue[0][a], 0);
    EXPECT_EQ(view.roiValue[0][b], 0);
    EXPECT_EQ(view.roiValue[0][c], 0);
    EXPECT_TRUE(view.cameraOk);
}

TEST_F(DetectionTest, DefectWithNgImageAndShowAllParam)
{
    const int k = AddRoi(0, 0, 45, 100, 1, cv::Rect(210, 30, 60, 50));
    Build();
    cv::Mat frame = base.clone();
    Fill(frame, kDefect, 255); // 100 pixels
    para.ngImage = 1;
    // The engine reads the record at run time, so the limits can be changed between runs without
    // training again. The defect measures 100 pixels in the first three runs, and only the rule
    // for judging it changes.
    para.minArea = 100;
    RunOn(frame);
    EXPECT_EQ(results.at(0).ok, 1) << "an area equal to the limit is OK";
    para.minArea = 101;
    RunOn(frame);
    EXPECT_EQ(results.at(0).ok, 0) << "with the NG image, less than the limit is NG";
    para.ngImage = 0;
    para.showAllParam = 1; // the ROI's own limit 100 and filter 1
    RunOn(frame);
    EXPECT_EQ(results.at(0).ok, 1);
    EXPECT_EQ(view.roiValue[0][k], 100);
    // The record's filterSize is still 1, which gave 100 pixels a moment ago, so a smaller area
    // can only come from the ROI's own filter size.
    model->param3[k] = 3; // the ROI's own filter size
    RunOn(frame);
    EXPECT_LT(results.at(0).value, 100);
}

// ---- errors and the running verdict ----------------------------------------------------------

TEST_F(DetectionTest, ErrorsAreRecordedAndTheOtherRoisStillRun)
{
    AddRoi(0, 1, 80, 500, 12800, cv::Rect(10, 10, 60, 60));
    const int bad = AddRoi(0, 1, 80, 500, 12800, cv::Rect(100, 10, 30, 30));
    // The lower area limit 0 makes an ROI with no spot in it OK by itself. Its record therefore
    // shows 0 in ok purely because of the error before it.
    AddRoi(0, 1, 0, 500, 12800, cv::Rect(10, 100, 60, 60));
    Build();
    // Taken away after Build, so training went through with a good mask and only the evaluation
    // fails. The recorded text gives camera, detection point and error code.
    view.activeMasks[bad].release();
    cv::Mat frame = base.clone();
    Fill(frame, {20, 20, 20, 15}, 0);
    RunOn(frame);
    EXPECT_EQ(records, QStringList{"REG RUN ERROR = 2, 0, -1"});
    ASSERT_EQ(results.size(), 2u) << "no record for the failed ROI";
    EXPECT_EQ(results[0].roi, 0);
    EXPECT_EQ(results[0].ok, 1);
    EXPECT_EQ(results[1].roi, 2);
    EXPECT_EQ(results[1].ok, 0) << "an earlier failure makes every later record 0";
    EXPECT_FALSE(view.cameraOk);
    EXPECT_TRUE(view.roiOk[0][bad]) << "the failed ROI keeps its flag";
    EXPECT_TRUE(view.roiOk[0][2]);
}

// The camera's running verdict stays in `ok` (and in the view); each ROI's own result goes to
// `roiOk`, which the reports give as the ROI's result (tests/network/test_httpapi.cpp,
// ReportsGiveEachRoiItsOwnResult), so an OK ROI after an NG one is reported OK.
TEST_F(DetectionTest, EachRoiKeepsItsOwnResultBesideTheRunningVerdict)
{
    const cv::Rect rois[3] = {{10, 10, 60, 60}, {10, 100, 60, 60}, {100, 100, 60, 60}};
    for (const cv::Rect& r : rois)
        AddRoi(0, 1, 80, 500, 12800, r);
    Build();
    cv::Mat frame = base.clone();
    Fill(frame, {20, 20, 20, 15}, 0);   // 300 px: OK
    Fill(frame, {20, 110, 30, 20}, 0);  // 600 px: NG
    Fill(frame, {110, 110, 20, 15}, 0); // 300 px: OK
    RunOn(frame);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(view.cameraOk);
    const struct {
        int ok;    // the camera's running verdict after the ROI
        bool own;  // the ROI's own result: view and roiOk (the reports' is_alarm, roi_result)
    } cases[] = {{1, true}, {0, false}, {0, true}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(results[size_t(k)].ok, cases[k].ok) << k;
        EXPECT_EQ(results[size_t(k)].roiOk, cases[k].own ? 1 : 0) << k;
        EXPECT_EQ(view.roiOk[0][k], cases[k].own) << k;
    }
}

struct ErrorCase
{
    const char* name;
    int code;
    // Called between Build and the run, with k the index of the ROI under test. It damages one
    // thing that the trained engine depends on.
    std::function<void(DetectionTest&, int k)> spoil;
};

TEST_F(DetectionTest, EachErrorCode)
{
    // Each entry breaks one precondition and leaves the others intact, so the code can be traced
    // to it. A QRect from (50, 50) to (49, 60) has width 0, since Qt counts both corners as
    // inside. The rectangle at (400, 300) lies wholly beyond the 320 x 256 frame.
    const ErrorCase cases[] = {
        {"empty ROI mask", -1, [](DetectionTest& t, int k) { t.view.activeMasks[k].release(); }},
        {"point never trained", -2, [](DetectionTest& t, int) { t.engine->validMask[0].release(); }},
        {"empty ROI rectangle", -3,
         [](DetectionTest& t, int k) { t.model->rect[k].imageRect = QRect(QPoint(50, 50), QPoint(49, 60)); }},
        {"ROI outside the frame", -3,
         [](DetectionTest& t, int k) { t.model->rect[k].imageRect = QRect(400, 300, 60, 60); }},
        {"defect model not trained", -4, [](DetectionTest& t, int k) { t.engine->grayMatch[0][k].Clear(); }},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<CammerSingleton>(2);
        const int k = AddRoi(0, 0, 45, 100, 1, cv::Rect(210, 30, 60, 50));
        Build();
        c.spoil(*this, k);
        RunOn(base);
        EXPECT_EQ(records, QStringList{QString("REG RUN ERROR = 2, 0, %1").arg(c.code)});
        EXPECT_TRUE(results.empty());
        EXPECT_FALSE(view.cameraOk);
        engine.reset();
    }
}

TEST_F(DetectionTest, DisabledPointIsNotTrained)
{
    AddRoi(1, 1, 0, 500, 12800, cv::Rect(10, 10, 60, 60));
    Build(); // point 1 is off
    RunOn(base, 1);
    EXPECT_EQ(records, QStringList{"REG RUN ERROR = 2, 1, -2"});
    // Trains the point although the record has it switched off: detectOn decides what Build
    // trains, not what VarTrain accepts. The run then succeeds, as the ROI's lower limit 0 accepts
    // an area of 0.
    engine->VarTrain(1);
    RunOn(base, 1);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(view.cameraOk);
}

TEST_F(DetectionTest, DefectWithoutTemplatesIsNg)
{
    // Slot 0 still holds its picture; only the valid flag and the count say that there is no
    // template, and training goes by these.
    view.templateValid[0][0] = 0;
    view.templateCount[0] = 0;
    AddRoi(0, 0, 45, 100, 1, cv::Rect(210, 30, 60, 50));
    AddRoi(0, 6, 0, 0, 0, cv::Rect(210, 30, 60, 50)); // would pass any score
    Build();
    RunOn(base);
    EXPECT_TRUE(records.isEmpty()) << "a verdict, not an error";
    ASSERT_EQ(results.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        // The similarity ROI has limit 0 and scores 0, which a plain comparison would accept. The
        // NG therefore comes from the missing template and not from the score.
        EXPECT_EQ(results[size_t(k)].roiOk, 0) << k;
        EXPECT_FALSE(view.roiOk[0][k]) << k;
    }
    EXPECT_EQ(view.roiValue[0][1], 0) << "an untrained similarity scores 0";
    EXPECT_FALSE(view.cameraOk);
}

// A camera that never learned template 0 has the stand-in (white over the middle half, black
// around it), counted as a template. The template-compare ROIs are never compared with it: a
// bright object where it is white and a dark defect where it is black are NG before a template
// is learned, and still NG once the empty cavity is learned beside it.
TEST_F(DetectionTest, TheStandInTemplateIsNeverComparedWith)
{
    view.templateValid[0][0] = 0;
    view.templateCount[0] = 0;
    view.StandInTemplate(0);
    ASSERT_EQ(view.templateCount[0], 1);
    ASSERT_TRUE(view.templateStandIn[0]);
    const cv::Rect middle(140, 108, 40, 40); // where the stand-in is white
    const cv::Rect border(10, 10, 40, 40);   // where it is black
    AddRoi(0, 0, 45, 100, 1, middle);
    AddRoi(0, 0, 45, 100, 1, border);
    AddRoi(0, 6, 80, 0, 0, middle);
    const cv::Mat cavity(H, W, CV_8UC1, cv::Scalar(128));
    cv::Mat flawed = cavity.clone();
    flawed(middle).setTo(255); // a bright object
    flawed(border).setTo(0);   // a dark defect

    struct Case
    {
        const char* name;
        bool cavityLearned;
        const cv::Mat* frame;
        bool ok[3];
        int value[3]; // shown in the view: found area, area, score
    };
    // The order matters: a template learned for one case stays for those after it, so the cases
    // with nothing learned come first. The areas of 1600 are the full 40 x 40 ROIs.
    const Case cases[] = {
        {"nothing learned, bright object and dark defect", false, &flawed, {false, false, false}, {0, 0, 0}},
        {"nothing learned, the empty cavity", false, &cavity, {false, false, false}, {0, 0, 0}},
        {"cavity learned, the empty cavity", true, &cavity, {true, true, true}, {0, 0, 100}},
        {"cavity learned, bright object and dark defect", true, &flawed, {false, false, false}, {1600, 1600, 0}},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Learns the cavity once, at the first case that wants it. VarTrain must follow, since
        // storing a template does not train the models of the ROIs.
        if (c.cavityLearned && !view.templateValid[0][1]) {
            SetTemplate(0, 1, cavity);
            engine->VarTrain(0);
        }
        RunOn(*c.frame);
        EXPECT_TRUE(records.isEmpty()) << records.join('|').toStdString();
        ASSERT_EQ(results.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(view.roiOk[0][k], c.ok[k]) << k;
            EXPECT_EQ(view.roiValue[0][k], c.value[k]) << k;
        }
    }
    EXPECT_EQ(view.templateCount[0], 2) << "the stand-in is still counted";
}

// Alignment and positioning take the first learned template while template 0 is the stand-in,
// and pass the frame as it came while no template is learned.
TEST_F(DetectionTest, AlignmentAndPositioningTakeTheFirstLearnedTemplate)
{
    view.templateValid[0][0] = 0;
    view.templateCount[0] = 0;
    view.StandInTemplate(0);
    para.angleCorrect = 1;
    para.motionCorrect = 0;
    const cv::Mat taught = SynthPart(cv::Size(W, H), 91, 220);
    // The corners of the taught picture and where they appear in the camera frame: the top left
    // one moves from (0, 0) to (6, 4). Each corner moves differently, so a plain shift or turn
    // could not undo it.
    const std::vector<cv::Point2f> from = {{0, 0}, {319, 0}, {319, 255}, {0, 255}};
    const std::vector<cv::Point2f> to = {{6, 4}, {312, 9}, {316, 250}, {2, 247}};
    cv::Mat frame;
    cv::warpPerspective(taught, frame, cv::getPerspectiveTransform(from, to), taught.size());
    // Leaves out 30 pixels on every side, where the warp pushed picture content out of the frame
    // or left black.
    const cv::Rect inner(30, 30, W - 60, H - 60);

    Build();
    EXPECT_FALSE(engine->findShape[0].IsValid()) << "nothing learned to find";
    std::memcpy(view.grabBuffer, frame.data, size_t(W * H));
    // The frame travels from grabBuffer to alignedImage through HomoTransShape and on to workImage
    // through ShapeMatch. Each step must fill its output even when it has nothing to correct,
    // because the next one reads only that.
    engine->HomoTransShape(0);
    EXPECT_EQ(std::memcmp(view.alignedImage, view.grabBuffer, size_t(W * H)), 0) << "nothing learned to align onto";
    engine->ShapeMatch(0);
    EXPECT_EQ(std::memcmp(view.workImage, view.alignedImage, size_t(W * H)), 0);

    SetTemplate(0, 3, taught);
    // Alignment and positioning keep separate models, one made by each of these calls, so a newly
    // learned template needs both.
    engine->CreateHomoShape(0);
    engine->CreateShape(0);
    EXPECT_TRUE(engine->findShape[0].IsValid());
    engine->HomoTransShape(0);
    EXPECT_LT(MeanDiff(view.GreyMat(view.alignedImage), taught, inner), 3.0);
    engine->ShapeMatch(0);
    EXPECT_LT(MeanDiff(view.GreyMat(view.workImage), taught, inner), 3.0);
}

// ---- training --------------------------------------------------------------------------------

TEST_F(DetectionTest, IgnoreAreaAndIgnorePointsAreNotEvaluated)
{
    // Accepts greys 0 to 50, so anything black that is not ignored shows up in the value.
    const int spot = AddRoi(0, 1, 0, 10, 12800, cv::Rect(10, 10, 100, 100));
    const int ignore = AddRoi(0, 2, 0, 0, 30, cv::Rect(20, 20, 30, 30));
    // A ring-like mask: the corner pixels of the ignore rectangle stay evaluated... and are
    // overwritten by the rectangle copy, so ignore points there are not excluded.
    view.activeMasks[ignore](cv::Rect(0, 0, 5, 5)).setTo(0);
    // Ignore points are in frame coordinates, one byte per pixel, where non-zero means ignored.
    // They are set before Build, which merges them with the ignore ROIs.
    view.GreyMat(view.ignoreMask[0])(cv::Rect(80, 80, 5, 5)).setTo(1);
    view.GreyMat(view.ignoreMask[0])(cv::Rect(20, 20, 3, 3)).setTo(1);
    Build();
    cv::Mat frame = base.clone();
    Fill(frame, {25, 25, 10, 10}, 0);   // inside the ignore area
    Fill(frame, {80, 80, 5, 5}, 0);     // on ignore points
    RunOn(frame);
    EXPECT_EQ(view.roiValue[0][spot], 0);
    Fill(frame, {20, 20, 3, 3}, 0);     // ignore points inside the rectangle but outside the shape
    RunOn(frame);
    // The 3 x 3 pixels lie where the ignore ROI's mask was cleared, so the ROI's rectangle
    // overwrites their ignore points and they count again. The two earlier patches are still black
    // in this frame and still add nothing, which leaves exactly 9.
    EXPECT_EQ(view.roiValue[0][spot], 9);
}

TEST_F(DetectionTest, TrainingUsesTheFirstValidTemplatesUpToTheCount)
{
    view.templateValid[0][0] = 0;
    view.templateCount[0] = 0;
    for (int i : {0, 2, 5, 7})
        SetTemplate(0, i, base + cv::Scalar(i));
    // Four slots are valid but the count says three, so training takes 0, 2 and 5 and stops before
    // 7.
    view.templateCount[0] = 3;
    AddRoi(0, 0, 45, 100, 1, cv::Rect(210, 30, 60, 50));
    Build();
    // Template i is the base picture brightened by i, so the norm tells which one it came from:
    // slot 5, the last of the three trained.
    EXPECT_DOUBLE_EQ(engine->templateNorm[0], cv::norm(base + cv::Scalar(5), cv::NORM_L2));
}

TEST_F(DetectionTest, BrightnessMatching)
{
    const int k = AddRoi(0, 1, 80, 500, 12800, cv::Rect(10, 10, 60, 60));
    Build();
    para.matchBrightness = 1;
    cv::Mat frame = base.clone();
    Fill(frame, {20, 20, 20, 15}, 0);
    // The norm stays 0 when the point has only a spot ROI; the model with a defect ROI further
    // down gets one above 0. Brightness matching scales by this norm, so without it the frame must
    // pass unscaled.
    ASSERT_EQ(engine->templateNorm[0], 0.0);
    RunOn(frame);
    EXPECT_EQ(view.roiValue[0][k], 300) << "without a template norm the frame is used as it is";

    model = std::make_unique<CammerSingleton>(2);
    const int d = AddRoi(0, 0, 45, 100, 1, cv::Rect(210, 30, 60, 50));
    const int s = AddRoi(0, 1, 80, 500, 12800, cv::Rect(10, 10, 60, 60));
    Build();
    ASSERT_GT(engine->templateNorm[0], 0.0);
    cv::Mat dark;
    // Grey 128 becomes 77 and the calm spot's 60 becomes 36. The painted spot stays 0 and the
    // background stays above 50, so the spot ROI finds 300 pixels with or without matching. Only
    // the defect ROI shows the difference.
    frame.convertTo(dark, CV_8U, 0.6); // the whole frame 40 % darker
    RunOn(dark);
    EXPECT_EQ(view.roiValue[0][d], 0) << "brought back to the template's brightness";
    EXPECT_EQ(view.roiValue[0][s], 300);
    para.matchBrightness = 0;
    RunOn(dark);
    EXPECT_GT(view.roiValue[0][d], 0);
}

TEST_F(DetectionTest, BrightnessMatchingLeavesTheFrameAsGrabbed)
{
    // The evaluated frame is shown, kept as a recent NG frame and archived as the OK/NG picture:
    // brightness matching works on a copy of its own.
    AddRoi(0, 0, 45, 100, 1, cv::Rect(210, 30, 60, 50));
    Build();
    ASSERT_GT(engine->templateNorm[0], 0.0);
    para.matchBrightness = 1;
    cv::Mat dark;
    base.convertTo(dark, CV_8U, 0.6);
    RunOn(dark);
    EXPECT_EQ(cv::norm(view.GreyMat(view.workImage), dark, cv::NORM_INF), 0.0);
    EXPECT_EQ(view.roiValue[0][0], 0) << "the copy is evaluated at the template's brightness";
}

TEST_F(DetectionTest, BrightnessMatchingLeavesTheColourPlaneAsReduced)
{
    // The view now holds four bytes per pixel. SetTemplate copies only W * H bytes, so the
    // template and the frame are copied here with frameBytes.
    view.AllocateFrames(W, H, true, 2, 2);
    view.context.grayHue = 1;
    std::vector<int> rgba(size_t(W * H));
    // Multiplying by 0x010101 repeats the grey in the three low bytes, so 60 (0x3C) becomes
    // 0x3C3C3C.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = int(base.data[i] * 0x010101u);
    std::memcpy(view.templates[0][0], rgba.data(), size_t(view.frameBytes));
    view.templateValid[0][0] = 1;
    view.templateCount[0] = 1;
    AddRoi(0, 0, 45, 100, 1, cv::Rect(210, 30, 60, 50));
    Build();
    para.matchBrightness = 1;
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = int((base.data[i] * 6 / 10) * 0x010101u);
    std::memcpy(view.workImage, rgba.data(), size_t(view.frameBytes));
    engine->Run(0);
    // The reduction is repeated here on the darkened input. The view's grey plane must equal it,
    // so the brightness correction may not be written back into that plane.
    cv::Mat reduced(H, W, CV_8UC1);
    RGBA2Gray(reduced.data, rgba.data(), W, H);
    EXPECT_EQ(cv::norm(view.GreyMat(view.grayBuffer), reduced, cv::NORM_INF), 0.0);
    EXPECT_EQ(std::memcmp(view.workImage, rgba.data(), size_t(view.frameBytes)), 0);
}

TEST_F(DetectionTest, ColourCameraIsEvaluatedOnItsGreyPlane)
{
    view.AllocateFrames(W, H, true, 2, 2);
    view.context.grayHue = 1;
    const int k = AddRoi(0, 1, 80, 500, 12800, cv::Rect(10, 10, 60, 60));
    // Alignment and positioning are both switched on, so the unchanged frames further down show
    // that a colour frame bypasses them and not that they were off.
    para.angleCorrect = 1;
    para.motionCorrect = 0;
    Build();
    std::vector<int> rgba(size_t(W * H), 0x00808080);
    // Paints 20 x 15 = 300 black pixels, the same spot as in the grey tests, on a background of
    // grey 128.
    for (int y = 20; y < 35; ++y)
        for (int x = 20; x < 40; ++x)
            rgba[size_t(y * W + x)] = 0;
    std::memcpy(view.grabBuffer, rgba.data(), size_t(view.frameBytes));
    engine->HomoTransShape(0); // colour frames are neither aligned nor positioned
    EXPECT_EQ(std::memcmp(view.alignedImage, view.grabBuffer, size_t(view.frameBytes)), 0);
    engine->ShapeMatch(0);
    EXPECT_EQ(std::memcmp(view.workImage, view.grabBuffer, size_t(view.frameBytes)), 0);
    results.clear();
    engine->Run(0);
    EXPECT_EQ(view.roiValue[0][k], 300);
    EXPECT_EQ(view.GreyMat(view.grayBuffer).at<uchar>(100, 100), 127) << "grey 128 by the integer table";
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ok, 1);
}

// ---- RunTest ---------------------------------------------------------------------------------

TEST_F(DetectionTest, RunTestPreviewsTheEditedRoi)
{
    // The active model has no ROIs. RunTest has to take the ROI from editModel, its mask from
    // editMasks and the picture from the template shown, here slot 1.
    Build();
    CammerSingleton edit(2);
    view.editModel = &edit;
    int repaints = 0;
    engine->hooks.repaint = [&repaints] { ++repaints; };
    cv::Mat shown = base.clone();
    Fill(shown, {11, 11, 22, 22}, 0);
    SetTemplate(0, 1, shown);
    view.templateShown = 1;

    struct Case { int side; int count; };
    // The same 22 x 22 black square is previewed in ROIs of two sizes. In the preview the first
    // side that counts is 26, while a normal run counts from 24, as the case table shows.
    for (const Case& c : {Case{25, 0}, Case{26, 1}}) {
        edit.count[0] = 1;
        edit.function[0] = 8;
        edit.param1[0] = 50;
        edit.param3[0] = 10;
        edit.shapeType[0] = CammerSingleton::kRect;
        edit.rect[0].imageRect = QRect(10, 10, c.side, c.side);
        view.editMasks[0] = cv::Mat(c.side, c.side, CV_8UC1, cv::Scalar(255));
        view.testPreview = false;
        engine->RunTest(0, 0);
        EXPECT_EQ(view.roiValue[0][0], c.count) << "side " << c.side;
        EXPECT_TRUE(view.testPreview);
    }
    EXPECT_EQ(repaints, 2);
    // A similarity ROI has no preview: the flag stays false, but the view is still repainted. An
    // index beyond the ROI count does nothing, not even a repaint.
    edit.function[0] = 6;
    view.testPreview = false;
    engine->RunTest(0, 0);
    EXPECT_FALSE(view.testPreview);
    EXPECT_EQ(repaints, 3);
    engine->RunTest(0, 5); // beyond the count
    EXPECT_EQ(repaints, 3);
}

// ---- alignment -------------------------------------------------------------------------------

TEST_F(DetectionTest, AlignmentUndoesAKnownWarp)
{
    const cv::Mat taught = SynthPart(cv::Size(W, H), 91, 220);
    SetTemplate(0, 0, taught);
    para.angleCorrect = 1;
    Build();
    const std::vector<cv::Point2f> from = {{0, 0}, {319, 0}, {319, 255}, {0, 255}};
    const std::vector<cv::Point2f> to = {{6, 4}, {312, 9}, {316, 250}, {2, 247}};
    cv::Mat frame;
    cv::warpPerspective(taught, frame, cv::getPerspectiveTransform(from, to), taught.size());
    std::memcpy(view.grabBuffer, frame.data, size_t(W * H));
    EXPECT_TRUE(engine->HomoTransShape(0));
    const cv::Rect inner(30, 30, W - 60, H - 60);
    // Proves that the warp is large enough to matter, so the small difference after it is the work
    // of the alignment.
    EXPECT_GT(MeanDiff(frame, taught, inner), 10.0);
    EXPECT_LT(MeanDiff(view.GreyMat(view.alignedImage), taught, inner), 3.0);

    // A frame without features passes unchanged.
    cv::Mat blank(H, W, CV_8UC1, cv::Scalar(90));
    std::memcpy(view.grabBuffer, blank.data, size_t(W * H));
    // The result is true for an aligned frame, for one without features and with alignment off. It
    // does not tell whether anything was corrected, so the images are compared.
    EXPECT_TRUE(engine->HomoTransShape(0));
    EXPECT_EQ(std::memcmp(view.alignedImage, view.grabBuffer, size_t(W * H)), 0);

    // Alignment off: byte for byte.
    para.angleCorrect = 0;
    std::memcpy(view.grabBuffer, frame.data, size_t(W * H));
    EXPECT_TRUE(engine->HomoTransShape(0));
    EXPECT_EQ(std::memcmp(view.alignedImage, view.grabBuffer, size_t(W * H)), 0);
}

TEST_F(DetectionTest, AlignmentFeatureAreaFromAngleCorrectionRois)
{
    SetTemplate(0, 0, SynthPart(cv::Size(W, H), 91, 220));
    para.angleCorrect = 1;
    AddRoi(0, 10, 1, 1, 1, cv::Rect(0, 0, 100, 80));
    Build();
    // The loop below would pass with no key points at all, so the list must not be empty.
    ASSERT_FALSE(engine->homo[0].features[1].keypoints.empty());
    for (const cv::KeyPoint& k : engine->homo[0].features[1].keypoints) {
        EXPECT_LT(k.pt.x, 100.0f);
        EXPECT_LT(k.pt.y, 80.0f);
    }
    engine.reset();
    model = std::make_unique<CammerSingleton>(2);
    // With W = 320 and H = 256 the default area starts at (80, 64); the checks allow one pixel
    // less.
    Build(); // no such ROI: the area from (W/4, H/4) to the corner
    ASSERT_FALSE(engine->homo[0].features[1].keypoints.empty());
    for (const cv::KeyPoint& k : engine->homo[0].features[1].keypoints) {
        EXPECT_GE(k.pt.x, W / 4 - 1.0f);
        EXPECT_GE(k.pt.y, H / 4 - 1.0f);
    }
}

// ---- positioning -----------------------------------------------------------------------------

TEST_F(DetectionTest, PositioningBoxAndSearchRegion)
{
    para.motionCorrect = 0;
    para.shapeOffset = 50;
    AddRoi(0, 3, 10, 0, 1, cv::Rect(100, 200, 200, 200));
    AddRoi(0, 3, 10, 0, 1, cv::Rect(10, 10, 50, 50)); // a second one does not count
    view.AllocateFrames(1280, 1024, false, 2, 2);
    Build();
    // The reference point is the centre of the positioning ROI: 100 + 200 / 2 = 200 and 200 + 200
    // / 2 = 300.
    EXPECT_EQ(engine->refX[0], 200);
    EXPECT_EQ(engine->refY[0], 300);
    // The search region is the box grown by shapeOffset on each side: 100 - 50 = 50, 200 - 50 =
    // 150, and 200 + 2 * 50 = 300 wide and high.
    EXPECT_EQ(engine->searchRect[0], cv::Rect(50, 150, 300, 300));
    para.shapeOffset = 150;
    engine->CreateShape(0);
    // Growing by 150 would start at x = -50, so the left edge is cut to 0 while the right one
    // stays at 300 + 150 = 450. The width is therefore 450 and not 500; the height is not cut.
    EXPECT_EQ(engine->searchRect[0], cv::Rect(0, 50, 450, 500));

    model->count[0] = 0; // the default box (160, 128, 960, 768) in the middle of the frame
    engine->CreateShape(0);
    EXPECT_EQ(engine->refX[0], 640);
    EXPECT_EQ(engine->refY[0], 512);
    // 160 - 150 = 10 and 160 + 960 + 150 = 1270 fit the width of 1280. Vertically -22 and 1046 are
    // cut to 0 and 1024.
    EXPECT_EQ(engine->searchRect[0], cv::Rect(10, 0, 1260, 1024));
    para.shapeOffset = 50;
    engine->CreateShape(0);
    EXPECT_EQ(engine->searchRect[0], cv::Rect(110, 78, 1060, 868)) << "room on every side";
}

struct MoveCase
{
    cv::Point move;
    double turn;
    // Allowed turn for the search in degrees. Values from 1 to 180 switch the search for a
    // rotation on; others, such as 0 and 200 in the cases, leave it off and the angle found is 0.
    int angleRange;
};

TEST_F(DetectionTest, PositioningRecoversShiftAndRotation)
{
    gLogLines.clear();
    const QtMessageHandler old = qInstallMessageHandler(CaptureLog);
    const cv::Mat taught = TeachPositioning();
    const cv::Rect box(96, 72, 128, 112);
    AddRoi(0, 3, 10, 0, 1, box);
    // The centre of the box, (160, 128), is also the engine's reference point. Turning the frame
    // about it keeps shift and rotation apart: a pure turn of 5 degrees must report a shift of 0.
    const cv::Point ref(box.x + box.width / 2, box.y + box.height / 2);
    const MoveCase cases[] = {{{0, 0}, 0.0, 0}, {{6, -4}, 0.0, 0}, {{-15, 11}, 0.0, 200},
                              {{0, 0}, 5.0, 10}, {{-7, 5}, -9.0, 30}};
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move << " " << c.turn);
        para.angleRange = c.angleRange;
        Build();
        ASSERT_TRUE(engine->findShape[0].IsValid());
        const cv::Mat frame = TurnAndMove(taught, ref, c.turn, c.move);
        std::memcpy(view.alignedImage, frame.data, size_t(W * H));
        // Build may log as well, so the list is emptied here and the single line expected
        // afterwards belongs to ShapeMatch.
        gLogLines.clear();
        engine->ShapeMatch();
        ASSERT_EQ(gLogLines.size(), 1);
        // The result is read from the log line by position: x is item 4, y item 7 and the angle
        // item 10. Two spaces in a row after "x:" make item 3 empty, so a change in the log's
        // spacing breaks this test.
        const QStringList items = gLogLines[0].split(' ');
        ASSERT_EQ(items.size(), 11) << gLogLines[0].toStdString();
        EXPECT_EQ(items[0], "OK运行时间");
        EXPECT_EQ(items[2], "x:");
        EXPECT_EQ(items[3], "");
        // The log gives the correction and not the movement, hence the opposite sign: a part moved
        // by (6, -4) is reported as -6 and 4.
        EXPECT_EQ(items[4].toInt(), -c.move.x);
        EXPECT_EQ(items[7].toInt(), -c.move.y);
        EXPECT_NEAR(items[10].toDouble(), c.angleRange >= 1 && c.angleRange <= 180 ? -c.turn : 0.0, 0.4);
        const cv::Rect inner(box.x + 12, box.y + 12, box.width - 24, box.height - 24);
        // A whole-pixel shift is undone without interpolation and restores the taught pixels. A
        // turned frame has been interpolated, so a larger difference is allowed.
        EXPECT_LT(MeanDiff(view.GreyMat(view.workImage), taught, inner), c.turn == 0.0 ? 0.01 : 6.0);
        engine.reset();
    }
    qInstallMessageHandler(old);
}

TEST_F(DetectionTest, PositioningByRingAndPolygonRois)
{
    // A thin ring and a triangle as positioning ROIs at a strict accuracy: only their own
    // pixels count, so the taught frame is found in place and a moved one at its shift.
    gLogLines.clear();
    const QtMessageHandler old = qInstallMessageHandler(CaptureLog);
    const cv::Mat taught = TeachPositioning();
    para.shapeAccuracy = 8;
    const cv::Rect box(96, 72, 128, 112);
    // A band 10 pixels wide between the radii 45 and 55. Most of the box is outside it, and
    // counting those pixels would make the mask meaningless.
    cv::Mat ring = cv::Mat::zeros(box.size(), CV_8UC1);
    cv::circle(ring, cv::Point(64, 56), 55, cv::Scalar(255), cv::FILLED);
    cv::circle(ring, cv::Point(64, 56), 45, cv::Scalar(0), cv::FILLED);
    cv::Mat triangle = cv::Mat::zeros(box.size(), CV_8UC1);
    cv::fillPoly(triangle, std::vector<std::vector<cv::Point>>{{{0, 0}, {127, 0}, {0, 111}}}, cv::Scalar(255));
    for (const auto& [shape, mask] : {std::make_pair(CammerSingleton::kRing, ring),
                                      std::make_pair(CammerSingleton::kPolygon, triangle)}) {
        SCOPED_TRACE(shape);
        model = std::make_unique<CammerSingleton>(2);
        const int k = AddRoi(0, 3, 10, 0, 1, box);
        // AddRoi made a rectangle ROI with a full mask. Type, image rectangles and mask are
        // replaced before Build, which trains the shape from them. Circle and polygon get the same
        // rectangle, so it is right for either type.
        model->shapeType[k] = shape;
        model->circle[k].imageRect = QRect(box.x, box.y, box.width, box.height);
        model->polygon[k].imageRect = model->circle[k].imageRect;
        view.activeMasks[k] = mask;
        Build();
        ASSERT_TRUE(engine->findShape[0].IsValid());
        for (const cv::Point move : {cv::Point(0, 0), cv::Point(9, -6)}) {
            const cv::Mat frame = TurnAndMove(taught, cv::Point2f(0, 0), 0.0, move);
            std::memcpy(view.alignedImage, frame.data, size_t(W * H));
            gLogLines.clear();
            engine->ShapeMatch(0);
            ASSERT_EQ(gLogLines.size(), 1);
            const QStringList items = gLogLines[0].split(' ');
            ASSERT_EQ(items.size(), 11) << gLogLines[0].toStdString();
            EXPECT_EQ(items[0], "OK运行时间");
            EXPECT_EQ(items[4].toInt(), -move.x);
            EXPECT_EQ(items[7].toInt(), -move.y);
        }
        engine.reset();
    }
    qInstallMessageHandler(old);
}

TEST_F(DetectionTest, PositioningOffOrNotFoundPassesTheFrame)
{
    gLogLines.clear();
    const QtMessageHandler old = qInstallMessageHandler(CaptureLog);
    const cv::Mat taught = TeachPositioning();
    Build();
    // A uniform frame has nothing to match, so the search runs, logs NG and hands the frame on
    // unchanged. With positioning off, further down, the frame also passes but nothing is logged.
    cv::Mat blank(H, W, CV_8UC1, cv::Scalar(100));
    std::memcpy(view.alignedImage, blank.data, size_t(W * H));
    engine->ShapeMatch(0);
    EXPECT_EQ(std::memcmp(view.workImage, view.alignedImage, size_t(W * H)), 0);
    ASSERT_EQ(gLogLines.size(), 1);
    EXPECT_TRUE(gLogLines[0].startsWith("NG运行时间 ")) << gLogLines[0].toStdString();

    para.motionCorrect = -1; // off: the model is kept but not used
    const cv::Mat moved = TurnAndMove(taught, cv::Point2f(0, 0), 0.0, cv::Point(5, 5));
    std::memcpy(view.alignedImage, moved.data, size_t(W * H));
    gLogLines.clear();
    engine->ShapeMatch(0);
    EXPECT_EQ(std::memcmp(view.workImage, view.alignedImage, size_t(W * H)), 0);
    EXPECT_TRUE(gLogLines.isEmpty());
    EXPECT_TRUE(engine->findShape[0].IsValid());
    qInstallMessageHandler(old);
}

// ---- shifted frames of a mould cavity --------------------------------------------------------

// A machined mould cavity, kPad pixels larger than the frame on every side so that frames can be
// cut from it at any shift up to kPad: a steel plate with a fine grain and four bolt holes, a
// recessed cavity with a bright chamfer, two ribs, four ejector pins and the gate channel.
constexpr int kPad = 8;
const cv::Rect kCavity(70, 55, 180, 150);     // frame coordinates
// The cavity reduced by 15 pixels on each side, so the bright chamfer stays out of the ROI even
// when a frame is shifted by 3 pixels.
const cv::Rect kCavityRoi(85, 70, 150, 120);  // the defect ROI on the cavity floor
// 10 x 8 = 80 pixels on plain floor, clear of the ribs and pins.
const cv::Rect kObject(150, 112, 10, 8);      // a part left in the cavity

cv::Mat CavityScene()
{
    cv::Mat noise(H + 2 * kPad, W + 2 * kPad, CV_32F);
    // The seed is fixed, so each test gets the same plate. The blur that follows turns
    // single-pixel noise into a coarser grain.
    cv::RNG(7).fill(noise, cv::RNG::NORMAL, 150.0, 14.0);
    cv::GaussianBlur(noise, noise, cv::Size(0, 0), 2.0);
    cv::Mat scene;
    noise.convertTo(scene, CV_8U);
    // Converts frame coordinates to scene coordinates. The holes, ribs, pins and cavity are given
    // as they appear in an unshifted frame.
    const cv::Point o(kPad, kPad);
    for (const cv::Point c : {cv::Point(22, 22), cv::Point(W - 23, 22), cv::Point(22, H - 23), cv::Point(W - 23, H - 23)})
        cv::circle(scene, c + o, 10, cv::Scalar(40), cv::FILLED, cv::LINE_AA);
    cv::rectangle(scene, cv::Rect(0, 122, kCavity.x, 12) + o, cv::Scalar(95), cv::FILLED); // gate
    const cv::Rect cavity = kCavity + o;
    cv::rectangle(scene, cavity, cv::Scalar(210), 3);                                      // chamfer
    cv::rectangle(scene, cv::Rect(cavity.x + 3, cavity.y + 3, cavity.width - 6, cavity.height - 6),
                  cv::Scalar(70), cv::FILLED);                                            // floor
    cv::line(scene, cv::Point(120, 60) + o, cv::Point(120, 200) + o, cv::Scalar(110), 4);   // ribs
    cv::line(scene, cv::Point(75, 160) + o, cv::Point(245, 150) + o, cv::Scalar(110), 4);
    for (const cv::Point c : {cv::Point(95, 85), cv::Point(225, 85), cv::Point(95, 185), cv::Point(200, 180)}) {
        cv::circle(scene, c + o, 8, cv::Scalar(185), cv::FILLED, cv::LINE_AA);             // pins
        cv::circle(scene, c + o, 5, cv::Scalar(35), cv::FILLED, cv::LINE_AA);
    }
    cv::GaussianBlur(scene, scene, cv::Size(3, 3), 0.8);
    return scene;
}

// The frame of the camera when the cavity moved by shift (right and down positive).
cv::Mat CavityFrame(const cv::Mat& scene, cv::Point shift)
{
    // The window moves against the shift: for (3, 0) it starts at 5 instead of 8, and the cavity
    // appears 3 pixels further right. A shift beyond kPad would leave the scene. The clone is
    // needed because a cut-out is not continuous in memory, and the callers copy it as one block.
    return scene(cv::Rect(kPad - shift.x, kPad - shift.y, W, H)).clone();
}

struct ShiftCase
{
    const char* name;
    cv::Point shift;
};

const ShiftCase kShifts[] = {
    {"right", {3, 0}},       {"left", {-3, 0}},      {"down", {0, 3}},      {"up", {0, -3}},
    {"right down", {3, 3}},  {"left up", {-3, -3}},  {"right up", {3, -3}}, {"left down", {-3, 3}},
};

class CavityTest : public DetectionTest
{
public:
    void SetUp() override
    {
        // Runs first because it allocates the buffers and the model. It also fills slot 0 with the
        // base picture, which is replaced below, so the count ends at 3.
        DetectionTest::SetUp();
        para.motionCorrect = 0;    // positioning on, shift only
        para.angleRange = 0;
        // Far larger than the frame, so the search region is cut to the whole picture.
        para.shapeOffset = 8000;   // what a new parameter record holds
        para.minArea = 20;
        para.filterSize = 1;
        scene = CavityScene();
        const cv::Mat clean = CavityFrame(scene, cv::Point(0, 0));
        SetTemplate(0, 0, clean);
        // Three brightness levels of the same cavity give the defect model a tolerance for grey
        // changes.
        SetTemplate(0, 1, clean * 0.96);  // the light a little dimmer and brighter
        SetTemplate(0, 2, clean * 1.04);
        AddRoi(0, 0, 160, 20, 1, kCavityRoi); // sensitivity 160
    }

    // One detection run as the cycle makes it: alignment, positioning, evaluation.
    void Detect(const cv::Mat& frame)
    {
        results.clear();
        records.clear();
        std::memcpy(view.grabBuffer, frame.data, size_t(W * H));
        // Needed also with angle correction off, since it is what copies grabBuffer to
        // alignedImage, the input of ShapeMatch.
        engine->HomoTransShape(0);
        engine->ShapeMatch();
        engine->Run(0);
    }

    // Every direction: the clean frame is OK and is evaluated put back onto the template, the
    // frame with a part left in the cavity is NG. (The defect envelope forgives a pixel at edges,
    // so a frame put back a pixel short would still pass; the placement shows it.)
    void ExpectEveryShiftCorrected()
    {
        const QtMessageHandler old = qInstallMessageHandler(CaptureLog);
        const cv::Mat clean = CavityFrame(scene, cv::Point(0, 0));
        cv::Mat withObject = scene.clone();
        // Painted into the scene and not into the frame, so the object moves with the cavity.
        withObject(kObject + cv::Point(kPad, kPad)).setTo(215);
        for (const ShiftCase& c : kShifts) {
            for (const bool object : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << (object ? ", with the object" : ", clean"));
                gLogLines.clear();
                Detect(CavityFrame(object ? withObject : scene, c.shift));
                const std::string log = gLogLines.join(" | ").toStdString(); // the shift positioning found
                EXPECT_TRUE(records.isEmpty()) << records.join(" | ").toStdString();
                ASSERT_EQ(results.size(), 1u) << log;
                EXPECT_EQ(results[0].ok, object ? 0 : 1) << "area " << results[0].value << "; " << log;
                EXPECT_EQ(view.cameraOk, !object) << log;
                if (object) {
                    // The object covers 80 pixels; up to 20 may be lost at its edges.
                    EXPECT_GE(results[0].value, 60) << log;
                } else {
                    EXPECT_LT(MeanDiff(view.GreyMat(view.workImage), clean, kCavityRoi), 1.0) << log;
                }
            }
        }
        qInstallMessageHandler(old);
    }

    cv::Mat scene;
};

TEST_F(CavityTest, PositioningCorrectsAShiftInEveryDirection)
{
    Build();
    ASSERT_TRUE(engine->findShape[0].IsValid());
    EXPECT_EQ(engine->searchRect[0], cv::Rect(0, 0, W, H));
    ExpectEveryShiftCorrected();
}

// Alignment already puts the frame back; positioning must leave it there and not be drawn by the
// black border the warp leaves, also when the positioning box reaches the frame's edges.
TEST_F(CavityTest, AngleCorrectionAndPositioningCorrectAShiftInEveryDirection)
{
    para.angleCorrect = 1;
    for (const bool edgeBox : {false, true}) {
        SCOPED_TRACE(edgeBox ? "positioning ROI reaching the right and bottom edges" : "default positioning box");
        model = std::make_unique<CammerSingleton>(2);
        AddRoi(0, 0, 160, 20, 1, kCavityRoi);
        // Without a function 10 ROI the features would come only from the area right of and below
        // (W/4, H/4), which leaves out the holes at the top and left.
        AddRoi(0, 10, 0, 0, 0, cv::Rect(0, 0, W, H)); // features from the whole frame
        if (edgeBox)
            AddRoi(0, 3, 0, 0, 0, cv::Rect(60, 48, W - 60, H - 48));
        Build();
        ASSERT_TRUE(engine->findShape[0].IsValid());
        ExpectEveryShiftCorrected();
        engine.reset();
    }
}

} // namespace
