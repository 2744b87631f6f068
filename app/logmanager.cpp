#include "logmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <glog/logging.h>

#include <algorithm>
#include <climits>

namespace {

const char* const kLogDir = "./vez_net/workspace/log/";
const char* const kStdoutDir = "./vez_net/workspace/log_stdout/";
const int kKeepFiles = 50;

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
    const std::string text(data, static_cast<size_t>(std::max(size, 0)));
    LOG(ERROR) << text;
    google::FlushLogFiles(google::GLOG_ERROR);
}
