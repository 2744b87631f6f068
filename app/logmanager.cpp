#include "app/logmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <glog/logging.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const kLogDir = "./vez_net/workspace/log/";
const char* const kStdoutDir = "./vez_net/workspace/log_stdout/";
const int kKeepFiles = 50;

// Where a crash report goes, worked out at set-up so that writing it in the crash handler needs
// no allocation and no lock: the INFO log through glog's link (the file the next start keeps),
// and the ERROR log through its link, or, when nothing was logged at ERROR yet, a new ERROR file
// and its link in glog's form (so the next start marks the run as one with errors).
char gInfoLink[1024];
char gErrorLink[1024];
char gErrorFile[1024];
char gErrorFileName[256];

void copyPath(char* to, size_t room, const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (size_t(bytes.size()) >= room) {
        to[0] = '\0';
        return;
    }
    std::memcpy(to, bytes.constData(), size_t(bytes.size()) + 1);
}

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

void appendTo(const char* path, const char* data, size_t size)
{
    if (!path[0])
        return;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    writeAll(fd, data, size);
    ::close(fd);
}

bool isDecimal(const QString& s)
{
    static const QRegularExpression digits("^[0-9]+$");
    return digits.match(s).hasMatch();
}

} // namespace

LogManager* LogManager::__instance = nullptr;

LogManager::LogManager(QObject* parent) : QObject(parent)
{
    QDir().mkpath(kLogDir);
    QDir().mkpath(kStdoutDir);
    clearup_cachelogfile();
    limitFiles(kStdoutDir, kKeepFiles);

    qInstallMessageHandler(&LogManager::outputMessage);

    static QByteArray programName = QCoreApplication::applicationFilePath().toLatin1();
    if (!google::IsGoogleLoggingInitialized())
        google::InitGoogleLogging(programName.constData());
    FLAGS_log_dir = kLogDir;
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 200;
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_logtostderr = false;
    google::SetLogFilenameExtension(".log");
    google::SetLogDestination(google::GLOG_INFO, "./vez_net/workspace/log/LOG_");
    google::SetLogDestination(google::GLOG_WARNING, "./vez_net/workspace/log/WARNING_");
    google::SetLogDestination(google::GLOG_ERROR, "./vez_net/workspace/log/ERROR_");
    google::SetLogDestination(google::GLOG_FATAL, "./vez_net/workspace/log/FATAL_");
    const QString logDir = QDir(kLogDir).absolutePath() + '/';
    const QString program = QFileInfo(QString::fromLocal8Bit(programName)).fileName();
    const QString errorName = "ERROR_" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss") + '.' +
                              QString::number(QCoreApplication::applicationPid()) + ".log";
    copyPath(gInfoLink, sizeof gInfoLink, logDir + program + ".INFO");
    copyPath(gErrorLink, sizeof gErrorLink, logDir + program + ".ERROR");
    copyPath(gErrorFile, sizeof gErrorFile, logDir + errorName);
    copyPath(gErrorFileName, sizeof gErrorFileName, errorName);
    google::InstallFailureSignalHandler();
    google::InstallFailureWriter([](const char* data, size_t size) {
        SignalHandle(data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    });
}

void LogManager::limitFiles(const QString& dirPath, int keep)
{
    QDir dir(dirPath);
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time); // newest first
    while (files.size() > keep) {
        QFile::remove(files.last().absoluteFilePath());
        files.removeLast();
    }
}

void LogManager::clearup_cachelogfile()
{
    QDir dir(kLogDir);

    // 1. The per-severity links of the last run. The INFO file stays; the others go.
    bool lastRunHadErrors = false;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            continue;
        const QString path = entry.filePath();
        if (path.contains(".ERROR"))
            lastRunHadErrors = true;
        const QString target = entry.symLinkTarget();
        QFile::remove(path);
        if (!path.contains(".INFO") && !target.isEmpty())
            QFile::remove(target);
    }

    // 2. Numbered files of earlier runs, taken out greatest number first.
    QStringList names = dir.entryList(QStringList() << "*.*", QDir::Files | QDir::Hidden, QDir::Name);
    QStringList keep;
    for (;;) {
        int best = -1;
        qulonglong bestNumber = 0;
        for (int i = 0; i < names.size(); ++i) {
            const QStringList parts = names.at(i).split('_');
            if (parts.size() != 4 || !isDecimal(parts.first()))
                continue;
            const qulonglong number = parts.first().toULongLong();
            if (best < 0 || number > bestNumber) {
                best = i;
                bestNumber = number;
            }
        }
        if (best < 0)
            break;
        keep.prepend(names.takeAt(best));
    }

    // 3. Everything else: glog files of the last run get the numbered form, the rest goes.
    for (const QString& name : qAsConst(names)) {
        const QStringList parts = name.split('_');
        if (parts.size() != 2) {
            dir.remove(name);
            continue;
        }
        const QString stamp = parts.at(1).section('.', 0, 0);
        const QDateTime time = QDateTime::fromString(stamp, "yyyyMMdd-hhmmss");
        const QString timeText = time.isValid() ? time.toString("yyyyMMdd_hhmmss") : QString();
        const QString newName =
            QString(lastRunHadErrors ? "X_ERROR_" : "X_LOG_") + timeText + ".txt";
        dir.remove(newName);
        dir.rename(name, newName);
        keep.append(newName);
    }

    // 4. At most 50 numbered files: the oldest go first.
    while (keep.size() > kKeepFiles)
        dir.remove(keep.takeFirst());

    // 5. Renumber 1..n without gaps.
    for (int i = 0; i < keep.size(); ++i) {
        QStringList parts = keep.at(i).split('_');
        if (parts.size() != 4) {
            dir.remove(keep.at(i));
            continue;
        }
        parts[0] = QString::number(i + 1);
        const QString newName = parts.join('_');
        if (newName != keep.at(i))
            dir.rename(keep.at(i), newName);
    }
}

void LogManager::outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    QByteArray file = "unknow";
    if (context.file) {
        file = QByteArray(context.file);
        const int slash = file.lastIndexOf('/');
        if (slash >= 0)
            file = file.mid(slash + 1);
    }
    const int line = context.line;
    const QByteArray text = msg.toUtf8();
    switch (type) {
    case QtDebugMsg:
        return;
    case QtInfoMsg:
        google::LogMessage(file.constData(), line, google::GLOG_INFO).stream() << text.constData();
        return;
    case QtWarningMsg:
        google::LogMessage(file.constData(), line, google::GLOG_INFO).stream()
            << "---warning---" << text.constData();
        return;
    case QtCriticalMsg:
        google::LogMessage(__FILE__, __LINE__, google::GLOG_ERROR).stream() << "\t" << text.constData();
        return;
    case QtFatalMsg:
        google::LogMessage(__FILE__, __LINE__, google::GLOG_FATAL).stream() << "\t" << text.constData();
        return;
    }
}

void SignalHandle(const char* data, int size)
{
    // Runs inside the crash handler, possibly interrupting malloc or a log write of the same
    // thread: plain system calls only, so the report can never hang the crashing process.
    if (!data || size <= 0)
        return;
    const size_t n = size_t(size);
    writeAll(STDERR_FILENO, data, n);
    appendTo(gInfoLink, data, n);
    if (!gErrorLink[0])
        return;
    int fd = ::open(gErrorLink, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && gErrorFile[0]) {
        fd = ::open(gErrorFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            (void)!::symlink(gErrorFileName, gErrorLink);
    }
    if (fd >= 0) {
        writeAll(fd, data, n);
        ::close(fd);
    }
}
