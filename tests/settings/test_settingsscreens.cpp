// Screenshots of the settings window's five pages in Chinese, English and Japanese on a real X server
// (Xvfb at 1920 x 1080), over a main window with two file cameras, the factory parameters shown.
// The pictures are kept as PNG files in the build tree (tests/screenshots) to be looked at; the
// test checks that each page painted its title bar with the title centred in it, its widgets and
// the page bar, and that the captions of the password entries are not broken into lines (but
// the Japanese "confirm password", which does not fit its room in one line).

#include "cycle/xvfbshots.h"
#include "shell/mainscreenhost.h"
#include "testmain.h"

#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "channel/camerachannel.h"
#include "screenshotsupport.h"
#include "settings/recordday.h"
#include "settings/wizardparawidget.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SettingsShot : public xvfbshots::OnScreen<MainScreenTest<::testing::TestWithParam<int>>> {};

TEST_P(SettingsShot, EveryPage)
{
    const int language = GetParam();
    const QString lan = language == 0 ? "zh" : language == 1 ? "en" : "ja";
    ASSERT_TRUE(host.writeCameras(2, QSize(800, 600)));
    ASSERT_TRUE(host.editParams([language](WizardPara& p) {
        gLan = language;  // stored with the parameters
        p.isPswUsed = 0;
        for (int c = 0; c < 8; ++c)
            p.exposeTime[c] = 30;
        p.showFactory = 1;
        p.trigInDelay[0] = 15;
        p.trigInDelay[1] = 10;
        p.defectOn = 1;
        p.whiteAreaOn = 1;
    }));
    // Three stored record days and a few entries of today.
    ASSERT_TRUE(QDir().mkpath(host.dir.file("RECORD")));
    for (const char* day : {"2024-05-01", "2024-05-02", "2024-05-03"})
        ASSERT_TRUE(writeRecordDay(host.dir.file(QString("RECORD/%1.db").arg(day)), {"x"}));
    QStringList today;
    for (int id : {150, 235, 142, 141, 255, 139, 298})
        today << gaLanStr[id][gLan].arg(2);
    ASSERT_TRUE(writeRecordDay(host.dir.file("RECORD.db"), today));
    for (const char* g : {"mould-A", "mould-B"})
        ASSERT_TRUE(QDir().mkpath(host.dir.file(QString("paraGroup/%1").arg(g))));

    RaVuZurovi* w = host.build();
    w->showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
    const AllOf<> framesCame{WAIT_PART(w->channels()[0]->frameCount > 1), WAIT_PART(w->channels()[1]->frameCount > 1)};
    ASSERT_TRUE(QTest::qWaitFor(framesCame, 20000)) << framesCame;
    w->SlotSystemPara();
    WizardParaWidget* s = w->settingsPage;
    ASSERT_TRUE(s->isVisible());
    w->loginLevel = 2;
    const QRect area = s->geometry();
    ASSERT_EQ(area, QRect(60, 65, 1800, 950));

    const struct {
        int button; // page-bar button, or -1 for the record page
        const char* name;
    } pages[] = {{0, "system"}, {1, "camera"}, {3, "io"}, {4, "advanced"}, {-1, "records"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        if (page.button >= 0) {
            s->pageButton(page.button)->click();
        } else {
            s->button(206)->click();
        }
        if (page.button == 3)
            s->comboAt(167)->setCurrentIndex(2);  // the mould selection shows for a turntable
        const QImage shot = shootScreen(QString("settings-%1-%2").arg(page.name, lan));
        ASSERT_EQ(shot.size(), QSize(1920, 1080));
        // Title bar, the page's widgets and the page bar are painted.
        EXPECT_GT(colourSpread(shot, QRect(area.x() + 600, area.y() + 5, 600, 40), 3), 60);
        EXPECT_GT(colourSpread(shot, QRect(area.x() + 30, area.y() + 130, 800, 300), 3), 60);
        EXPECT_GT(colourSpread(shot, QRect(area.x() + 45, area.y() + 850, 1710, 80), 3), 60);
        // The page's title, in cyan, centred in the title bar.
        int left = area.right();
        int right = area.left();
        for (int y = area.y() + 2; y < area.y() + 48; ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() < 90 && c.green() > 180 && c.blue() > 180) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        ASSERT_LT(left, right) << "no title";
        EXPECT_NEAR((left + right) / 2, area.center().x(), 3);
        if (page.button != 4)
            continue;
        // The yellow captions of the password entries, each on one line before its entry; the
        // Japanese "confirm password" does not fit its room on one line.
        const int firstLabel = area.x() + area.width() / 2 + 30;
        const struct {
            int left;
            QRect entry;
            bool fitsOneLine;
        } captions[] = {{firstLabel, s->newPasswordEdit->geometry(), true},
                        {firstLabel + (gLan == 3 ? 420 : 350), s->confirmPasswordEdit->geometry(), language != 3}};
        for (const auto& caption : captions) {
            if (!caption.fitsOneLine)
                continue;
            const QRect entry = caption.entry.translated(area.topLeft());
            int top = entry.bottom();
            int bottom = entry.top();
            for (int y = entry.top(); y <= entry.bottom(); ++y)
                for (int x = caption.left; x < entry.left(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.red() > 180 && c.green() > 180 && c.blue() < 90) {
                        top = qMin(top, y);
                        bottom = qMax(bottom, y);
                    }
                }
            ASSERT_LE(top, bottom) << "no caption before the entry at " << entry.x();
            EXPECT_LT(bottom - top, 28) << "the caption before the entry at " << entry.x() << " takes lines";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsShot, ::testing::Values(0, 1, 3));

} // namespace

int main(int argc, char** argv)
{
    runUnderXvfb(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
