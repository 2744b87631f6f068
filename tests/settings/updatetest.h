#ifndef UPDATETEST_H
#define UPDATETEST_H

// Shared parts of the update-package tests: the tests' own update server on 127.0.0.1:10440
// (so the programs run in network namespaces of their own), an application directory
// "<tmp>/bin-RUV" that is the current directory and names the server in vez_net/config.json,
// earlier files that a refused download must leave alone, and the log lines of the program.

#include "settings/versionlibrary.h"
#include "testsupport.h"
#include "updateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// The program's log lines, each marked with whether the GUI thread wrote it.
struct LogLine {
    QString text;
    bool guiThread;
};

inline QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

inline QList<LogLine>& logLines()
{
    static QList<LogLine> lines;
    return lines;
}

inline void collectLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    const bool gui = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (qEnvironmentVariableIsSet("UPDATETEST_LOG"))
        fprintf(stderr, "%s\n", qUtf8Printable(text));
    QMutexLocker lock(&logMutex());
    logLines().append({text, gui});
}

// The first log line that holds `part` (text empty when there is none).
inline LogLine findLog(const QString& part)
{
    QMutexLocker lock(&logMutex());
    for (const LogLine& line : logLines())
        if (line.text.contains(part))
            return line;
    return {QString(), false};
}

class UpdateTest
{
public:
    static constexpr const char* kOldArchive = "bin-RUV-2025-01-01-10:00:00.tar.gz";
    static constexpr const char* kOldPackage = "newupdate.rar";

    UpdateTest() : previous(QDir::currentPath())
    {
        appDir = root.filePath("bin-RUV");
        QDir().mkpath(appDir + "/vez_net");
        writeFile(appDir + "/vez_net/config.json", R"({"serveraddr":"127.0.0.1","serverport":"10432"})");
        writeFile(appDir + "/PARAM.db", "parameters");
        writeFile(root.filePath(kOldArchive), "old archive");
        writeFile(appDir + "/" + kOldPackage, "old package");
        QDir::setCurrent(appDir);
        // A loaded machine must not turn a slow answer into a silent server.
        VersionLibrary::listingWaitMs = 20000;
        VersionLibrary::transferTimeoutMs = 20000;
        VersionLibrary::downloadWaitMs = 60000;
        {
            QMutexLocker lock(&logMutex());
            logLines().clear();
        }
        qInstallMessageHandler(collectLog);
    }

    ~UpdateTest()
    {
        qInstallMessageHandler(nullptr);
        QDir::setCurrent(previous);
    }

    UpdateTest(const UpdateTest&) = delete;
    UpdateTest& operator=(const UpdateTest&) = delete;

    // A server whose base listing names one folder "abc" whose "V17" folder lists `files`.
    void serveOneFolder(const QList<QByteArray>& files)
    {
        server.set("/monitor/", UpdateServer::listing("/monitor/", {"abc/"}));
        server.set("/monitor/abc/", UpdateServer::listing("/monitor/abc/", {"V17/"}));
        server.set("/monitor/abc/V17/", UpdateServer::listing("/monitor/abc/V17/", files));
    }

    QStringList archives() const
    {
        return QDir(root.path()).entryList({"bin-RUV-*"}, QDir::Files, QDir::Name);
    }
    QStringList packages() const
    {
        return QDir(appDir).entryList({"newupdate*", ".newupdate*"}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A refused download leaves the earlier archive and package as they were and nothing else.
    void expectUntouched() const
    {
        EXPECT_EQ(archives(), QStringList{kOldArchive});
        EXPECT_EQ(readFile(root.filePath(kOldArchive)), "old archive");
        EXPECT_EQ(packages(), QStringList{kOldPackage});
        EXPECT_EQ(readFile(appDir + "/" + kOldPackage), "old package");
    }

    // The member names of a .tar.gz archive.
    static QStringList archiveMembers(const QString& path)
    {
        QProcess tar;
        tar.start("tar", {"--force-local", "-tzf", path});
        tar.waitForFinished(60000);
        return QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir root;
    QString appDir;
    UpdateServer server;

private:
    QString previous;
};

#endif // UPDATETEST_H
