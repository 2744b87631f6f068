// Screenshots of the ROI editor on a real X server (Xvfb at 1920 x 1080) with two file cameras,
// one for each image source: the NG alarm on the live images (grid and one camera), the
// template with its regions and a rectangle being added, the template-browse page, the recent
// NG images and the stored OK and NG pictures. The pictures are kept as PNG files in the build
// tree (tests/screenshots) to be looked at; the test checks that the panel and the camera view
// are painted where they belong, that the panel's buttons show, captions and all, where the
// operator presses them, and that the view's header and template legend stay in sight with the
// panel at either edge and while the question of End Set is up.
// Also, in Chinese, English and Japanese, the camera list as a finger opens it and the template
// legend's captions.
//
// The program runs itself again under xvfb-run when it was not started on an X display.

#include "settings/roieditorhost.h"
#include "testmain.h"

#include "cycle/xvfbshots.h"

#include "app/texttable.h"
#include "screenpress.h"
#include "shell/indexbutton.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace {


class RoiEditorShot : public xvfbshots::OnScreen<RoiEditorTest>
{
protected:
    // The screen with the editor at the right edge and the camera view beside it.
    void shot(const QString& name)
    {
        const QImage image = xvfbshots::screenshot("roieditor-" + name);
        ASSERT_EQ(image.size(), QSize(1920, 1080));
        const QRect panel = editor()->geometry();
        EXPECT_EQ(panel.right(), 1919) << qPrintable(name);
        EXPECT_GT(colourSpread(image, panel.adjusted(10, 10, -10, -10)), 40) << qPrintable(name);
        EXPECT_GT(colourSpread(image, QRect(40, 120, 1500, 700)), 40) << qPrintable(name);
        // The panel's buttons with their captions, where the operator presses them: the display
        // switch at the top in every mode, "End Set" below it while areas are set.
        EXPECT_GT(shownShare(image, editor()->showHideButton), 0.95) << qPrintable(name);
        if (editor()->endSetButton->isVisible()) {
            EXPECT_GT(shownShare(image, editor()->endSetButton), 0.95) << qPrintable(name);
        }
    }

    // The view of camera 1 with its template: its header and legend in sight, nothing of them
    // drawn where the editor's panel lies over the view, and the legend's two colour squares
    // whole on the screen.
    void headerAndLegendInSight(const QImage& image, const QString& name)
    {
        CammerWidget* v = view(0);
        const QImage own = v->grab().toImage();
        const QRect under =
            QRect(v->mapFromGlobal(editor()->mapToGlobal(QPoint(0, 0))), editor()->size()).intersected(own.rect());
        // The header's green and the legend's blue and salmon.
        const QColor header(0, 255, 0);
        const QColor legend[2] = {QColor(0, 0, 255), QColor(233, 150, 122)};
        int marks = 0;
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x) {
                const QColor c = own.pixelColor(x, y);
                marks += c == header || c == legend[0] || c == legend[1];
            }
        EXPECT_EQ(marks, 0) << qPrintable(name) << ": header or legend under the panel";
        for (const QColor& colour : legend) {
            int square = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    square += image.pixelColor(x, y) == colour;
            EXPECT_GE(square, 30 * 30) << qPrintable(name) << ": a legend square is covered";
        }
    }

    // Stored pictures of camera 1, point 2: the frames as the archiver keeps them.
    void storePictures()
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (const char* kind : {"OK", "NG"}) {
            const QString folder = host.dir.file(QString("alarmimage/camera1/detect2/%1").arg(kind));
            QDir().mkpath(folder);
            for (int i = 0; i < 2; ++i) {
                QImage picture(defectscene::kW, defectscene::kH, QImage::Format_RGB32);
                picture.fill(Qt::gray);
                const cv::Mat f = defectscene::frame(QByteArray(kind) == "NG");
                for (int y = 0; y < f.rows; ++y)
                    for (int x = 0; x < f.cols; ++x) {
                        const int v = f.at<uchar>(y, x);
                        picture.setPixel(x, y, qRgb(v, v, v));
                    }
                const QString name = now.addSecs(-60 * (2 - i)).toString("hh.mm.ss");
                ASSERT_TRUE(picture.save(folder + "/" + name + ".jpg"));
            }
        }
    }
};

TEST_F(RoiEditorShot, EveryImageSource)
{
    build(2, {}, true);
    w->showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
    waitFrames();
    storePictures();
    DrawROIWidget* e = editor();

    // NG alarm: the live images with the alarm commands, on the grid and on the NG camera.
    ASSERT_TRUE(defectscene::writeFrame(cameraFolder(0), true));
    waitFrames();
    detectPoint(1);
    ASSERT_EQ(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    shot("1-live-alarm-grid");
    // The panel at the left edge, the first view's header beside it.
    ASSERT_TRUE(pressOnScreen(e->showHideButton));
    ASSERT_EQ(e->x(), 0);
    xvfbshots::screenshot("roieditor-1-live-alarm-grid-panel-left");
    ASSERT_TRUE(pressOnScreen(e->showHideButton));
    press(view(0), QPoint(300, 300));
    release(view(0), QPoint(300, 300));
    ASSERT_EQ(w->mouldMachine().state().currentCamera, 0);
    shot("2-live-alarm-camera1");
    answering(true, [&] { touch(e->noCheckButton); });
    ASSERT_NE(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);

    // Area setting: the template of camera 1 with its region, a rectangle added.
    press(view(0), QPoint(300, 300));
    release(view(0), QPoint(300, 300));
    touch(w->sideBar->adjustAreaButton);
    ASSERT_TRUE(e->isVisible());
    ASSERT_EQ(gSource, 0);
    touch(e->drawRectButton);
    drag(view(0), QPoint(900, 300), QPoint(1300, 700));
    shot("3-template");
    headerAndLegendInSight(xvfbshots::screenshot("roieditor-3-template"), "template");
    // "Disp Switching" puts the panel at the left edge, the header and legend beside it.
    ASSERT_TRUE(pressOnScreen(e->showHideButton));
    ASSERT_EQ(e->x(), 0);
    headerAndLegendInSight(xvfbshots::screenshot("roieditor-3-template-panel-left"), "panel at the left");
    ASSERT_TRUE(pressOnScreen(e->showHideButton));
    touch(e->changeOpButton);
    shot("4-template-browse");

    // The mould point's recent NG image and its stored pictures.
    e->detectBox->setCurrentIndex(1);
    e->setSource(2);
    ASSERT_GT(view(0)->channel().recentNgCount[1], 0);
    shot("5-recent-ng");
    e->setSource(3);
    ASSERT_GE(e->pictureCount, 2);
    shot("6-ok-record");
    e->setSource(4);
    ASSERT_GE(e->pictureCount, 2);
    shot("7-ng-record");

    // End Set on the template asks whether to keep the new region; while it asks, the legend
    // stays in sight.
    e->setSource(0);
    int asked = 0;
    {
        ModalAnswers answers([&](QWidget* box) {
            if (qobject_cast<ChooseBox*>(box) && asked++ == 0)
                headerAndLegendInSight(xvfbshots::screenshot("roieditor-8-save-question"), "save question");
            EXPECT_TRUE(answerOnScreen(box, false));
        });
        EXPECT_TRUE(pressOnScreen(e->endSetButton));
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(e->isVisible());
}

// The editor's camera list, opened by a finger on the template in Chinese, English and Japanese:
// under its box, rows of the controls' height in the editor's dark look, each row at the same
// place whichever camera is current; and the template legend's captions whole before their
// colour squares.
class RoiEditorListShot : public xvfbshots::OnScreen<RoiEditorTest>, public ::testing::WithParamInterface<int>
{
};

TEST_P(RoiEditorListShot, CameraListAndLegend)
{
    const int language = GetParam();
    const QString lan = language == 0 ? "zh" : language == 1 ? "en" : "ja";
    build(3, [language](WizardPara&) { gLan = language; }, true); // stored with the parameters
    ASSERT_EQ(gLan, language);
    w->showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
    waitFrames();
    DrawROIWidget* e = editor();
    touch(w->sideBar->adjustAreaButton);
    ASSERT_TRUE(e->isVisible());
    ASSERT_EQ(gSource, 0);

    // The legend's captions whole before their squares (not cut at their room's edge), the
    // editor's panel at either edge.
    for (const char* side : {"right", "left"}) {
        SCOPED_TRACE(side);
        CammerWidget* v = view(w->mouldMachine().state().currentCamera);
        const QImage image = xvfbshots::screenshot(QString("roieditor-legend-panel-%1-%2").arg(side, lan));
        const QVector<QRect> squares = v->paintedPictures();
        ASSERT_EQ(squares.size(), 2);
        int captions = 0;
        for (const TextFit::Painted& t : v->paintedTexts()) {
            if (!t.text.endsWith(':'))
                continue;
            ++captions;
            // Its square, on its line.
            const auto square = std::find_if(squares.cbegin(), squares.cend(), [&](const QRect& q) {
                return q.top() <= t.rect.center().y() && t.rect.center().y() <= q.bottom();
            });
            ASSERT_NE(square, squares.cend()) << qPrintable(t.text);
            const int squareLeft = v->mapToGlobal(square->topLeft()).x();
            // Where the caption's ink should end, and where the screen shows it end: the last
            // column of its colour before the square.
            const QRect room(v->mapToGlobal(t.rect.topLeft()), t.rect.size());
            const int inkEnd = room.left() + QFontMetrics(t.font).tightBoundingRect(t.text).right();
            EXPECT_LT(inkEnd, squareLeft) << qPrintable(t.text) << " runs under its square";
            int shownEnd = -1;
            for (int y = room.top(); y <= room.bottom(); ++y)
                for (int x = room.left(); x < squareLeft; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (qAbs(c.red() - t.colour.red()) + qAbs(c.green() - t.colour.green()) +
                            qAbs(c.blue() - t.colour.blue()) < 90)
                        shownEnd = qMax(shownEnd, x);
                }
            EXPECT_NEAR(shownEnd, inkEnd, 3) << qPrintable(t.text) << " is cut";
        }
        EXPECT_EQ(captions, 2);
        touch(e->showHideButton);
    }

    QRect placeOfRow1;
    for (int current : {0, 2, 1}) {
        SCOPED_TRACE(current);
        e->cameraBox->setCurrentIndex(current);
        ASSERT_TRUE(pressOnScreen(e->cameraBox));
        QAbstractItemView* list = e->cameraBox->view();
        ASSERT_TRUE(list->isVisible());
        const QImage image = xvfbshots::screenshot(QString("roieditor-camera-list-%1-%2").arg(current).arg(lan));
        const QRect box(e->cameraBox->mapToGlobal(QPoint(0, 0)), e->cameraBox->size());
        EXPECT_NEAR(list->window()->geometry().top(), box.bottom() + 1, 2);
        const QRect row1 = list->visualRect(e->cameraBox->model()->index(1, 0));
        EXPECT_EQ(row1.height(), DrawROIWidget::kControlHeight);
        EXPECT_EQ(QFontInfo(list->font()).pixelSize(), e->cameraBox->font().pixelSize());
        const QRect onScreen(list->viewport()->mapToGlobal(row1.topLeft()), row1.size());
        if (placeOfRow1.isNull())
            placeOfRow1 = onScreen;
        EXPECT_EQ(onScreen, placeOfRow1);
        // The rows in the editor's dark look, the current one in orange.
        const QColor free = image.pixelColor(onScreen.right() - 10, onScreen.center().y());
        if (current == 1) {
            EXPECT_GT(free.red(), 230) << qPrintable(free.name());
        } else {
            EXPECT_EQ(free, QColor("#322f2f"));
        }
        // A finger on the second row shows camera 2.
        ASSERT_TRUE(pressOnScreen(list->viewport(), row1.center()));
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(e->cameraBox->currentIndex(), 1);
        EXPECT_EQ(w->mouldMachine().state().currentCamera, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, RoiEditorListShot, ::testing::Values(0, 1, 3));

} // namespace

int main(int argc, char** argv)
{
    runUnderXvfb(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
