#include "shellqueries.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

QByteArray untilNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

} // namespace

QString getStrDirInfo(const QString& dir)
{
    QProcess ls;
    ls.setProcessChannelMode(QProcess::MergedChannels);
    ls.setWorkingDirectory(dir);
    ls.start(QStringLiteral("ls"), {QStringLiteral("-R")});
    if (!ls.waitForStarted(30000))
        return QString();
    ls.waitForFinished(30000);
    const QString output = QString::fromUtf8(untilNul(ls.readAll()));

    QJsonObject listing;
    for (const QString& block : output.split(QStringLiteral("\n\n"))) {
        const QStringList parts = block.split(QLatin1Char(':'));
        if (parts.size() == 2)
            listing.insert(parts[0], parts[1]);
    }
    if (listing.isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(listing).toJson(QJsonDocument::Indented));
}

QString getProDirInfo(const QString& dir)
{
    // The directory's own sub-directories, read directly rather than through a shell pipe.
    QString result;
    const QStringList names = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (QString name : names)
        result += name.remove(QLatin1Char('/')) + QLatin1Char(';');
    return result;
}

bool isDesktop_Platform()
{
    const QString first = QString::fromLocal8Bit(qgetenv("XDG_SESSION_TYPE")).split(QLatin1Char('\n')).first();
    qInfo() << first;
    return first == QLatin1String("x11");
}
