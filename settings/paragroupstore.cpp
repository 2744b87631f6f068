#include "settings/paragroupstore.h"

#include "settings/filetree.h"

#include <QFile>
#include <QFileInfo>

const char* const ParaGroupStore::kStore = "paraGroup";
const char* const ParaGroupStore::kFactoryPackage = "default/20clearsh.tar.gz";

namespace {

constexpr int kNameLimit = 64;
const QString kDefault = QStringLiteral("default");

// Moves what the folder staging holds into target, one entry at a time, each one replacing the
// entry of that name.
bool moveEntries(const QString& staging, const QString& target)
{
    bool ok = true;
    const QDir from(staging);
    const QFileInfoList entries = from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (!FileTree::removePath(to) || !QDir().rename(entry.absoluteFilePath(), to)) {
            qWarning("parameter group: %s cannot be put in place", qUtf8Printable(to));
            ok = false;
        }
    }
    return ok;
}

} // namespace

ParaGroupStore::ParaGroupStore(const QString& appDir)
    : app(appDir), store(QDir(appDir).filePath(kStore))
{
}

ParaGroupStore::NameCheck ParaGroupStore::checkName(const QString& name)
{
    if (name.isEmpty())
        return NameEmpty;
    if (name == kDefault)
        return NameDefault;
    if (name.size() > kNameLimit || name.startsWith(QLatin1Char('.')))
        return NameRefused;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != '-' && c != '_' && c != '.')
            return NameRefused;
    return NameOk;
}

int ParaGroupStore::refusalText(NameCheck check)
{
    switch (check) {
    case NameOk:
        return 0;
    case NameEmpty:
        return 282;
    case NameDefault:
        return 653;
    case NameRefused:
        return 690;
    }
    return 690;
}

QStringList ParaGroupStore::cameraFolders(int cameras, int points)
{
    QStringList folders;
    for (int i = 1; i <= cameras; ++i)
        for (int j = 1; j <= points; ++j)
            folders << QStringLiteral("cammer%1%2").arg(i).arg(j);
    return folders;
}

bool ParaGroupStore::ensureStore() const
{
    return store.mkpath(QStringLiteral("."));
}

QStringList ParaGroupStore::groups() const
{
    // Hidden folders (the staging folders of an unfinished backup) are not groups.
    QStringList names = store.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(kDefault);
    return names;
}

bool ParaGroupStore::exists(const QString& name) const
{
    return checkName(name) == NameOk && QFileInfo(groupPath(name)).isDir();
}

bool ParaGroupStore::backup(const QString& name, int cameras, int points) const
{
    if (checkName(name) != NameOk || !ensureStore())
        return false;
    const QString staging = groupPath(QStringLiteral(".%1.new").arg(name));
    FileTree::removePath(staging);
    bool ok = QDir().mkpath(staging);
    // A camera folder that does not exist is left out of the group.
    for (const QString& folder : cameraFolders(cameras, points))
        if (QFileInfo(app.filePath(folder)).isDir())
            ok = FileTree::copyTree(app.filePath(folder), staging + QLatin1Char('/') + folder) && ok;
    ok = ok && FileTree::copyFile(app.filePath(QStringLiteral("PARAM.db")), staging + QStringLiteral("/PARAM.db"));
    if (!ok) {
        qWarning("parameter group %s: backup failed, the store is left as it was", qUtf8Printable(name));
        FileTree::removePath(staging);
        return false;
    }
    // The old group makes way only for a complete new one.
    const QString target = groupPath(name);
    const QString old = groupPath(QStringLiteral(".%1.old").arg(name));
    FileTree::removePath(old);
    if (QFileInfo::exists(target) && !QDir().rename(target, old)) {
        FileTree::removePath(staging);
        return false;
    }
    if (!QDir().rename(staging, target)) {
        QDir().rename(old, target);
        FileTree::removePath(staging);
        return false;
    }
    FileTree::removePath(old);
    qInfo("parameter group %s backed up", qUtf8Printable(name));
    return true;
}

bool ParaGroupStore::restore(const QString& name, int cameras, int points) const
{
    if (checkName(name) != NameOk)
        return false;
    const QString group = groupPath(name);
    if (!QFileInfo(group + QStringLiteral("/PARAM.db")).isFile()) {
        qWarning("parameter group %s: no PARAM.db, nothing restored", qUtf8Printable(name));
        return false;
    }
    // The group is copied beside the live files first; they are replaced only when that worked.
    const QString staging = app.filePath(QStringLiteral(".paraGroupRestore"));
    FileTree::removePath(staging);
    if (!FileTree::copyTree(group, staging)) {
        qWarning("parameter group %s: copy failed, nothing restored", qUtf8Printable(name));
        FileTree::removePath(staging);
        return false;
    }
    bool ok = true;
    for (const QString& folder : cameraFolders(cameras, points))
        ok = FileTree::removePath(app.filePath(folder)) && ok;
    ok = moveEntries(staging, app.absolutePath()) && ok;
    FileTree::removePath(staging);
    qInfo("parameter group %s restored%s", qUtf8Printable(name), ok ? "" : " in part");
    return ok;
}

bool ParaGroupStore::remove(const QString& name) const
{
    if (checkName(name) != NameOk)
        return false;
    const bool ok = FileTree::removePath(groupPath(name));
    qInfo("parameter group %s %s", qUtf8Printable(name), ok ? "deleted" : "could not be deleted");
    return ok;
}

bool ParaGroupStore::stageFactoryReset() const
{
    const QString package = store.filePath(kFactoryPackage);
    if (!QFileInfo(package).isFile()) {
        qWarning("factory reset: %s is missing", qUtf8Printable(package));
        return false;
    }
    return FileTree::copyFile(package, app.filePath(QStringLiteral("newupdate.tar.gz")));
}
