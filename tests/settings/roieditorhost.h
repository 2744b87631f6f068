#ifndef ROIEDITORHOST_H
#define ROIEDITORHOST_H

// A main window over file cameras with its ROI editor, for the editor's tests: the parameters
// the tests start from, the cameras of the defect scene, answering the shared boxes, touches and
// drags on the camera views and the stored ROI rows.

#include "cycle/mouldcycle.h"
#include "cycle/defectscene.h"
#include "shell/mainscreenhost.h"

#include "app/globals.h"
#include "app/startup.h"
#include "camera/cammerwidget.h"
#include "settings/drawroiwidget.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/edit.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

inline QString text(int id)
{
    return gaLanStr[id][gLan];
}

inline void touch(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

class RoiEditorTest : public MainScreenTest<>
{
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        DrawROIWidget::sameParamNoticePending = true;
    }

    // The parameters every test starts from: standard machine, product and mould detection,
    // level outputs, no re-detection, no login, five templates a point.
    static void baseParams(WizardPara& p)
    {
        p.machineType = p.machineTypeSet = 0;
        p.isPswUsed = 0;
        p.prodDetectOn = 1;
        p.detectOn[0] = p.detectOn[1] = 1;
        p.sameParam = 0;
        p.continueArea = 0;
        p.okNgPulse = 0;
        p.reMoldTimes = 0;
        p.ngEjectorPulse = 0;
        p.ngMoldClose = 0;
        p.tempNum = 5;
        p.okPicNum = p.ngPicNum = 5;
        p.holdAlarmImage = 0;
        p.useStatistics = 0;
        p.pswNoCheck = p.pswAddTemp = 0;
        p.doorClearsAlarm = 0;
        p.addAllTemplates = 0;
        p.sampleSeparately = 0;
        p.inputTimeout = 0;
        p.cutEjectorOnClamp = 0;
        p.cutClampTimed = 0;
        p.semiAuto = 0;
        for (int i = 0; i < 8; ++i)
            p.outInitState[i] = 0;
    }

    QString cameraFolder(int c) const { return host.dir.file(QString("cams/FILECAM-%1").arg(c + 1, 4, 10, QChar('0'))); }

    // The window on cameras of the defect scene (good frames; templates and a spot ROI per
    // point with scene), shown, after every camera delivered frames.
    RaVuZurovi* build(int cameras, const std::function<void(WizardPara&)>& params = {}, bool scene = false,
                      const QString& board = QString())
    {
        for (int c = 0; c < cameras; ++c)
            EXPECT_TRUE(defectscene::writeFrame(cameraFolder(c), false));
        if (scene) {
            EXPECT_TRUE(defectscene::addSpotRois(host.dir.path(), cameras, roiExtra));
        }
        EXPECT_TRUE(host.editParams([&](WizardPara& p) {
            baseParams(p);
            if (params)
                params(p);
        }));
        w = host.build(board);
        w->show();
        QApplication::setActiveWindow(w);
        waitFrames();
        return w;
    }

    // Every camera grabbed two more frames.
    void waitFrames()
    {
        int before[8] = {};
        for (int c = 0; c < numCamera; ++c)
            before[c] = w->cameraViews[c]->channel().frameCount;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (int c = 0; c < numCamera; ++c)
                    if (w->cameraViews[c]->channel().frameCount < before[c] + 2)
                        return false;
                return true;
            },
            20000));
    }

    DrawROIWidget* editor() const { return w->roiEditor; }
    CammerWidget* view(int c) const { return w->cameraViews[c]; }
    QStringList records() const { return recordTexts(host.dir.file("RECORD.db")); }

    // Runs act while the shared boxes are answered: a confirmation yes or no, a message confirmed,
    // a login with code (cancelled when code is empty). Returns what was asked or shown, a login
    // as "login".
    QStringList answering(bool yes, const std::function<void()>& act, const QString& code = QString())
    {
        BoxAnswers answers(yes, [&](PasswordBox*) { return code; });
        act();
        return answers.asked;
    }

    // Touches on a camera view in its own coordinates.
    static void press(QWidget* v, QPoint p) { QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, p); }
    static void release(QWidget* v, QPoint p) { QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, p); }
    static void move(QWidget* v, QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    }
    static void drag(QWidget* v, QPoint a, QPoint b)
    {
        press(v, a);
        move(v, (a + b) / 2);
        move(v, b);
        release(v, b);
    }
    static void tap(QWidget* v, QPoint p)
    {
        press(v, p);
        release(v, p);
    }

    // Value of a row of the camera's table in the stored PARAM.db ("<none>" when missing).
    QString row(int camera, const QString& name) const
    {
        const QString connection = "roieditor-" + QUuid::createUuid().toString();
        QString value = "<none>";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
            db.setDatabaseName(host.dir.file("PARAM.db"));
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QString("select value from cammer%1 where name=?").arg(camera));
                q.addBindValue(name);
                if (q.exec() && q.next())
                    value = q.value(0).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return value;
    }

    // Runs a detection of point d on every camera's current frame and judges it, as the cycle
    // does when the point's delay runs out.
    void detectPoint(int d)
    {
        for (int c = 0; c < numCamera; ++c)
            w->mouldMachine().state().pictureState[c][d] = 1;
        for (int c = 0; c < numCamera; ++c)
            w->mouldMachine().cycle().RunAlgorithm(c, d);
        w->mouldMachine().cycle().CheckNG(false);
    }

    RaVuZurovi* w = nullptr;
    std::function<void(CammerSingleton&)> roiExtra;
};

#endif // ROIEDITORHOST_H
