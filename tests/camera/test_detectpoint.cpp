// The detectpoint tool: one detection point run from a PARAM.db, a template folder and an image.

#include <gtest/gtest.h>

#include "cammersingleton.h"
#include "detectpointrunner.h"
#include "main.h"
#include "wizardpara.h"
#include "camera/synthimage.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <opencv2/imgcodecs.hpp>

namespace {

// Checks the evaluation of one detection point twice: in process through DetectPointRunner, and
// through the detectpoint program's output and exit code. SetUp writes a database, a template and
// an ignore-point picture to a temporary folder; WriteFrame then adds a frame that differs from
// the template by one black rectangle. Since the size and place of that rectangle are known, the
// expected pixel counts follow by arithmetic. W and H fix the scale between image and 1024 x 768
// display: 3.2 across and 3.0 down.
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
        // The part covers x 200 to 309 and so stays clear of the spot ROI, which ends at x 69.
        SynthPart(cv::Size(110, 100), 77, 40).copyTo(base(cv::Rect(200, 20, 110, 100)));
        ASSERT_TRUE(cv::imwrite((tmpl + "/template0.bmp").toStdString(), base));
        cv::Mat ignore = cv::Mat::zeros(H, W, CV_8UC1);
        ignore(cv::Rect(60, 50, 5, 5)).setTo(255);
        ASSERT_TRUE(cv::imwrite((tmpl + "/ignorepoint.bmp").toStdString(), ignore));

        // The handle and query live in the inner block so that both are gone when removeDatabase
        // is called with this name after it.
        const QString name = "detectpoint-test";
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", name);
            d.setDatabaseName(db);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec("create table sysparam(name text, value text)"));
            ASSERT_TRUE(q.exec("create table cammer0(name text, value text)"));
            WizardPara para;
            para.minSpot = 1;
            para.motionCorrect = 0;
            para.shapeOffset = 30;
            ASSERT_TRUE(para.SaveToDatabase(d, 0));
            gShowW = 1024;
            gShowH = 768;
            CammerSingleton model(0);
            // The factors are 1024 / 320 and 768 / 256, the display pixels per image pixel.
            ASSERT_TRUE(model.LoadFromDatabase(d, 3.2f, 3.0f, nullptr));
            // Each point owns 100 slots, so the two ROIs of point 2 are at 200 and 201.
            model.count[2] = 2;
            model.function[200] = 1;
            // The result record shows these two as the low and high limits: 80 to 500 spot pixels
            // are accepted.
            model.param1[200] = 80;
            model.param2[200] = 500;
            model.param3[200] = 12800;
            model.shapeType[200] = CammerSingleton::kRect;
            // Image columns 10 to 69 become 10 * 3.2 = 32 to 70 * 3.2 - 1 = 223, and rows 30 to
            // 209; QRect corners are inclusive, hence the minus one.
            model.rect[200].displayRect = QRect(QPoint(32, 30), QPoint(223, 209));
            model.function[201] = 2;
            model.shapeType[201] = CammerSingleton::kRect;
            model.rect[201].displayRect = QRect(QPoint(32 + 3 * 32, 30 + 3 * 30), QPoint(32 + 3 * 32 + 31, 30 + 3 * 30 + 29));
            ASSERT_TRUE(model.SaveToDatabase(d));
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString WriteFrame(const cv::Rect& spot)
    {
        // clone() is needed because a plain cv::Mat copy shares its pixels, and the spot would
        // then stay in base for later frames. The file name is fixed, so each call overwrites the
        // previous frame.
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
    // Point 2 has two ROIs but gives one result: the ignore ROI only takes pixels away and is not
    // judged itself.
    ASSERT_EQ(runner.results().size(), 1u);
    // In order: camera 0, point 2, ROI 0, function 1, value 300 (20 x 15 pixels), limits 80 and
    // 500, extra -1, ok 1.
    EXPECT_EQ(DetectPointRunner::format(runner.results()[0]), "0 2 0 1 300 80 500 -1 1");

    // A spot of 600 pixels, 25 of them on ignore points and 100 in the ignore area: 475 is OK.
    ASSERT_TRUE(runner.load(db, tmpl, WriteFrame({40, 40, 30, 20}), 0, 2));
    EXPECT_TRUE(runner.run());
    // Without the two deductions the value would be 600, above the limit of 500, and run() would
    // not report OK.
    EXPECT_EQ(runner.results().at(0).value, 475);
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
    // Both spots avoid the ignored pixels, so they count in full: 300 is within the limits and
    // exits with 0, while 30 x 20 = 600 exceeds 500 and exits with 1.
    for (const Case& c : {Case{{20, 20, 20, 15}, 0, "0 2 0 1 300 80 500 -1 1", "verdict: OK"},
                          Case{{15, 15, 30, 20}, 1, "0 2 0 1 600 80 500 -1 0", "verdict: NG"}}) {
        QProcess p;
        p.start(tool, {"--param", db, "--templates", tmpl, "--camera", "0", "--point", "2", "--image",
                       WriteFrame(c.spot)});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        // Empty parts are skipped, so the newline at the end does not count as a fourth line.
        ASSERT_EQ(lines.size(), 3) << lines.join("|").toStdString();
        EXPECT_EQ(lines[0], "camera detect roi func value low high extra ok");
        EXPECT_EQ(lines[1], c.record);
        EXPECT_EQ(lines[2], c.verdict);
    }
    EXPECT_EQ(readFile(db), before) << "the database is only read";

    QProcess p;
    p.start(tool, {"--param", db, "--templates", tmpl, "--image", dir->filePath("missing.png")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // An image that cannot be read gives 2, which keeps a failed run apart from a bad verdict, 1.
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before the tests run, since applicationDirPath() needs it
    // to find the tool.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
