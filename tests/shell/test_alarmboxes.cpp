// The production-alarm and lost-camera boxes of the main window on their own: centred like the
// toolkit's boxes on two screens, their texts, the outputs the production alarm releases (only
// what nothing else holds), and the lost-camera box's power-off through the command layer.

#include "testmain.h"
#include "testsupport.h"
#include "widgets/touchenv.h"

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "shell/lostcamerawarnbox.h"
#include "shell/productalarmwarnbox.h"
#include "widgets/colorbutton.h"

#include <QApplication>
#include <QMutex>


int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

class AlarmBoxTest : public TouchEnv
{
protected:
    void SetUp() override
    {
        TouchEnv::SetUp();
        gpWPara = &para;
    }
    void TearDown() override
    {
        gpWPara = nullptr;
        TouchEnv::TearDown();
    }

    WizardPara para;
};

class AlarmBoxGeometry : public AlarmBoxTest, public ::testing::WithParamInterface<BoxScreen>
{};

TEST_P(AlarmBoxGeometry, BoxesAreCentred)
{
    setScreen(GetParam().w, GetParam().h);
    ProductAlarmWarnBox product(nullptr);
    LostCameraWarnBox lost(nullptr);
    expectCentredBoxes(GetParam(), {&product, &lost});
}

INSTANTIATE_TEST_SUITE_P(Screens, AlarmBoxGeometry, boxScreens());

TEST_F(AlarmBoxTest, ButtonsAndTextsOfTheBoxes)
{
    LostCameraWarnBox lost(nullptr);
    EXPECT_EQ(lost.confirmButton()->text(), gaLanStr[209][1]);
    EXPECT_EQ(lost.text(), gaLanStr[657][1]);
    ProductAlarmWarnBox product(nullptr);
    EXPECT_EQ(product.text(), QString::fromUtf8("生产已达设定次数，请确认后复位"));
}

TEST_F(AlarmBoxTest, LostCameraButtonPowersOffThroughTheCommandLayer)
{
    ScratchDir dir;
    ScopedEnv log("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8());
    LostCameraWarnBox box(nullptr);
    box.show();
    touch(box.confirmButton());
    EXPECT_EQ(box.result(), int(QDialog::Accepted));
    EXPECT_EQ(QString::fromUtf8(readFile(dir.file("commands.log"))), "init 0\n");
}
