// The program started from an installed application directory, offscreen, with the display
// environment prepared: it writes its version file, logs its version and sends the start
// notification through the command layer.

#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Waits (polling) until pred holds or the deadline passes; returns pred's last value.
template <typename Pred> bool waitFor(Pred pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

TEST(InstalledProgram, StartsWritesConfigLogsVersionAndNotifies)
{
    ScratchAppDir app;
    ASSERT_TRUE(app.ok()) << "installed application directory missing: " << qPrintable(ScratchAppDir::installedAppDir());
    ASSERT_TRUE(writeFile(app.file("vez_net/config.json"), R"({"devicename":"line-7","device_worknetfunc":false})"));

    // One file camera: without any camera the start stops at the camera-set question.
    QImage frame(64, 48, QImage::Format_Grayscale8);
    frame.fill(80);
    QDir().mkpath(app.file("cams/FILECAM-0001"));
    ASSERT_TRUE(frame.save(app.file("cams/FILECAM-0001/frame.png")));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
    env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(app.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(app.file("mouldmon"), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000)) << qPrintable(program.errorString());

    const bool notified = waitFor([&] { return readFile(app.file("commands.log")).contains("notify-send"); }, 60000);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(notified);

    EXPECT_TRUE(QString::fromUtf8(readFile(app.file("commands.log"))).contains("notify-send \"监视器已开启\""));
    EXPECT_FALSE(readFile(app.file("commands.log")).contains("rovid20_upnetcard")); // environment prepared

    const QJsonObject config = QJsonDocument::fromJson(readFile(app.file("vez_net/config.json"))).object();
    EXPECT_EQ(config.value("version").toString(), "18.0.1.41");
    EXPECT_TRUE(config.value("camcount").isDouble());
    EXPECT_EQ(config.value("devicename").toString(), "line-7");

    QByteArray info;
    QDir logDir(app.file("vez_net/workspace/log"));
    for (const QString& f : logDir.entryList({"LOG_*"}, QDir::Files))
        info += readFile(logDir.filePath(f));
    EXPECT_TRUE(info.contains("*********************** application 18.0.1.41 ***********************"));
}
