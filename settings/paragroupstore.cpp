#include "settings/paragroupstore.h"

#include "settings/filetree.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

const char* const ParaGroupStore::kStore = "paraGroup";
const char* const ParaGroupStore::kFactoryPackage = "default/20clearsh.tar.gz";

namespace {

constexpr int kNameLimit = 64;
const QString kDefault = QStringLiteral("default");

const QString kParamDb = QStringLiteral("PARAM.db");

// The folders a backup writes: "cammer<i><j>" with camera i and point j, 1-based.
bool isCameraFolder(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^cammer[1-8][1-8]$"));
    return pattern.match(name).hasMatch();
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

bool ParaGroupStore::restore(const QString& name, int cameras, int points, QStringList* changed) const
{
    if (changed)
        changed->clear();
    if (checkName(name) != NameOk)
        return false;
    const QDir group(groupPath(name));
    if (!QFileInfo(group.filePath(kParamDb)).isFile()) {
        qWarning("parameter group %s: no PARAM.db, nothing restored", qUtf8Printable(name));
        return false;
    }
    // What a backup writes, and nothing else of the group: PARAM.db and the camera folders.
    QStringList restored{kParamDb};
    for (const QString& entry : group.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (isCameraFolder(entry) && QFileInfo(group.filePath(entry)).isDir())
            restored << entry;
        else if (entry != kParamDb)
            qInfo("parameter group %s: %s is no part of a backup and is not restored", qUtf8Printable(name),
                  qUtf8Printable(entry));
    }
    // The live camera folders of the cameras and points in use give way to the group's; a group
    // folder of another camera or point is copied over the live one of that name, as a copy into
    // the application directory merges.
    const QStringList inUse = cameraFolders(cameras, points);

    // Everything new is made beside the live files first.
    const QString staging = app.filePath(QStringLiteral(".paraGroupRestore"));
    FileTree::removePath(staging);
    bool ok = QDir().mkpath(staging);
    for (const QString& entry : qAsConst(restored)) {
        if (!ok)
            break;
        const QString to = staging + QLatin1Char('/') + entry;
        if (entry == kParamDb) {
            ok = FileTree::copyFile(group.filePath(entry), to);
            continue;
        }
        if (!inUse.contains(entry) && QFileInfo(app.filePath(entry)).isDir())
            ok = FileTree::copyTree(app.filePath(entry), to);
        ok = ok && FileTree::copyTree(group.filePath(entry), to);
    }
    if (!ok) {
        qWarning("parameter group %s: copy failed, nothing restored", qUtf8Printable(name));
        FileTree::removePath(staging);
        return false;
    }

    // Then the live entries are moved aside and the new ones put in their place, each a rename;
    // whatever fails puts back what was moved.
    // (A folder an earlier failed restore left keeps the files it holds.)
    QString aside = app.filePath(QStringLiteral(".paraGroupRestore.old"));
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = app.filePath(QStringLiteral(".paraGroupRestore.old%1").arg(n));
    QStringList replaced = restored;
    for (const QString& folder : inUse)
        if (!replaced.contains(folder))
            replaced << folder;
    QStringList movedAside;
    QStringList placed;
    ok = QDir().mkpath(aside);
    for (const QString& entry : qAsConst(replaced)) {
        if (!ok)
            break;
        const QFileInfo live(app.filePath(entry));
        if (!live.exists() && !live.isSymLink())
            continue;
        ok = QDir().rename(live.absoluteFilePath(), aside + QLatin1Char('/') + entry);
        if (ok)
            movedAside << entry;
        else
            qWarning("parameter group %s: %s cannot be moved aside", qUtf8Printable(name), qUtf8Printable(entry));
    }
    for (const QString& entry : qAsConst(restored)) {
        if (!ok)
            break;
        ok = QDir().rename(staging + QLatin1Char('/') + entry, app.filePath(entry));
        if (ok)
            placed << entry;
        else
            qWarning("parameter group %s: %s cannot be put in place", qUtf8Printable(name), qUtf8Printable(entry));
    }
    if (!ok) {
        QStringList left;
        for (auto it = placed.crbegin(); it != placed.crend(); ++it)
            if (!FileTree::removePath(app.filePath(*it)))
                left << *it;
        for (const QString& entry : qAsConst(movedAside))
            if (!left.contains(entry) && !QDir().rename(aside + QLatin1Char('/') + entry, app.filePath(entry)))
                left << entry;
        FileTree::removePath(staging);
        if (left.isEmpty()) {
            FileTree::removePath(aside);
            qWarning("parameter group %s: restore failed, the live files are as they were", qUtf8Printable(name));
        } else {
            qWarning("parameter group %s: restore failed, changed: %s (the earlier files are in %s)",
                     qUtf8Printable(name), qUtf8Printable(left.join(QStringLiteral(", "))), qUtf8Printable(aside));
        }
        if (changed)
            *changed = left;
        return false;
    }
    FileTree::removePath(staging);
    if (!FileTree::removePath(aside))
        qWarning("parameter group %s: the replaced files in %s could not all be removed", qUtf8Printable(name),
                 qUtf8Printable(aside));
    qInfo("parameter group %s restored", qUtf8Printable(name));
    return true;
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
