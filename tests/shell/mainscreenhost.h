#ifndef MAINSCREENHOST_H
#define MAINSCREENHOST_H

// A main window over file cameras in a scratch application directory, for the tests of the main
// screen: n cameras FILECAM-0001.. with a frame each (a grey picture with the camera's number),
// the command layer in record mode and, unless a board path is given, no I/O board.

#include "cycle/mouldcycle.h"
#include "cycle/modalanswers.h"
#include "mainwindowsupport.h"
#include "testsupport.h"

#include "app/appdefaults.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "camera/cammerwidget.h"
#include "cycle/controlport.h"
#include "widgets/choosebox.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

class MainScreenHost
{
public:
    MainScreenHost()
        : commandLog("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()),
          cams("MOULDMON_FILECAM_DIR", dir.file("cams").toUtf8())
    {
        QString error;
        ok = writeApplicationDefaults(dir.path(), &error);
        RaVuZurovi::modbusPort = 0;
        RaVuZurovi::httpApiPort = 0;
    }

    ~MainScreenHost()
    {
        destroy();
        CameraManager::pluginRoot.clear();
    }

    static bool pluginBuilt()
    {
        return !QDir(QStringLiteral(MOULDMON_BUILD_DIR "/Plugins/Cameras")).entryList({"*.so"}, QDir::Files).isEmpty();
    }

    // Camera folders 1..count, each serving one frame of size that shows its number.
    bool writeCameras(int count, QSize size = QSize(640, 480))
    {
        for (int c = 1; c <= count; ++c) {
            QImage frame(size, QImage::Format_RGB32);
            frame.fill(QColor::fromHsv((c * 45) % 360, 60, 70 + 12 * c));
            QPainter p(&frame);
            p.setPen(QPen(Qt::white, 6));
            p.drawRect(frame.rect().adjusted(20, 20, -20, -20));
            p.drawEllipse(frame.rect().center(), size.height() / 5, size.height() / 5);
            QFont font;
            font.setPixelSize(size.height() / 3);
            p.setFont(font);
            p.drawText(frame.rect().adjusted(40, 30, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(c));
            p.end();
            const QString folder = dir.file(QString("cams/FILECAM-%1").arg(c, 4, 10, QChar('0')));
            if (!QDir().mkpath(folder)
                || !frame.convertToFormat(QImage::Format_Grayscale8).save(folder + "/frame.png"))
                return false;
        }
        return true;
    }

    // Changes the stored system parameters (PARAM.db of the scratch directory) before a build.
    bool editParams(const std::function<void(WizardPara&)>& edit)
    {
        const QString name = "host-" + QUuid::createUuid().toString();
        bool saved = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(dir.file("PARAM.db"));
            if (db.open()) {
                WizardPara p;
                p.LoadFromDatabase(db);
                edit(p);
                saved = p.SaveToDatabase(db, gLan);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return saved;
    }

    // Builds the window on the file cameras; boxes that come up during the construction are
    // answered no. With boardPath the I/O board is the simulator there and its polling thread runs.
    RaVuZurovi* build(const QString& boardPath = QString())
    {
        destroy();
        tty = std::make_unique<ScopedEnv>(
            "MOULDMON_TTY", (boardPath.isEmpty() ? dir.file("no-board") : boardPath).toUtf8());
        delete CameraManager::_instance;
        CameraManager::_instance = nullptr;
        CameraManager::pluginRoot = QStringLiteral(MOULDMON_BUILD_DIR);
        window = buildMainWindowAnsweringNo();
        if (!boardPath.isEmpty())
            gpControlIO->InitIOThread();
        return window;
    }

    void destroy()
    {
        if (!window)
            return;
        destroyMainWindow(window);
        window = nullptr;
    }

    ScratchDir dir;
    ScopedEnv commandLog;
    ScopedEnv cams;
    std::unique_ptr<ScopedEnv> tty;
    RaVuZurovi* window = nullptr;
    bool ok = false;
};

// An NG alarm of the mould point raised by camera 1 (with the interlocks its detection set); the
// editor shows its alarm page.
inline void raiseNgAlarm(RaVuZurovi* w)
{
    w->mouldMachine().state().currentDetect = 1;
    for (int c = 0; c < numCamera; ++c)
        w->mouldMachine().state().pictureState[c][1] = 1;
    w->cameraViews[0]->channel().cameraOk = false;
    // What the NG camera's detection run set: the cycle's hold and the alarm output.
    w->mouldMachine().state().gate.holds |= CycleState::HoldCycle;
    w->mouldMachine().state().outputs |= 1 << 2;
    w->mouldMachine().cycle().CheckNG(false);
}

// Fixture of the tests that build the main window on file cameras: skipped where the file camera
// plug-in is not built, the skin pictures loaded from the scratch directory as start-up loads them.
template <class Base = ::testing::Test>
class MainScreenTest : public Base
{
protected:
    void SetUp() override
    {
        if (!MainScreenHost::pluginBuilt())
            GTEST_SKIP() << "file camera plug-in not built";
        ASSERT_TRUE(host.ok);
        loadSkinPixmaps();
    }

    MainScreenHost host;
};

#endif // MAINSCREENHOST_H
