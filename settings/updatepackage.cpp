/*
 * Hands an update package to the application directory under a fixed name and can copy two system
 * files from there. install() relies on targetName() to refuse unknown suffixes before anything is
 * copied; installSystemFiles() works independently of both.
 */
#include "settings/updatepackage.h"

#include "app/commandrunner.h"
#include "settings/filetree.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace UpdatePackage {

QString targetName(const QString& chosenFile)
{
    // Empty parts are skipped, so "/usb/a.zip/" still gives "a.zip".
    const QStringList parts = chosenFile.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString& name = parts.last();
    // The order decides when two suffixes occur: "a.rar.zip" becomes "newupdate.rar".
    for (const char* suffix : {".tar.gz", ".tar.xz", ".rar", ".zip"})
        if (name.contains(QLatin1String(suffix)))
            return QStringLiteral("newupdate") + QLatin1String(suffix);
    return {};
}

bool install(const QString& chosenFile, const QString& appDir)
{
    const QString target = targetName(chosenFile);
    if (target.isEmpty())
        return false;
    if (!QFileInfo(chosenFile).isFile()) {
        qWarning("update: %s is no file", qUtf8Printable(chosenFile));
        return false;
    }
    const bool ok = FileTree::copyFile(chosenFile, QDir(appDir).filePath(target));
    qInfo("update: %s %s as %s", qUtf8Printable(chosenFile), ok ? "copied" : "could not be copied", qUtf8Printable(target));
    return ok;
}

int installSystemFiles(const QString& appDir)
{
    const QDir dir(appDir);
    const QString unit = dir.absoluteFilePath(QStringLiteral("user@example.com"));
    const QString passwd = dir.absoluteFilePath(QStringLiteral("passwd"));
    // Both files are checked before the first copy, so a missing one keeps the other from being
    // copied alone.
    if (!QFileInfo(unit).isFile() || !QFileInfo(passwd).isFile())
        return 0;
    int copied = 0;
    // A failed copy does not stop the next one; the result is therefore 0, 1 or 2.
    for (const QStringList& argv : {QStringList{"cp", "-f", unit, "/etc/systemd/system/getty.target.wants/"},
                                    QStringList{"cp", "-f", passwd, "/etc/passwd"}}) {
        const CommandRunner::Result r = CommandRunner::run(argv, 10000);
        if (r.ok())
            ++copied;
        else
            qWarning("update: %s failed (exit %d)", qUtf8Printable(argv.join(' ')), r.exitCode);
    }
    return copied;
}

} // namespace UpdatePackage
