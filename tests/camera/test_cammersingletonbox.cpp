// ROI model on the program's own connection "dbIn", wired to the camera services as the main
// window wires it: a bad ROI count is shown in the shared message box (text 0), once per
// detection point.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "app/globals.h"
#include "camera/cameraservices.h"
#include "screenpress.h"
#include "testmain.h"
#include "vision/cammersingleton.h"
#include "vision/cammersingleton.h"
#include "vision/paramdb.h"
#include "widgets/warnbox.h"

// Loads a ROI model from a parameter database with bad counts while a timer reads and answers each
// message box, then saves the model and checks the rows. The box, the screen size and the texts
// are globals, so they are set up before the load.
TEST(ModelOnParamDb, BadCountsAreShownOncePerPoint)
{
    gShowW = 1024;
    gShowH = 768;
    gLan = 1;
    gaLanStr[0][1] = "Camera parameter file error!";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OpenBadCountParamDb(dir.filePath("PARAM.db"));
    gpWarnBox = new WarnBox(nullptr);
    QStringList shown;
    QTimer closer;
    // The load waits while a box is open, so the answer has to come from a timer served by the
    // event loop running meanwhile.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (shownOnScreen(gpWarnBox)) {
            shown << gpWarnBox->text();
            EXPECT_TRUE(answerOnScreen(gpWarnBox, true));
        }
    });
    closer.start(10);

    // Has to precede the load, or its message would not reach gpWarnBox.
    CameraServices::WireEngine();
    auto model = std::make_unique<CammerSingleton>(3);
    cv::Mat masks[CammerSingleton::kSlots];
    model->LoadDatafromFile(QSize(gShowW, gShowH), 1.0f, 1.0f, masks, gLan);
    closer.stop();
    // Two boxes for two bad points, 1 and 4, whose counts become 0.
    EXPECT_EQ(shown, (QStringList{"Camera parameter file error!", "Camera parameter file error!"}));
    EXPECT_EQ(model->count[1], 0);
    EXPECT_EQ(model->count[4], 0);

    EXPECT_TRUE(model->SaveDatatoFile());
    {
        // The query must be gone before removeDatabase below.
        QSqlQuery q(QSqlDatabase::database("dbIn"));
        ASSERT_TRUE(q.exec("select value from cammer3 where name='detect1'"));
        ASSERT_TRUE(q.next());
        // Saving replaces the bad count with zeros.
        EXPECT_EQ(q.value(0).toString(), "0 0 0 0 0 0 0 0 0");
        ASSERT_TRUE(q.exec("select count(*) from cammer3 where name like 'ROI%'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    delete gpWarnBox;
    gpWarnBox = nullptr;
    QSqlDatabase::database("dbIn").close();
    QSqlDatabase::removeDatabase("dbIn");
}

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}
