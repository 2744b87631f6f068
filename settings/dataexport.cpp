#include "settings/dataexport.h"

#include "app/commandrunner.h"
#include "settings/filetree.h"
#include "settings/paragroupstore.h"

#include <QDir>
#include <QFileInfo>

QString DataExport::folderName(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
}

DataExport::Result DataExport::run(const QString& appDir, const QString& disk, const QDateTime& now, int cameras,
                                   int points)
{
    Result result;
    const QDir app(appDir);
    const QString source = QDir::cleanPath(app.absolutePath());
    const QDir target(disk);
    result.folder = target.filePath(folderName(now));
    const QString copy = result.folder + QLatin1Char('/') + QFileInfo(source).fileName();
    if (disk.isEmpty() || !QDir().mkpath(result.folder) || !QFileInfo(result.folder).isDir()) {
        qWarning("export: folder %s cannot be created", qUtf8Printable(result.folder));
        result.text = 673;
        return result;
    }
    // A disk folder inside the application directory is not copied into itself.
    QStringList failed;
    const bool copied = FileTree::copyTree(source, copy, {QDir::cleanPath(QDir(disk).absolutePath())}, &failed);
    CommandRunner::run({QStringLiteral("sync")});
    if (!copied) {
        qWarning("export: %lld entries could not be copied to %s (first: %s); nothing deleted",
                 static_cast<long long>(failed.size()), qUtf8Printable(copy),
                 qUtf8Printable(failed.value(0)));
        result.text = 694;
        return result;
    }
    for (const QString& folder : ParaGroupStore::cameraFolders(cameras, points))
        if (!FileTree::clearFolder(app.filePath(QStringLiteral("originalimage/") + folder)))
            qWarning("export: originalimage/%s could not be cleared", qUtf8Printable(folder));
    qInfo("export: %s copied to %s", qUtf8Printable(source), qUtf8Printable(copy));
    result.text = 147;
    return result;
}
