// The program started offscreen from an installed application directory, with two file cameras
// and the board simulator: the main window's construction creates the picture folders, writes the
// start entry into RECORD.db, the I/O board's first set-outputs command prohibits clamping and the
// last one carries the output word of the detection start.

#include "cycle/simboard.h"
#include "testsupport.h"

#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "testmain.h"

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The output words of the start for the parameters of the application directory: while the
// program starts, clamping prohibited and every other output inactive; at the detection start
// every output inactive, the ejector held with "Cut ejector when clamping", the clamp held with
// "Cut the clamping at fixed time after mold ok" and a clamp pulse.
struct StartWords
{
    int starting = -1;
    int detecting = -1;
};

StartWords startOutputWords(const QString& appDir)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(appDir);
    StartWords words;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
        db.setDatabaseName("PARAM.db");
        db.open();
        WizardPara para;
        gpWPara = &para;
        para.LoadDatafromFile();
        ScopedEnv tty("MOULDMON_TTY", "/nonexistent/it-mainwindow-tty");
        ControlPort port;
        port.IOSetOut(0, 1);
        words.starting = port.outputWord;
        port.IOResetAllOut();
        if (para.cutEjectorOnClamp)
            port.IOSetOut(1, 1);
        if (para.cutClampTimed != 0 && para.clampPulse > 0)
            port.IOSetOut(0, 1);
        words.detecting = port.outputWord;
        gpWPara = nullptr;
        db.close();
    }
    QSqlDatabase::removeDatabase("dbIn");
    QDir::setCurrent(previous);
    return words;
}

} // namespace

TEST(InstalledMainWindow, BuildsFoldersWritesTheStartEntryAndSendsTheStartOutputs)
{
    ScratchAppDir app;
    ASSERT_TRUE(app.ok()) << "installed application directory missing: " << qPrintable(ScratchAppDir::installedAppDir());
    const bool haveCameraPlugin = !QDir(app.file("Plugins/Cameras")).entryList({"*.so"}, QDir::Files).isEmpty();

    for (const char* serial : {"FILECAM-0001", "FILECAM-0002"}) {
        QImage frame(160, 120, QImage::Format_Grayscale8);
        frame.fill(90);
        QDir().mkpath(app.file(QString("cams/") + serial));
        ASSERT_TRUE(frame.save(app.file(QString("cams/%1/frame.png").arg(serial))));
    }
    const StartWords expected = startOutputWords(app.path());

    SimBoard board(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim"));
    ASSERT_FALSE(board.path().isEmpty()) << "board simulator did not start";

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
    env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
    env.insert("MOULDMON_TTY", board.path());
    env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(app.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(app.file("mouldmon"), QStringList());
    ASSERT_TRUE(program.waitForStarted(kMomentMs)) << qPrintable(program.errorString());

    const bool started =
        SimBoard::waitFor([&] { return readFile(app.file("commands.log")).contains("notify-send"); }, kMomentMs);
    // The set-outputs commands, in order.
    const auto outputWords = [&] {
        QVector<int> words;
        for (const auto& c : board.commands())
            if (c.first == 1)
                words << c.second;
        return words;
    };
    const AllOf<> detecting{WAIT_PART(!outputWords().isEmpty()), WAIT_PART(outputWords().last() == expected.detecting)};
    const bool outputsSet = SimBoard::waitFor(detecting, kMomentMs);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(started);

    const int cameras = QJsonDocument::fromJson(readFile(app.file("vez_net/config.json"))).object().value("camcount").toInt(-1);
    if (haveCameraPlugin) {
        EXPECT_EQ(cameras, 2);
    }
    ASSERT_GE(cameras, 0);

    // Folders of the construction.
    for (const char* folder : {"RECORD", "ResStatistics", "vez_net/workspace"})
        EXPECT_TRUE(QFileInfo(app.file(folder)).isDir()) << folder;
    for (int c = 1; c <= cameras; ++c) {
        for (int d = 1; d <= 8; ++d) {
            for (const QString& f : {QString("alarmimage/camera%1/detect%2/NG").arg(c).arg(d),
                                     QString("alarmimage/camera%1/detect%2/OK").arg(c).arg(d),
                                     QString("cammer%1%2").arg(c).arg(d),
                                     QString("originalimage/cammer%1%2").arg(c).arg(d)}) {
                EXPECT_TRUE(QFileInfo(app.file(f)).isDir()) << qPrintable(f);
            }
        }
    }

    // The start entry, in the language of the parameters.
    const QStringList rows = recordTexts(app.file("RECORD.db"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), gaLanStr[150][gLan].arg(cameras));
    EXPECT_FALSE(readFile(app.file("commands.log")).contains("reboot"));

    // The first set-outputs command prohibits clamping; the last carries the word of the
    // detection start.
    const QVector<int> words = outputWords();
    ASSERT_TRUE(outputsSet) << detecting << "; " << words.size() << " set-outputs commands";
    EXPECT_EQ(words.first(), expected.starting);
    EXPECT_EQ(words.last(), expected.detecting);
}

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
