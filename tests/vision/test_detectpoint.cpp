// The detectpoint tool: one detection point run from a PARAM.db, a template folder and an image.

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/wizardpara.h"
#include "testmain.h"
#include "testsupport.h"
#include "vision/cammersingleton.h"
#include "vision/detectpointrunner.h"
#include "vision/paramdb.h"
#include "vision/synthimage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QImage>
#include <opencv2/imgcodecs.hpp>

#include <functional>

namespace {

constexpr int W = 320;
constexpr int H = 256;

// PARAM.db with the system parameters and camera 0's table holding, on point 2, a spot ROI on
// image rectangle (10, 10, 60, 60) (display (32, 30)-(223, 209) on a 1024 x 768 screen) and an
// ignore ROI on image rectangle (40, 40, 10, 10); template0.bmp and ignorepoint.bmp (ignore
// points (60, 50, 5, 5)) in cammer02.
class DetectPointTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = std::make_unique<QTemporaryDir>();
        db = dir->filePath("PARAM.db");
        tmpl = dir->filePath("cammer02");
        QDir().mkpath(tmpl);
        base = cv::Mat(H, W, CV_8UC1, cv::Scalar(128));
        SynthPart(cv::Size(110, 100), 77, 40).copyTo(base(cv::Rect(200, 20, 110, 100)));
        ASSERT_TRUE(cv::imwrite((tmpl + "/template0.bmp").toStdString(), base));
        cv::Mat ignore = cv::Mat::zeros(H, W, CV_8UC1);
        ignore(cv::Rect(60, 50, 5, 5)).setTo(255);
        ASSERT_TRUE(cv::imwrite((tmpl + "/ignorepoint.bmp").toStdString(), ignore));

        WriteDb([](WizardPara&) {}, [](CammerSingleton& model) {
            model.count[2] = 2;
            model.function[200] = 1;
            model.param1[200] = 80;
            model.param2[200] = 500;
            model.param3[200] = 12800;
            model.shapeType[200] = CammerSingleton::kRect;
            model.rect[200].displayRect = QRect(QPoint(32, 30), QPoint(223, 209));
            model.function[201] = 2;
            model.shapeType[201] = CammerSingleton::kRect;
            model.rect[201].displayRect = QRect(QPoint(32 + 3 * 32, 30 + 3 * 30), QPoint(32 + 3 * 32 + 31, 30 + 3 * 30 + 29));
        });
    }

    // (Re)writes PARAM.db: the test's system parameters changed by para, camera 0's ROIs set by
    // rois (display coordinates of a 1024 x 768 screen, 3.2 and 3 times the image ones).
    void WriteDb(const std::function<void(WizardPara&)>& para, const std::function<void(CammerSingleton&)>& rois)
    {
        WriteParamDb(db, para, rois);
    }

    QString WriteFrame(const cv::Rect& spot)
    {
        cv::Mat frame = base.clone();
        frame(spot).setTo(0);
        const QString file = dir->filePath("frame.png");
        cv::imwrite(file.toStdString(), frame);
        return file;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString db, tmpl;
    cv::Mat base;
};

TEST_F(DetectPointTool, RunnerEvaluatesThePoint)
{
    DetectPointRunner runner;
    ASSERT_TRUE(runner.load(db, tmpl, WriteFrame({20, 20, 20, 15}), 0, 2)) << runner.error().toStdString();
    EXPECT_EQ(runner.templatesLoaded(), 1);
    EXPECT_TRUE(runner.run());
    ASSERT_EQ(runner.results().size(), 1u);
    EXPECT_EQ(DetectPointRunner::format(runner.results()[0]), "0 2 0 1 300 80 500 -1 1");

    // A spot of 600 pixels, 25 of them on ignore points and 100 in the ignore area: 475 is OK.
    ASSERT_TRUE(runner.load(db, tmpl, WriteFrame({40, 40, 30, 20}), 0, 2));
    EXPECT_TRUE(runner.run());
    EXPECT_EQ(runner.results().at(0).value, 475);
}

// What the camera view does with the templates: a missing first template is replaced by the
// stand-in picture (255 in the middle half of the frame), counted but never compared with; a
// template of another depth is not used.
TEST_F(DetectPointTool, TemplatesAsTheCameraViewHasThem)
{
    WriteDb(
        [](WizardPara& p) {
            p.showAllParam = 0;
            p.filterSize = 1;
            p.minArea = 50;
        },
        [](CammerSingleton& model) {
            model.count[2] = 1;
            model.function[200] = 0; // defect on image rectangle (60, 50, 60, 60)
            model.param1[200] = 128;
            model.shapeType[200] = CammerSingleton::kRect;
            model.rect[200].displayRect = QRect(QPoint(192, 150), QPoint(383, 329));
        });
    const QString empty = dir->filePath("cammer03");
    QDir().mkpath(empty);
    QImage colourTemplate(W, H, QImage::Format_RGB32);
    colourTemplate.fill(Qt::gray);
    ASSERT_TRUE(colourTemplate.save(empty + "/template1.bmp"));

    // The stand-in only: the defect ROI has nothing learned to compare with, so even a frame
    // that is the stand-in picture itself is NG.
    cv::Mat standIn = cv::Mat::zeros(H, W, CV_8UC1);
    standIn(cv::Rect(W / 4, H / 4, W / 2 + 1, H / 2 + 1)).setTo(255);
    DetectPointRunner runner;
    const QString same = dir->filePath("standin.png");
    ASSERT_TRUE(cv::imwrite(same.toStdString(), standIn));
    ASSERT_TRUE(runner.load(db, empty, same, 0, 2)) << runner.error().toStdString();
    EXPECT_EQ(runner.templatesLoaded(), 1) << "the stand-in only";
    ASSERT_EQ(runner.skipped().size(), 1);
    EXPECT_TRUE(runner.skipped()[0].contains("template1.bmp"));
    EXPECT_FALSE(runner.run());
    EXPECT_TRUE(runner.records().isEmpty()) << runner.records().join('|').toStdString();
    ASSERT_EQ(runner.results().size(), 1u);
    EXPECT_EQ(DetectPointRunner::format(runner.results()[0]), "0 2 0 0 0 128 0 0 0");

    // The empty cavity learned as template 1 beside the stand-in: a bright object where the
    // stand-in is white is NG, the empty cavity OK.
    const cv::Mat cavity(H, W, CV_8UC1, cv::Scalar(128));
    ASSERT_TRUE(cv::imwrite((empty + "/template1.bmp").toStdString(), cavity));
    cv::Mat object = cavity.clone();
    object(cv::Rect(W / 4, H / 4, 40, 40)).setTo(255); // 40 x 40 inside the ROI
    struct Case
    {
        const char* name;
        const cv::Mat* frame;
        bool ok;
        int value;
    };
    for (const Case& c : {Case{"bright object", &object, false, 1600}, Case{"empty cavity", &cavity, true, 0}}) {
        SCOPED_TRACE(c.name);
        const QString file = dir->filePath("frame.png");
        ASSERT_TRUE(cv::imwrite(file.toStdString(), *c.frame));
        ASSERT_TRUE(runner.load(db, empty, file, 0, 2)) << runner.error().toStdString();
        EXPECT_EQ(runner.templatesLoaded(), 2) << "the stand-in is still counted";
        EXPECT_EQ(runner.run(), c.ok);
        ASSERT_EQ(runner.results().size(), 1u);
        EXPECT_EQ(runner.results()[0].value, c.value);
    }
}

// Colour frames as the camera view has them: a colour camera detects on the hue plane (or the
// grey plane) of its 32-bit frame, a grey camera gets the picture in the toolkit's grey.
TEST_F(DetectPointTool, ColourFramesAsTheCameraDeliversThem)
{
    QImage picture(W, H, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 128));
    for (int y = 20; y < 35; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 255));
    const QString file = dir->filePath("blue.png");
    ASSERT_TRUE(picture.save(file));

    struct Case
    {
        const char* name;
        int colour, grayChannel, func, p1, p2, p3;
        bool ok;
        int value;
    };
    const Case cases[] = {
        // hue of blue 170, of grey 0: a bright range on the hue plane finds the spot
        {"colour camera on hue", 1, 0, 5, 150, 100, 0, false, 300},
        // blue is grey 39 in the toolkit's conversion, as the file camera delivers it
        {"grey camera", 0, 0, 1, 80, 500, 35 | (45 << 8), true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDb(
            [&](WizardPara& p) {
                p.colorCamera = c.colour;
                p.grayChannel = c.grayChannel;
            },
            [&](CammerSingleton& model) {
                model.count[2] = 1;
                model.function[200] = c.func;
                model.param1[200] = c.p1;
                model.param2[200] = c.p2;
                model.param3[200] = c.p3;
                model.shapeType[200] = CammerSingleton::kRect;
                model.rect[200].displayRect = QRect(QPoint(32, 30), QPoint(223, 209));
            });
        DetectPointRunner runner;
        ASSERT_TRUE(runner.load(db, dir->filePath("none"), file, 0, 2)) << runner.error().toStdString();
        EXPECT_EQ(runner.run(), c.ok);
        ASSERT_EQ(runner.results().size(), 1u);
        EXPECT_EQ(runner.results()[0].value, c.value);
    }
    EXPECT_EQ(gisColor, 0) << "the runner's settings do not stay behind";
}

// Each ROI's line tells that ROI's own verdict: an OK ROI after an NG one is printed OK, while the
// camera's verdict is NG.
TEST_F(DetectPointTool, EachRoiLineTellsItsOwnVerdict)
{
    WriteDb([](WizardPara&) {}, [](CammerSingleton& model) {
        model.count[2] = 2;
        const QRect display[2] = {QRect(QPoint(32, 30), QPoint(223, 209)),    // image (10, 10, 60, 60)
                                  QRect(QPoint(320, 300), QPoint(511, 479))}; // image (100, 100, 60, 60)
        for (int k = 0; k < 2; ++k) {
            model.function[200 + k] = 1;
            model.param1[200 + k] = 0;
            model.param2[200 + k] = 500;
            model.param3[200 + k] = 12800;
            model.shapeType[200 + k] = CammerSingleton::kRect;
            model.rect[200 + k].displayRect = display[k];
        }
    });
    const QString frame = WriteFrame({15, 15, 30, 20}); // 600 dark pixels in ROI 0, none in ROI 1
    const QStringList want = {"0 2 0 1 600 0 500 -1 0", "0 2 1 1 0 0 500 -1 1"};

    DetectPointRunner runner;
    ASSERT_TRUE(runner.load(db, tmpl, frame, 0, 2)) << runner.error().toStdString();
    EXPECT_FALSE(runner.run());
    ASSERT_EQ(runner.results().size(), 2u);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(DetectPointRunner::format(runner.results()[size_t(k)]).toStdString(), want[k].toStdString());
    EXPECT_EQ(runner.results()[1].ok, 0) << "the camera's running verdict stays in the record";

    const QString buildDir = qEnvironmentVariable("MOULDMON_BUILD_DIR",
                                                  QCoreApplication::applicationDirPath() + "/..");
    const QString tool = buildDir + "/detectpoint";
    if (!QFileInfo(tool).isExecutable())
        GTEST_SKIP() << "detectpoint not built";
    QProcess p;
    p.start(tool, {"--param", db, "--templates", tmpl, "--camera", "0", "--point", "2", "--image", frame});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(p.exitCode(), 1);
    const QStringList printed = {"camera detect roi func value low high extra ok", want[0], want[1], "verdict: NG"};
    EXPECT_EQ(lines.join('|').toStdString(), printed.join('|').toStdString());
}

TEST_F(DetectPointTool, CommandLine)
{
    // Tools are built at the top of the build folder, the tests one folder below it.
    const QString buildDir = qEnvironmentVariable("MOULDMON_BUILD_DIR",
                                                  QCoreApplication::applicationDirPath() + "/..");
    const QString tool = buildDir + "/detectpoint";
    if (!QFileInfo(tool).isExecutable())
        GTEST_SKIP() << "detectpoint not built";
    const QByteArray before = readFile(db);

    struct Case { cv::Rect spot; int exitCode; const char* record; const char* verdict; };
    for (const Case& c : {Case{{20, 20, 20, 15}, 0, "0 2 0 1 300 80 500 -1 1", "verdict: OK"},
                          Case{{15, 15, 30, 20}, 1, "0 2 0 1 600 80 500 -1 0", "verdict: NG"}}) {
        QProcess p;
        p.start(tool, {"--param", db, "--templates", tmpl, "--camera", "0", "--point", "2", "--image",
                       WriteFrame(c.spot)});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        ASSERT_EQ(lines.size(), 3) << lines.join("|").toStdString();
        EXPECT_EQ(lines[0], "camera detect roi func value low high extra ok");
        EXPECT_EQ(lines[1], c.record);
        EXPECT_EQ(lines[2], c.verdict);
    }
    EXPECT_EQ(readFile(db), before) << "the database is only read";

    QProcess p;
    p.start(tool, {"--param", db, "--templates", tmpl, "--image", dir->filePath("missing.png")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace

int main(int argc, char** argv)
{
    return runQtTests<QCoreApplication>(argc, argv);
}
