// Painting of the camera view into an image: live, template, NG alarm, many ROIs and stored
// pictures. The pictures are kept as PNG files in the build tree (tests/screenshots) to be
// looked at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <vector>

#include "camera/cammerviewpaint.h"
#include "roiedithost.h"
#include "screenshotsupport.h"
#include "testmain.h"
#include "widgets/toolkitfont.h"

namespace {

// A 960 x 540 camera on a 1920 x 1080 screen.
constexpr int kW = 960;
constexpr int kH = 540;

class ViewPaint : public ::testing::Test
{
protected:
    ViewPaint()
    {
        h.para->liveRoi = 0;
        // A grey frame: gradient with a dark disc and a bright bar.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int v = 60 + (x + y) / 8;
                const int dx = x - 380, dy = y - 250;
                if (dx * dx + dy * dy < 40 * 40)
                    v = 20;
                if (x > 60 && x < 200 && y > 200 && y < 230)
                    v = 230;
                h.data.grabBuffer[y * kW + x] = static_cast<unsigned char>(v);
            }
        display = MakeDisplayImage(kW, kH, false);
        st.view = &h.data;
        st.edit = h.tool.get();
        st.displaySource = h.data.grabBuffer;
        st.displayImage = &display;
        st.viewSize = QSize(2 * kW, 2 * kH);
        st.showScale = QPointF(2, 2);
        st.roiScale = QPointF(2, 2);
        st.winScale = QPointF(1, 1);
        st.numCamera = 1;
        st.currentDetect = 0;
        st.cyclePhase = 3;
        st.allCycleNum = 1234;
        st.failCycleNum = 5;
        st.fps = 12.5f;
    }
    // Three ROIs in both models: rectangle, ring, polygon.
    void threeRois()
    {
        h.rect(QPoint(100, 380), QPoint(420, 480));
        h.tool->DeselectROI();
        *h.tool->drawTool = DrawTool::Ring;
        h.drag(QPoint(640, 380), {QPoint(880, 620)});
        h.tool->DeselectROI();
        *h.tool->drawTool = DrawTool::Polygon;
        for (QPoint p : {QPoint(120, 100), QPoint(420, 120), QPoint(380, 300), QPoint(150, 260)}) {
            h.tool->Press(p);
            h.tool->Release();
        }
        h.tool->SavePolygon();
        h.tool->DeselectROI();
        for (int k = 0; k < 3; ++k)
            h.data.roiValue[0][k] = 10 * (k + 1);
        *h.active = *h.edit;
    }
    QImage paint(const char* name)
    {
        QImage out(2 * kW, 2 * kH, QImage::Format_RGB32);
        out.fill(Qt::black);
        {
            QPainter p(&out);
            PaintCammerView(p, st);
        }
        EXPECT_TRUE(out.save(screenshotDir() + "/" + name + ".png"));
        return out;
    }

    RoiEditHost h{2 * kW, 2 * kH, kW, kH};
    QImage display;
    CammerPaintState st;
};

TEST_F(ViewPaint, LiveHeaderOnlyUnlessLiveRoiIsOn)
{
    threeRois();
    st.source = -1;
    st.resultState = ResultState::None;
    QImage plain = paint("live_plain");
    // No ROI outline: the pixel under the rectangle's left edge is the frame's own grey.
    const QRgb frame = plain.pixel(100, 430);
    EXPECT_EQ(qRed(frame), qGreen(frame));
    h.para->liveRoi = 1;
    QImage withRoi = paint("live");
    EXPECT_EQ(withRoi.pixel(100, 430), QColor(Qt::darkBlue).rgb());
    // The header counters are drawn in green.
    bool green = false;
    for (int x = 750; x < 1000 && !green; ++x)
        for (int y = 10; y < 40 && !green; ++y)
            green = withRoi.pixel(x, y) == QColor(Qt::green).rgb();
    EXPECT_TRUE(green);
}

TEST_F(ViewPaint, TemplateShowsIgnorePointsLegendAndSelection)
{
    threeRois();
    // Ignore points inside the rectangle ROI (image 50..210 x 190..240).
    for (int y = 200; y < 210; ++y)
        for (int x = 100; x < 140; ++x)
            h.data.ignoreMask[0][y * kW + x] = 1;
    // And one outside every ROI: not marked.
    h.data.ignoreMask[0][20 * kW + 500] = 1;
    st.source = 0;
    st.tempTime = "2026-12-12 10.00.00";
    h.data.templateCount[0] = 3;
    QImage img = paint("template");
    EXPECT_EQ(img.pixel(240, 410), qRgb(0, 255, 255));
    EXPECT_NE(img.pixel(1000, 40), qRgb(0, 255, 255));
    // Legend: blue square at (160.., H - 89..).
    EXPECT_EQ(img.pixel(170, 2 * kH - 1 - 80), QColor(Qt::blue).rgb());

    // Selected ROI: only it is drawn, its label goes to the header.
    h.tool->Press(QPoint(250, 430));
    h.tool->Release();
    ASSERT_EQ(h.tool->selected, 0);
    paint("template_selected");
}

TEST_F(ViewPaint, NgAlarmBlinksNgPixelsAndKeepsBlobRectanglesRed)
{
    threeRois();
    h.data.cameraOk = false;
    h.data.roiOk[0][0] = false;
    for (int y = 205; y < 215; ++y)
        for (int x = 120; x < 150; ++x)
            h.data.alarmMap[y * kW + x] = 255;
    h.data.ngRects[0][0][0][0] = 1;
    int* r = h.data.ngRects[0][0][1];
    r[0] = 115;
    r[1] = 200;
    r[2] = 155;
    r[3] = 220;
    st.source = 1;
    st.resultState = ResultState::NgAlarmStop;
    st.blinkState = 1;
    QImage on = paint("ng_blink_on");
    EXPECT_EQ(on.pixel(270, 420), qRgb(255, 0, 0));
    EXPECT_EQ(on.pixel(230, 410), QColor(Qt::red).rgb()); // blob rectangle edge (115 * 2)
    st.blinkState = 0;
    QImage off = paint("ng");
    EXPECT_NE(off.pixel(270, 420), qRgb(255, 0, 0));
    EXPECT_EQ(off.pixel(230, 410), QColor(Qt::red).rgb());
}

TEST_F(ViewPaint, ManyRoisAndCountdown)
{
    for (int i = 0; i < 12; ++i) {
        const int x = 40 + (i % 6) * 160, y = 120 + (i / 6) * 300;
        h.rect(QPoint(x, y), QPoint(x + 120, y + 150));
        h.data.roiValue[0][i] = i * 7;
        h.data.roiOk[0][i] = i % 5 != 3;
    }
    h.tool->DeselectROI();
    *h.active = *h.edit;
    h.data.cameraOk = false;
    st.source = -1;
    st.resultState = ResultState::OkShown;
    st.cyclePhase = 1;
    st.delayRunning[0] = true;
    st.delayCountdown[0] = 1.23456f;
    QImage img = paint("many_rois");
    // NG ROI 3 in red, OK ROIs in green.
    EXPECT_EQ(img.pixel(40 + 3 * 160, 200), QColor(Qt::red).rgb());
    EXPECT_EQ(img.pixel(40, 200), QColor(Qt::green).rgb());

    // A countdown of 0.02 s or less shows nothing; an earlier running point hides later ones.
    st.delayCountdown[0] = 0.02f;
    st.delayRunning[1] = true;
    st.delayCountdown[1] = 5.0f;
    QImage none = paint("many_rois_no_countdown");
    bool any = false;
    for (int x = 525; x < 640 && !any; ++x)
        for (int y = 5; y < 42 && !any; ++y)
            any = none.pixel(x, y) != img.pixel(x, y) && qGreen(none.pixel(x, y)) == 255;
    EXPECT_FALSE(any);
}

// The status at the head of the view ends before the place of the delay countdown (x 525) in
// every language, also with the long point names of a two-colour machine, while resampling and
// with the camera away while that holds the clamp (lost, or without pictures).
TEST_F(ViewPaint, StatusEndsBeforeTheCountdown)
{
    installToolkitFont();
    h.para->machineType = 1;
    st.source = -1;
    st.resultState = ResultState::None;
    st.cyclePhase = 1;
    st.currentDetect = 3;
    const struct {
        const char* name;
        bool resampling;
        int away;
        QColor pen;
    } statuses[] = {{"", false, 0, Qt::green},
                    {"_resampling", true, 0, Qt::cyan},
                    {"_lost", false, 1, Qt::red},
                    {"_nopictures", false, 2, Qt::red}};
    for (int language = 0; language < 4; ++language)
        for (const auto& status : statuses) {
            gLan = language;
            st.retrainPending[3] = status.resampling;
            st.cameraAway = status.away;
            const QImage img = paint(qPrintable(QString("status_%1%2").arg(language).arg(status.name)));
            int right = -1;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 750; ++x)
                    if (img.pixelColor(x, y) == status.pen)
                        right = qMax(right, x);
            EXPECT_GT(right, 100) << "language " << language << status.name;
            EXPECT_LT(right, 525) << "language " << language << status.name;
        }
    gLan = 0;
}

// A camera is named away on its view only while the cycle's camera hold is in force, lost before
// without pictures, and only the camera that is away (a view of no opened camera names none).
struct AwayCase
{
    const char* name;
    int inForce;  // the holds in force as output 0 was last derived
    int stalled;  // cameras without pictures
    bool alive;   // the camera's channel
    int away;     // what the camera's view says
    int camera = 1; // camera 2 (a view of no opened camera: -1)
};
CASE_PRINTS_ITS_NAME(AwayCase);

class CameraAwayRows : public ::testing::TestWithParam<AwayCase>
{
};

TEST_P(CameraAwayRows, NamedOnlyWhileItHoldsTheClamp)
{
    const AwayCase ac = GetParam();
    CycleState cycle;
    cycle.gate.inForce = ac.inForce;
    cycle.fresh.stalled = ac.stalled;
    EXPECT_EQ(CameraAway(cycle, ac.camera, ac.alive), ac.away);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, CameraAwayRows,
    ::testing::Values(AwayCase{"lostHolding", CycleState::HoldCameras, 0, false, 1},
                      AwayCase{"lostWithoutPicturesHolding", CycleState::HoldCameras | CycleState::HoldCycle, 2, false, 1},
                      AwayCase{"withoutPicturesHolding", CycleState::HoldCameras, 2, true, 2},
                      AwayCase{"anotherWithoutPictures", CycleState::HoldCameras, 1, true, 0},
                      // Stopped by the operator, a camera alive without pictures holds nothing.
                      AwayCase{"withoutPicturesNotHolding", CycleState::HoldStop, 2, true, 0},
                      AwayCase{"delivering", CycleState::HoldCycle, 0, true, 0},
                      AwayCase{"noOpenedCamera", CycleState::HoldCameras, -1, false, 0, -1}),
    CaseName());

// The view's header names its camera away in red, whatever else it would say.
TEST_F(ViewPaint, AwayNamedInRedBeforeResamplingAndStop)
{
    gLan = 1;
    st.retrainPending[0] = true;
    st.runState = RunState::Stopped;
    st.currentDetect = 0;
    h.data.cameraNo = 1;
    for (int away : {1, 2}) {
        st.cameraAway = away;
        const CammerStatus status = HeaderStatus(st);
        EXPECT_EQ(status.text, gaLanStr[313][1].arg(2).arg(gaLanStr[263][1]).arg(gaLanStr[away == 1 ? 780 : 781][1]));
        EXPECT_EQ(status.colour, QColor(Qt::red));
    }
    st.cameraAway = 0;
    EXPECT_EQ(HeaderStatus(st).colour, QColor(Qt::cyan));
    gLan = 0;
}

TEST_F(ViewPaint, GridViewDrawsInScreenCoordinatesScaledDown)
{
    threeRois();
    h.para->liveRoi = 1;
    st.numCamera = 4;
    st.currentCamera = 4; // the all-cameras grid
    st.viewSize = QSize(kW, kH);
    st.showScale = QPointF(1, 1);
    st.winScale = QPointF(0.5, 0.5);
    st.source = -1;
    QImage out(kW, kH, QImage::Format_RGB32);
    {
        QPainter p(&out);
        PaintCammerView(p, st);
    }
    EXPECT_TRUE(out.save(screenshotDir() + "/grid_view.png"));
    // The rectangle's left edge (screen x 100) lands at 50 in the half-size view.
    EXPECT_EQ(out.pixel(50, 215), QColor(Qt::darkBlue).rgb());
}

TEST_F(ViewPaint, ColourFramesKeepTheirColoursAndMarks)
{
    threeRois();
    // Colour frame: 4 bytes a pixel, red first.
    std::vector<unsigned char> rgba(size_t(kW) * kH * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 20;
        rgba[i + 1] = 120;
        rgba[i + 2] = 220;
        rgba[i + 3] = 0;
    }
    QImage colour = MakeDisplayImage(kW, kH, true);
    st.colour = true;
    st.displaySource = rgba.data();
    st.displayImage = &colour;
    h.data.roiOk[0][0] = false;
    h.data.cameraOk = false;
    h.data.alarmMap[210 * kW + 130] = 1;
    st.source = 1;
    st.resultState = ResultState::NgAlarmStop;
    st.blinkState = 1;
    QImage img = paint("colour_ng");
    EXPECT_EQ(img.pixel(700, 700), qRgb(20, 120, 220));
    EXPECT_EQ(img.pixel(261, 421), qRgb(255, 0, 0));
}

TEST_F(ViewPaint, StoredPicturesAndRecentNg)
{
    st.source = 4;
    st.alarmPicCount = 0;
    st.alarmPicIndex = 0;
    QImage empty = paint("stored_none");
    EXPECT_EQ(empty.pixel(600, 400), qRgb(0, 0, 0)); // nothing but the text line
    st.alarmPicCount = 2;
    st.alarmPicImage = QImage(256, 192, QImage::Format_RGB32);
    st.alarmPicImage.fill(qRgb(90, 90, 90));
    st.alarmPicName = "20261212_100000.jpg";
    QImage stored = paint("stored");
    EXPECT_EQ(stored.pixel(600, 400), qRgb(90, 90, 90));
    st.source = 2;
    st.recentNgCount[0] = 5;
    paint("recent_ng");
}

} // namespace

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}
