// The help pages (paging, wrapping, the alarm page, the language's folder, at most 50 pictures)
// and the camera renumbering page (layout, the repeated-number check and the serial-number order
// stored in SN.db), on real widgets offscreen.

#include "settingspagesenv.h"

#include "camera/cameramanager.h"
#include "camera/cameraservices.h"
#include "camera/filecamtest.h"
#include "settings/helpwidget.h"
#include "settings/widgetchangecamera.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"

#include <QImage>
#include <QTest>

namespace {

// Turns a page index into a colour that no other index shares: red rises by 4 per page while blue
// falls by 4, so page 7 is (28, 120, 227). The index must stay at 63 or below, because at 64 red
// would be 256 and blue -1, both outside QColor's range.
QColor pageColour(int page)
{
    return QColor(page * 4, 120, 255 - page * 4);
}

class HelpPagesTest : public SettingsPagesEnv
{
protected:
    void SetUp() override
    {
        SettingsPagesEnv::SetUp();
        // The current page lives in a global that outlives the widget, so a page left over from
        // one test would be the first page shown in the next.
        gHelpC = 0;
    }
    void TearDown() override
    {
        gHelpC = 0;
        SettingsPagesEnv::TearDown();
    }
    // count pictures "p00.png" .. in folder, each of its own colour.
    void writePages(const QString& folder, int count)
    {
        QDir().mkpath(dir.file(folder));
        for (int i = 0; i < count; ++i) {
            QImage page(gShowW, gShowH, QImage::Format_RGB32);
            page.fill(pageColour(i));
            // The number is padded to two digits so that name order equals page order; without it
            // "p10" would sort before "p2". A failed ASSERT here leaves writePages but not the
            // calling test, which then goes on with fewer pictures.
            ASSERT_TRUE(page.save(dir.file(QString("%1/p%2.png").arg(folder).arg(i, 2, 10, QChar('0')))));
        }
    }
    // The colour shown below the button bar.
    static QColor shown(HelpWidget& help)
    {
        // Rendering through grab() works for a hidden widget too, so a test can set gHelpC and
        // read the page without showing the window.
        return help.grab().toImage().pixelColor(900, 500);
    }

    ScratchDir dir;
};

TEST_F(HelpPagesTest, PagesWrapRoundAndAlarmIsTheSeventh)
{
    // The two folders hold different numbers of pictures, so a count of 8 also proves which folder
    // was read.
    writePages("help-en", 8);
    writePages("help", 2);
    HelpWidget help(mainWindow.get());
    EXPECT_EQ(help.pageCount, 8);
    EXPECT_EQ(help.geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(help.lastButton->text(), gaLanStr[339][1]);
    EXPECT_EQ(help.returnButton->geometry(), QRect(475, 5, 150, 60));
    EXPECT_EQ(shown(help), pageColour(0));
    // The return button covers x 475 to 624 and y 5 to 64, so this point lies just past its lower
    // right corner and belongs to neither a button nor the page colour.
    EXPECT_EQ(help.grab().toImage().pixelColor(628, 68), QColor(Qt::gray));

    // Going back from page 0 wraps to the last index, 8 - 1 = 7, and the next click wraps forward
    // to 0 again.
    QTest::mouseClick(help.lastButton, Qt::LeftButton);
    EXPECT_EQ(gHelpC, 7);
    EXPECT_EQ(shown(help), pageColour(7));
    QTest::mouseClick(help.nextButton, Qt::LeftButton);
    EXPECT_EQ(gHelpC, 0);
    QTest::mouseClick(help.alarmButton, Qt::LeftButton);
    // Indexes count from zero, so the seventh page is index 6. Two further clicks pass 7 and wrap
    // to 0.
    EXPECT_EQ(gHelpC, 6);
    EXPECT_EQ(shown(help), pageColour(6));
    QTest::mouseClick(help.nextButton, Qt::LeftButton);
    QTest::mouseClick(help.nextButton, Qt::LeftButton);
    EXPECT_EQ(gHelpC, 0);

    // Closed on page 4 and shown again: page 4.
    help.show();
    // The index is set directly rather than by clicks; hiding and showing the widget must leave it
    // alone.
    gHelpC = 3;
    QTest::mouseClick(help.returnButton, Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
    help.show();
    EXPECT_EQ(shown(help), pageColour(3));
}

TEST_F(HelpPagesTest, TheLanguageChoosesTheFolder)
{
    writePages("help", 2);
    writePages("help-en", 3);
    for (int lan : {0, 1, 2, 3}) {
        // The language is set before the widget is built, and each pass builds a new one, so the
        // count belongs to that language's folder. Language 0 reads "help" with 2 pictures, the
        // others "help-en" with 3.
        gLan = lan;
        HelpWidget help(mainWindow.get());
        EXPECT_EQ(help.pageCount, lan == 0 ? 2 : 3) << lan;
    }
}

TEST_F(HelpPagesTest, AtMostFiftyPagesInNameOrder)
{
    writePages("help-en", 60);
    HelpWidget help(mainWindow.get());
    EXPECT_EQ(help.pageCount, 50);
    // Page 49 showing the colour of p49 proves that the first fifty names were kept, not some
    // other fifty of the sixty. The next step goes to 0 instead of index 50, although that file
    // exists.
    gHelpC = 49;
    EXPECT_EQ(shown(help), pageColour(49));
    help.SlotNext();
    EXPECT_EQ(gHelpC, 0);
}

TEST_F(HelpPagesTest, NoPicturesOrAPageBeyondThemDrawsOnlyTheBar)
{
    // What the page shows below the bar when it draws no picture.
    QColor background;
    {
        HelpWidget help(mainWindow.get());
        EXPECT_EQ(help.pageCount, 0);
        // With a page count of 0 there is nothing to wrap to, so both directions must leave the
        // index at 0.
        help.SlotNext();
        help.SlotLast();
        EXPECT_EQ(gHelpC, 0);
        background = shown(help);
    }
    writePages("help-en", 5);
    // The name sorts after p04.png, so this file becomes index 5. It is counted although it cannot
    // be decoded, which makes six pages.
    ASSERT_TRUE(writeFile(dir.file("help-en/zz.png"), "not a picture"));
    HelpWidget help(mainWindow.get());
    EXPECT_EQ(help.pageCount, 6);
    // If the empty background matched a page colour, the comparisons below could not tell a
    // missing picture from a drawn one.
    for (int page = 0; page < 5; ++page)
        ASSERT_NE(background, pageColour(page));
    // The alarm page lies beyond the pictures: no picture, no wrap to another page.
    help.SlotAlarm();
    // Six pages end at index 5, so 6 is one past the end; the index is kept as it is, not clamped
    // or wrapped.
    EXPECT_EQ(gHelpC, 6);
    EXPECT_EQ(shown(help), background);
    gHelpC = 5;  // the picture that cannot be decoded
    EXPECT_EQ(shown(help), background);
    EXPECT_EQ(help.grab().toImage().pixelColor(10, 68), QColor(Qt::gray));
}

// ---- camera renumbering ----

const QString X = "CCCC0001";
// The serials are not in alphabetical order: as stored they run X, Y, Z, sorted they would run Y,
// Z, X, and the reordering test expects Z, X, Y. A result that was merely sorted or left alone
// would therefore show.
const QString Y = "AAAA0002";
const QString Z = "BBBB0003";

class RenumberTest : public SettingsPagesEnv
{
protected:
    void SetUp() override
    {
        SettingsPagesEnv::SetUp();
        numCamera = 3;
        // The list has eight entries, and "0" fills those without a camera. It must be written
        // before loadCameraSN() runs below.
        ASSERT_TRUE(writeSnDb({X, Y, Z, "0", "0", "0", "0", "0"}));
        CameraServices::record = [this](const QString& t) { records << t; };
        manager.reset(newBuildTreeManager());
        manager->loadCameraSN();
        for (const QString& serial : {X, Y, Z}) {
            _cameraInfo info;
            info.pluginName = "FileCamera";
            info.setSerialNumber(serial);
            manager->cameras.append(info);
        }
        // The singleton pointer only borrows the manager that the fixture owns, so TearDown clears
        // it before the manager is destroyed.
        CameraManager::_instance = manager.get();
    }
    void TearDown() override
    {
        CameraManager::_instance = nullptr;
        manager.reset();
        // The callback captures this fixture, so it must not outlive it.
        CameraServices::record = nullptr;
        numCamera = 0;
        SettingsPagesEnv::TearDown();
    }

    ScratchDir dir;
    std::unique_ptr<CameraManager> manager;
    QStringList records;
};

TEST_F(RenumberTest, TheStoredOrderFollowsTheChosenNumbers)
{
    WidgetChangeCamera page(nullptr, nullptr);
    EXPECT_EQ(page.chosenOrder, QVector<int>({0, 1, 2}));
    ASSERT_NE(page.positionCombos[2], nullptr);
    EXPECT_EQ(page.positionCombos[3], nullptr);
    EXPECT_EQ(page.positionCombos[0]->itemText(2), gaLanStr[394][1].arg(3));
    page.show();
    // Positions 1 to 3 get NO.3, NO.1 and NO.2.
    page.positionCombos[0]->setCurrentIndex(2);
    page.positionCombos[1]->setCurrentIndex(0);
    page.positionCombos[2]->setCurrentIndex(1);
    // Entry i names the old number whose camera moves to place i. With {2, 0, 1}, place 1 takes
    // the old third serial Z, place 2 takes X and place 3 takes Y.
    EXPECT_EQ(page.chosenOrder, QVector<int>({2, 0, 1}));
    QTest::mouseClick(page.confirmButton, Qt::LeftButton);
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(readSnDb(), QStringList({Z, X, Y, "0", "0", "0", "0", "0"}));
    // One record is written per camera, numbered from 1; the five "0" entries leave none.
    EXPECT_EQ(records, QStringList({"Save SN 1: " + Z, "Save SN 2: " + X, "Save SN 3: " + Y}));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(RenumberTest, ANumberChosenTwiceIsRefusedAndNothingStored)
{
    WidgetChangeCamera page(nullptr, nullptr);
    page.show();
    // Position 2 still holds NO.2 from the start, so the choice becomes {1, 1, 2} and the warning
    // names number 2.
    page.positionCombos[0]->setCurrentIndex(1);
    QTest::mouseClick(page.confirmButton, Qt::LeftButton);
    EXPECT_EQ(warnings, QStringList({gaLanStr[361][1].arg(2)}));
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(readSnDb(), QStringList({X, Y, Z, "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(records.isEmpty());
    // The result is the repeated index plus one, so index 2 gives 3. That leaves 0 free to mean
    // that nothing repeats, even when the repeated index is 0.
    EXPECT_EQ(WidgetChangeCamera::repeatedNumber({0, 2, 1, 2}), 3);
    EXPECT_EQ(WidgetChangeCamera::repeatedNumber({3, 2, 1, 0}), 0);
}

TEST_F(RenumberTest, LayoutFollowsLanguageAndCameraCount)
{
    numCamera = 1;
    {
        WidgetChangeCamera page(nullptr, nullptr);
        // The page is centred on a 1920 x 1080 screen: half of 550 is 275 and half of 560 is 280.
        EXPECT_EQ(page.geometry(), QRect(960 - 275, 540 - 280, 550, 560));
        EXPECT_EQ(page.positionCombos[0]->geometry(), QRect(360, 10, 160, 50));
        EXPECT_EQ(page.positionCombos[1], nullptr);
        EXPECT_EQ(page.confirmButton->geometry(), QRect(30, 490, 490, 50));
        page.grab();
        QTest::mouseClick(page.confirmButton, Qt::LeftButton);
        EXPECT_EQ(readSnDb().first(), X);
    }
    gLan = 3;
    // The manager still holds three cameras; the combos follow numCamera alone, so this page is
    // built for its layout and not confirmed.
    numCamera = 8;
    WidgetChangeCamera page(nullptr, nullptr);
    EXPECT_EQ(page.width(), 750);
    // Rows are 60 pixels apart from y 10, so the eighth sits at 10 + 7 * 60 = 430. The confirm
    // button keeps 30 pixels free on both sides: 750 - 60 = 690.
    EXPECT_EQ(page.positionCombos[7]->geometry(), QRect(375, 430, 160, 50));
    EXPECT_EQ(page.confirmButton->geometry(), QRect(30, 490, 690, 50));
}

} // namespace

int main(int argc, char** argv)
{
    return runSettingsPageTests(argc, argv);
}
