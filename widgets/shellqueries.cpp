#include "widgets/shellqueries.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>

namespace {

// The text "ls -R" prints for dir under the label it names it by: the label and a colon, one
// name a line (hidden entries left out, byte order), then the same for every sub-directory in
// turn; a blank line before every listing but the first. Linked directories are listed as names,
// not entered.
void listRecursively(const QDir& dir, const QString& label, QString& out)
{
    if (!out.isEmpty())
        out += QLatin1Char('\n');
    out += label + QStringLiteral(":\n");
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        out += entry.fileName() + QLatin1Char('\n');
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            listRecursively(QDir(entry.filePath()), label + QLatin1Char('/') + entry.fileName(), out);
    }
}

} // namespace

QString getStrDirInfo(const QString& dir)
{
    // Read with the file classes rather than by running "ls -R"; the text is cut up as that
    // listing would be: one block a directory, split at its colon into the directory's name and
    // its newline-led list of names.
    const QDir root(dir);
    if (!root.exists() || !root.isReadable())
        return QString();
    QString output;
    listRecursively(root, QStringLiteral("."), output);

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
