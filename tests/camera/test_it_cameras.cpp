// The installed program with file cameras: the cameras take their numbers from the order stored
// in SN.db, a camera whose folder gets a "lost" file is recorded as lost, and once the file is
// gone the camera is reconnected in place and the reconnection is recorded.

#include "testsupport.h"

#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "testmain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs the installed program as a child process and judges it from outside, by its log, command
// log and record database. The test writes two camera folders and stores their serial numbers in
// reverse order before the start, then creates and removes a "lost" file while the program runs.
// waitFor polls the files the program writes, since nothing else signals progress. The outcomes
// are kept in flags and checked only after the program has ended, when openedOrder also reads the
// log.
bool setStoredOrder(const QString& path, const QStringList& serials)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "it-sn");
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (int k = 0; ok && k < serials.size(); ++k) {
            q.prepare("UPDATE sysparam SET value=? WHERE name=?");
            q.addBindValue(serials[k]);
            q.addBindValue(QString("serialNB%1").arg(k));
            // An UPDATE that matches no row still succeeds in SQL, so the row count is checked
            // too: a missing serialNB key makes the function return false.
            ok = q.exec() && q.numRowsAffected() == 1;
        }
        db.close();
    }
    // The handle and query above are out of scope by now, as removeDatabase requires.
    QSqlDatabase::removeDatabase("it-sn");
    return ok;
}

// Polls every 50 ms and blocks this thread without an event loop. The check after the deadline
// catches a condition that came true during the last sleep; with ms = 0 it is the only check.
bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// Serial numbers in the order the program opened the cameras, from its log.
QStringList openedOrder(const QString& appDir)
{
    QStringList order;
    const QDir logs(appDir + "/vez_net/workspace/log");
    // The files are read in name order, so serial numbers from several logs are joined in that
    // order.
    for (const QString& name : logs.entryList({"LOG_*"}, QDir::Files, QDir::Name)) {
        for (const QByteArray& line : readFile(logs.filePath(name)).split('\n')) {
            const int at = line.indexOf("filecamera \"");
            // The searched text, with its space and quote, is 12 characters long, so the serial
            // starts at at + 12 and runs to the next quote. Other lines that name a camera are
            // passed over because they lack "opened".
            if (at >= 0 && line.contains("\" opened "))
                order << QString::fromUtf8(line.mid(at + 12, line.indexOf('"', at + 12) - at - 12));
        }
    }
    return order;
}

} // namespace

TEST(InstalledCameras, StoredOrderLossAndReconnection)
{
    ScratchAppDir app;
    ASSERT_TRUE(app.ok()) << "installed application directory missing";
    ASSERT_FALSE(QDir(app.file("Plugins/Cameras")).entryList({"*.so"}, QDir::Files).isEmpty());

    const QStringList serials = {"FILECAM-A001", "FILECAM-B002"};
    for (const QString& serial : serials) {
        QImage frame(160, 120, QImage::Format_Grayscale8);
        frame.fill(90);
        QDir().mkpath(app.file("cams/" + serial));
        ASSERT_TRUE(frame.save(app.file("cams/" + serial + "/frame.png")));
    }
    // B is camera 1, A camera 2, although A is found first.
    ASSERT_TRUE(setStoredOrder(app.file("SN.db"), {serials[1], serials[0]}));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
    env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
    env.insert("MOULDMON_TTY", app.file("no-board"));
    env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(app.path());
    // The program's output goes straight to the test's own, so it shows up in the test log and no
    // pipe has to be emptied.
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(app.file("mouldmon"), QStringList());
    ASSERT_TRUE(program.waitForStarted(kMomentMs)) << qPrintable(program.errorString());

    // A notify-send command in the log is taken as the sign that start-up is over; a camera lost
    // earlier could be handled differently.
    const bool started = waitFor([&] { return readFile(app.file("commands.log")).contains("notify-send"); }, kMomentMs);
    // Plain flags are used because an ASSERT here would leave the test before the program is shut
    // down in order.
    bool lostRecorded = false;
    bool reconnectRecorded = false;
    const QString lostText = gaLanStr[655][gLan].arg(2).arg(1);
    const QString backText = gaLanStr[656][gLan];
    if (started) {
        writeFile(app.file("cams/" + serials[0] + "/lost"), "");
        lostRecorded = waitFor([&] { return recordTexts(app.file("RECORD.db")).contains(lostText); }, kMomentMs);
        // The file is removed even if the loss was not recorded, so the second wait still runs and
        // both outcomes are reported.
        QFile::remove(app.file("cams/" + serials[0] + "/lost"));
        reconnectRecorded =
            waitFor([&] { return recordTexts(app.file("RECORD.db")).contains(backText); }, kMomentMs);
    }
    program.terminate();
    // The program gets ten seconds to end by itself and is killed after that, so no process
    // outlives the test.
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(started);
    // The log is read after the reconnection and still has to give exactly two entries, so
    // reconnecting in place must not log the camera as opened again.
    EXPECT_EQ(openedOrder(app.path()), QStringList({serials[1], serials[0]}));
    EXPECT_TRUE(lostRecorded) << qPrintable(recordTexts(app.file("RECORD.db")).join(" | "));
    EXPECT_TRUE(reconnectRecorded) << qPrintable(recordTexts(app.file("RECORD.db")).join(" | "));
    // A lost camera has to be handled without the program asking for a reboot.
    EXPECT_FALSE(readFile(app.file("commands.log")).contains("reboot"));
}

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
