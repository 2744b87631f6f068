// The start-up pass over the log directory and the mapping of the toolkit's messages into glog.

#include "app/logmanager.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <glog/logging.h>
#include <gtest/gtest.h>

namespace {

// Checks what the start-up pass leaves in the log directory and what glog writes once the Qt
// handler is installed. The directory tests lay down files, run one clean-up call and compare the
// names that remain, using file contents to show which file was renamed. The last test sends Qt
// messages through a live LogManager and reads glog's files back. The path is relative, so it
// resolves against the current directory.
const QString kLog = "vez_net/workspace/log/";

QStringList logFiles()
{
    // QDir::System also lists links whose target is gone, so a dangling mouldmon.INFO would appear
    // here and fail the comparison. Sorting is by text, not by number: 10_ comes before 1_.
    return QDir(kLog).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void touch(const QString& name, const QByteArray& text = "x")
{
    ASSERT_TRUE(writeFile(kLog + name, text));
}

// Leaves the files glog would leave after a run: the per-severity files and their links.
void lastRun(bool withError)
{
    touch("LOG_20261201-080910.123.log", "info");
    touch("WARNING_20261201-080911.123.log", "warn");
    // The target has no directory part, so the link resolves beside itself, inside the log
    // directory.
    QFile::link("LOG_20261201-080910.123.log", kLog + "mouldmon.INFO");
    QFile::link("WARNING_20261201-080911.123.log", kLog + "mouldmon.WARNING");
    if (withError) {
        touch("ERROR_20261201-080912.123.log", "err");
        QFile::link("ERROR_20261201-080912.123.log", kLog + "mouldmon.ERROR");
    }
}

} // namespace

TEST(LogDirectoryPass, RunWithErrorBecomesOneErrorFileAndItsOtherFilesGo)
{
    ScratchDir dir;
    lastRun(true);
    LogManager::clearup_cachelogfile();
    // The ERROR file's presence decides the word in the name, but the time 080910 and the text
    // come from the INFO file, not from the ERROR file stamped 080912.
    EXPECT_EQ(logFiles(), QStringList{"1_ERROR_20261201_080910.txt"});
    EXPECT_EQ(readFile(kLog + "1_ERROR_20261201_080910.txt"), "info");
}

TEST(LogDirectoryPass, RunWithoutErrorsBecomesLogFile)
{
    ScratchDir dir;
    lastRun(false);
    LogManager::clearup_cachelogfile();
    EXPECT_EQ(logFiles(), QStringList{"1_LOG_20261201_080910.txt"});
}

TEST(LogDirectoryPass, FiftyNumberedFilesDropTheOldestAndTheNewOneIsLast)
{
    ScratchDir dir;
    // Each file holds its own old number, so contents show where a renamed file came from: i = 2
    // writes 2_LOG_20261101_100002.txt holding "2".
    for (int i = 1; i <= 50; ++i)
        touch(QString("%1_LOG_20261101_%2.txt").arg(i).arg(100000 + i), QByteArray::number(i));
    lastRun(false);
    LogManager::clearup_cachelogfile();
    const QStringList files = logFiles();
    ASSERT_EQ(files.size(), 50);
    // old number 2 is now 1, old 50 is 49, the last run is 50
    EXPECT_EQ(readFile(kLog + "1_LOG_20261101_100002.txt"), "2");
    EXPECT_EQ(readFile(kLog + "49_LOG_20261101_100050.txt"), "50");
    EXPECT_EQ(readFile(kLog + "50_LOG_20261201_080910.txt"), "info");
}

TEST(LogDirectoryPass, StrayFilesAndHandCopiedNumberedFiles)
{
    ScratchDir dir;
    touch("notes.a_b_c.txt");         // dot, but not one underscore: deleted
    touch("README");                  // no dot: left alone
    touch("7_LOG_20260101_010101.txt"); // numbered form copied in by hand
    touch("3_ERROR_20250101_010101.txt");
    touch("LOG_garbage.1.log");       // unreadable time: three parts, deleted by renumbering
    LogManager::clearup_cachelogfile();
    // No finished run is present, so the pass only closes the gaps in the numbering: 3 becomes 1
    // and 7 becomes 2.
    EXPECT_EQ(logFiles(), (QStringList{"1_ERROR_20250101_010101.txt", "2_LOG_20260101_010101.txt", "README"}));
}

TEST(LogDirectoryPass, StandardOutputFolderKeepsTheNewestFifty)
{
    ScratchDir dir;
    QDir().mkpath("out");
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < 60; ++i) {
        const QString name = QString("out/f%1").arg(i, 2, 10, QChar('0'));
        ASSERT_TRUE(writeFile(name, "x"));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Times are set a second apart because files written in a quick loop could share one. Of
        // 60 files the ten oldest go, f00 to f09.
        file.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime);
    }
    LogManager::limitFiles("out", 50);
    const QStringList left = QDir("out").entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 50);
    EXPECT_EQ(left.first(), "f10");
}

TEST(LogMessageHandler, MapsTheToolkitLevelsOntoGlog)
{
    ScratchDir dir;
    int argc = 1;
    char name[] = "test_logmanager";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LogManager manager(nullptr);
    qDebug("debug-line-dropped");
    qInfo("info-line");
    qWarning("careful");
    qCritical("broken");
    // glog buffers its output; flushing from INFO upwards puts the higher severities on disk too
    // before the files are read.
    google::FlushLogFiles(google::GLOG_INFO);
    // Puts Qt's default handler back, so that messages from later tests in this process do not go
    // to glog.
    qInstallMessageHandler(nullptr);

    QByteArray info;
    for (const QString& f : QDir(kLog).entryList({"LOG_*"}, QDir::Files))
        info += readFile(kLog + f);
    EXPECT_FALSE(info.contains("debug-line-dropped"));
    EXPECT_TRUE(info.contains("test_logmanager.cpp"));
    EXPECT_TRUE(info.contains("] info-line"));
    EXPECT_TRUE(info.contains("] ---warning---careful"));
    EXPECT_TRUE(info.contains("\tbroken")); // errors also reach the INFO file
    QByteArray errors;
    for (const QString& f : QDir(kLog).entryList({"ERROR_*"}, QDir::Files))
        errors += readFile(kLog + f);
    EXPECT_TRUE(errors.contains("\tbroken"));
    // glog copies a message into the files of lower severities, not higher ones, so a warning
    // stays out of the ERROR file.
    EXPECT_FALSE(errors.contains("careful"));
    EXPECT_TRUE(QFileInfo(kLog + QCoreApplication::applicationName() + ".INFO").isSymLink()
                || !QDir(kLog).entryList({"*.INFO"}, QDir::Files | QDir::System).isEmpty());
}
