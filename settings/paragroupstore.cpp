/*
 * Saves the live PARAM.db and camera folders as named groups and swaps a saved group back in
 * through a planned series of renames. A restore stages its copies, stores a plan file and only
 * then moves live entries into an aside folder and the staged ones into their place. A restart
 * reads the same plan and runs the same steps, which tell what is done from the files that exist,
 * not from a progress counter. The plan's state says what remains; while the plan file exists, no
 * new restore begins.
 */
#include "settings/paragroupstore.h"

#include "app/durablefile.h"
#include "app/sqlitefile.h"
#include "settings/filetree.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

const char* const ParaGroupStore::kStore = "paraGroup";
// Relative to the store folder, not to the application directory.
const char* const ParaGroupStore::kFactoryPackage = "default/20clearsh.tar.gz";

namespace {

constexpr int kNameLimit = 64;
const QString kDefault = QStringLiteral("default");

const QString kParamDb = QStringLiteral("PARAM.db");

// The folders a backup writes: "cammer<i><j>" with camera i and point j, 1-based.
bool isCameraFolder(const QString& name)
{
    // Both digits run from 1 to 8: "cammer18" matches, "cammer19" and "cammer111" do not.
    static const QRegularExpression pattern(QStringLiteral("^cammer[1-8][1-8]$"));
    return pattern.match(name).hasMatch();
}

// An entry with the journal files SQLite may keep beside it (a database), journals first.
QStringList withJournals(const QString& entry)
{
    QStringList names;
    // A camera folder has no journals and yields a list of one name, so callers loop over both
    // kinds alike.
    if (entry == kParamDb)
        for (const char* suffix : SqliteFile::kJournalSuffixes)
            names << entry + QLatin1String(suffix);
    names << entry;
    return names;
}

// Each step of a restore is logged as it is done: what a restore cut off there has left.
void restoreStep(const QString& group, const char* step)
{
    qInfo("parameter group %s restore: %s", qUtf8Printable(group), step);
}

} // namespace

// Only builds the paths; nothing is created on disk until ensureStore runs.
ParaGroupStore::ParaGroupStore(const QString& appDir)
    : app(appDir), store(QDir(appDir).filePath(kStore))
{
}

// The first failing test decides the answer. A name that passes holds no path separator, so
// groupPath stays directly inside the store.
ParaGroupStore::NameCheck ParaGroupStore::checkName(const QString& name)
{
    if (name.isEmpty())
        return NameEmpty;
    if (name == kDefault)
        return NameDefault;
    // The length is counted in UTF-16 units. The leading dot is kept for the hidden ".<name>.new"
    // and ".<name>.old" folders of a backup, which a group name must not collide with.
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
    // Reached only by a value outside the enum, which is answered like a refused name.
    return 690;
}

// 2 cameras with 2 points give cammer11, cammer12, cammer21, cammer22; a count of zero or less
// gives an empty list.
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
    // The path "." is the store folder itself; mkpath also succeeds when it is already there.
    return store.mkpath(QStringLiteral("."));
}

QStringList ParaGroupStore::groups() const
{
    // Hidden folders (the staging folders of an unfinished backup) are not groups.
    QStringList names = store.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(kDefault);
    return names;
}

// A refused name is not looked up on disk, so "default" gives false even when its folder is there.
bool ParaGroupStore::exists(const QString& name) const
{
    return checkName(name) == NameOk && QFileInfo(groupPath(name)).isDir();
}

// Copies into ".<name>.new", then swaps by two renames: the present group to ".<name>.old", the
// new one to its name. Until the first rename the present group is untouched, so a failed copy
// costs only the staging folder.
bool ParaGroupStore::backup(const QString& name, int cameras, int points) const
{
    if (checkName(name) != NameOk || !ensureStore())
        return false;
    const QString staging = groupPath(QStringLiteral(".%1.new").arg(name));
    // Leftovers of an earlier attempt would otherwise end up in the new group.
    FileTree::removePath(staging);
    bool ok = QDir().mkpath(staging);
    // A camera folder that does not exist is left out of the group.
    for (const QString& folder : cameraFolders(cameras, points))
        if (QFileInfo(app.filePath(folder)).isDir())
            ok = FileTree::copyTree(app.filePath(folder), staging + QLatin1Char('/') + folder) && ok;
    // A camera folder may be missing, but the copy of PARAM.db must succeed for the group to be
    // taken.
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
    // On the first backup under a name there is no target, and only the second rename is needed.
    if (QFileInfo::exists(target) && !QDir().rename(target, old)) {
        FileTree::removePath(staging);
        return false;
    }
    if (!QDir().rename(staging, target)) {
        // Gives the earlier group its name back; after a first backup there is no old folder and
        // this does nothing.
        QDir().rename(old, target);
        FileTree::removePath(staging);
        return false;
    }
    FileTree::removePath(old);
    qInfo("parameter group %s backed up", qUtf8Printable(name));
    return true;
}

// Runs in phases: check, stage, plan, rename, then finish or put back. Until writePlan succeeds no
// live file has been touched, so a failure only clears the work folders. After that the plan file
// must stay until the restore is either complete or fully undone.
bool ParaGroupStore::restore(const QString& name, int cameras, int points, int index,
                             const std::function<void()>& placed, QStringList* changed) const
{
    // Cleared before the first check, so an early refusal reports no changed entries.
    if (changed)
        changed->clear();
    if (checkName(name) != NameOk)
        return false;
    const QDir group(groupPath(name));
    if (!QFileInfo(group.filePath(kParamDb)).isFile()) {
        qWarning("parameter group %s: no PARAM.db, nothing restored", qUtf8Printable(name));
        return false;
    }
    // Going on would clear the staging folder and overwrite the plan that the earlier restore
    // still needs.
    if (QFileInfo::exists(planPath())) {
        qWarning("parameter group %s: an earlier restore is still to be finished at the next start, nothing restored",
                 qUtf8Printable(name));
        return false;
    }
    // What a backup writes, and nothing else of the group: PARAM.db and the camera folders.
    Plan plan;
    plan.group = name;
    plan.index = index;
    plan.restored = QStringList{kParamDb};
    // Hidden entries are listed too, so that whatever is left out of the restore shows up in the
    // log.
    for (const QString& entry : group.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (isCameraFolder(entry) && QFileInfo(group.filePath(entry)).isDir())
            plan.restored << entry;
        else if (entry != kParamDb)
            qInfo("parameter group %s: %s is no part of a backup and is not restored", qUtf8Printable(name),
                  qUtf8Printable(entry));
    }
    // The live camera folders of the cameras and points in use give way to the group's; a group
    // folder of another camera or point is copied over the live one of that name, as a copy into
    // the application directory merges.
    const QStringList inUse = cameraFolders(cameras, points);

    // Everything new is made beside the live files first, and written through to the disk.
    const QString staging = stagingPath();
    // putInPlace takes a staged entry's existence as "still to be placed", so the folder must
    // start empty.
    FileTree::removePath(staging);
    bool ok = QDir().mkpath(staging);
    for (const QString& entry : qAsConst(plan.restored)) {
        if (!ok)
            break;
        const QString to = staging + QLatin1Char('/') + entry;
        if (entry == kParamDb) {
            ok = FileTree::copyFile(group.filePath(entry), to);
            continue;
        }
        // With 1 camera and 1 point in use, cammer11 is staged from the group alone. A group's
        // cammer21 is staged as a copy of the live folder with the group's files on top, so files
        // that only the live folder has are kept.
        if (!inUse.contains(entry) && QFileInfo(app.filePath(entry)).isDir())
            ok = FileTree::copyTree(app.filePath(entry), to);
        ok = ok && FileTree::copyTree(group.filePath(entry), to);
    }
    // The copies must be on the disk before the plan is: after a power loss the next start puts in
    // place whatever the plan names.
    ok = ok && DurableFile::syncTree(staging);
    if (!ok) {
        qWarning("parameter group %s: copy failed, nothing restored", qUtf8Printable(name));
        FileTree::removePath(staging);
        return false;
    }
    restoreStep(name, "the group's files are staged");

    // Then the plan of the renames; from here on the restore is finished at the next start when
    // it is cut off. (A folder an earlier failed restore left keeps the files it holds.)
    plan.aside = QStringLiteral(".paraGroupRestore.old");
    // Takes the first free name: .old, .old1, .old2 and so on. The folder has to be fresh because
    // putInPlace refuses to move an entry onto a name already in it.
    for (int n = 1; QFileInfo::exists(app.filePath(plan.aside)); ++n)
        plan.aside = QStringLiteral(".paraGroupRestore.old%1").arg(n);
    // Covers the restored entries plus the folders in use. With cammer11 in the group and cammer11
    // and cammer12 in use, cammer12 is moved aside and nothing takes its place.
    plan.replaced = plan.restored;
    for (const QString& folder : inUse)
        if (!plan.replaced.contains(folder))
            plan.replaced << folder;
    plan.state = QStringLiteral("planned");
    // The order matters: the work folders' own directory entries are synced before a plan that
    // relies on them is stored.
    if (!QDir().mkpath(app.filePath(plan.aside)) || !DurableFile::sync(app.path()) || !writePlan(plan)) {
        qWarning("parameter group %s: the restore cannot be planned, nothing restored", qUtf8Printable(name));
        // rmdir removes only an empty folder, so it cannot take files with it.
        QDir().rmdir(app.filePath(plan.aside));
        FileTree::removePath(staging);
        return false;
    }
    restoreStep(name, "planned");

    // The live entries are moved aside and the new ones put in their place, each a rename;
    // whatever fails puts back what was moved.
    if (putInPlace(plan)) {
        // The callback runs inside finish, while the plan is still on disk; a cut before
        // closeRecovery leaves the outcome to be found at the next start.
        finish(plan, placed);
        closeRecovery();
        qInfo("parameter group %s restored", qUtf8Printable(name));
        return true;
    }
    const QStringList left = putBack(plan);
    if (left.isEmpty()) {
        undo(plan);
        // Removed whatever its state: undo has deleted the staging folder, and a plan still marked
        // "planned" would make the next start take the missing copies for entries already placed.
        QFile::remove(planPath());
        qWarning("parameter group %s: restore failed, the live files are as they were", qUtf8Printable(name));
    } else {
        // The plan and both work folders stay, since the aside folder may hold the only copy of
        // the earlier files.
        qWarning("parameter group %s: restore failed, changed: %s (the earlier files are in %s; the next start "
                 "finishes or undoes the restore)",
                 qUtf8Printable(name), qUtf8Printable(left.join(QStringLiteral(", "))), qUtf8Printable(plan.aside));
    }
    if (changed)
        *changed = left;
    return false;
}

// The plan file decides the path: absent means nothing live was changed, "finished" or "undone"
// leaves only folders to clear, and any other state runs the renames again. Going forward is tried
// first, going back only when that fails.
ParaGroupStore::Recovery ParaGroupStore::finishInterruptedRestore() const
{
    Recovery recovery;
    Plan plan;
    if (!QFileInfo::exists(planPath())) {
        // Cut off before its plan: nothing live was changed; the staged copies go.
        if (QFileInfo::exists(stagingPath())) {
            qWarning("parameter group restore: cut off before it changed anything; its staged copies are removed");
            FileTree::removePath(stagingPath());
        }
        return recovery;
    }
    if (!readPlan(&plan)) {
        qWarning("parameter group restore: %s cannot be read; nothing is changed", qUtf8Printable(planPath()));
        recovery.outcome = Recovery::Failed;
        // Here the list names the plan file instead of a live entry, and the group stays empty
        // because the plan could not be trusted to name it.
        recovery.changed << QFileInfo(planPath()).fileName();
        return recovery;
    }
    recovery.group = plan.group;
    if (plan.state == QStringLiteral("finished")) {
        // The cut came after the state was stored, so the live files are already right and only
        // the work folders may remain.
        removeWorkFolders(plan);
        recovery.outcome = Recovery::Finished;
        return recovery;
    }
    if (plan.state == QStringLiteral("undone")) {
        removeWorkFolders(plan);
        recovery.outcome = Recovery::Undone;
        return recovery;
    }
    qWarning("parameter group %s: the restore was cut off; it is finished now", qUtf8Printable(plan.group));
    if (putInPlace(plan)) {
        // No callback is passed; the caller learns of the finished restore from the returned
        // outcome.
        finish(plan, {});
        recovery.outcome = Recovery::Finished;
        return recovery;
    }
    recovery.changed = putBack(plan);
    if (recovery.changed.isEmpty()) {
        undo(plan);
        recovery.outcome = Recovery::Undone;
    } else {
        qWarning("parameter group %s: the cut off restore can neither be finished nor undone, changed: %s",
                 qUtf8Printable(plan.group), qUtf8Printable(recovery.changed.join(QStringLiteral(", "))));
        recovery.outcome = Recovery::Failed;
    }
    return recovery;
}

// Does nothing when the plan is missing, unreadable or still "planned", because a planned restore
// needs it to find the moved files. The directory is synced so that the deletion itself survives a
// power loss.
void ParaGroupStore::closeRecovery() const
{
    Plan plan;
    if (readPlan(&plan) && plan.state != QStringLiteral("planned") && QFile::remove(planPath()))
        DurableFile::sync(app.path());
}

QString ParaGroupStore::planPath() const
{
    return app.filePath(QStringLiteral(".paraGroupRestore.plan"));
}

QString ParaGroupStore::stagingPath() const
{
    return app.filePath(QStringLiteral(".paraGroupRestore"));
}

bool ParaGroupStore::writePlan(const Plan& plan) const
{
    // readPlan looks up these same keys, so a renamed key has to change in both.
    const QJsonObject json{{QStringLiteral("group"), plan.group},
                           {QStringLiteral("index"), plan.index},
                           {QStringLiteral("replaced"), QJsonArray::fromStringList(plan.replaced)},
                           {QStringLiteral("restored"), QJsonArray::fromStringList(plan.restored)},
                           {QStringLiteral("aside"), plan.aside},
                           {QStringLiteral("state"), plan.state}};
    QString why;
    if (DurableFile::write(planPath(), QJsonDocument(json).toJson(), &why))
        return true;
    qWarning("parameter group %s: %s", qUtf8Printable(plan.group), qUtf8Printable(why));
    return false;
}

// Fills the fields even when it returns false, so callers must check the result first. Broken JSON
// needs no test of its own: it gives an empty object, hence an empty group name, which checkName
// refuses.
bool ParaGroupStore::readPlan(Plan* plan) const
{
    QFile file(planPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const auto names = [&](const char* key) {
        QStringList list;
        // An element that is not a string becomes an empty one, which the name test below refuses.
        for (const QJsonValue& v : json.value(QLatin1String(key)).toArray())
            list << v.toString();
        return list;
    };
    plan->group = json.value(QStringLiteral("group")).toString();
    plan->index = json.value(QStringLiteral("index")).toInt();
    plan->replaced = names("replaced");
    plan->restored = names("restored");
    plan->aside = json.value(QStringLiteral("aside")).toString();
    plan->state = json.value(QStringLiteral("state")).toString();
    // Only plain entry names of this folder: a plan is never a way to rename anything else.
    const auto plain = [](const QString& entry) { return entry == kParamDb || isCameraFolder(entry); };
    return checkName(plan->group) == NameOk && plan->aside.startsWith(QStringLiteral(".paraGroupRestore.old"))
        && !plan->aside.contains(QLatin1Char('/')) && std::all_of(plan->replaced.cbegin(), plan->replaced.cend(), plain)
        && std::all_of(plan->restored.cbegin(), plan->restored.cend(), plain);
}

// Works in two passes, first clearing the live places and then filling them, so no rename has to
// overwrite anything. A failure returns at once and leaves the undoing to putBack.
bool ParaGroupStore::putInPlace(const Plan& plan) const
{
    const QString staging = stagingPath();
    const QString aside = app.filePath(plan.aside);
    if (!QDir().mkpath(aside))
        return false;
    const auto placedAlready = [&](const QString& entry) {
        // A restored entry whose staged copy is gone is already live. Cut off after PARAM.db was
        // placed, a second run must not move that new PARAM.db aside as if it were the earlier
        // one.
        return plan.restored.contains(entry) && !QFileInfo::exists(staging + QLatin1Char('/') + entry);
    };
    for (const QString& entry : plan.replaced) {
        if (placedAlready(entry))
            continue;
        // A database's journals go first: a journal left beside the new file would be played
        // back onto it.
        for (const QString& name : withJournals(entry)) {
            const QFileInfo live(app.filePath(name));
            // exists() follows links and is false for a dangling one; the isSymLink test gets such
            // a link moved aside as well.
            if (!live.exists() && !live.isSymLink())
                continue;
            // An occupied name in the aside folder means an earlier file is already kept there,
            // which must not be overwritten.
            if (QFileInfo::exists(aside + QLatin1Char('/') + name)
                || !DurableFile::rename(live.filePath(), aside + QLatin1Char('/') + name)) {
                qWarning("parameter group %s: %s cannot be moved aside", qUtf8Printable(plan.group), qUtf8Printable(name));
                return false;
            }
            restoreStep(plan.group, qUtf8Printable(name + QStringLiteral(" moved aside")));
        }
    }
    for (const QString& entry : plan.restored) {
        const QString from = staging + QLatin1Char('/') + entry;
        if (!QFileInfo::exists(from))
            continue;
        // The first pass has freed this place, so an entry found here has appeared since and stops
        // the run.
        if (QFileInfo::exists(app.filePath(entry)) || !DurableFile::rename(from, app.filePath(entry))) {
            qWarning("parameter group %s: %s cannot be put in place", qUtf8Printable(plan.group), qUtf8Printable(entry));
            return false;
        }
        restoreStep(plan.group, qUtf8Printable(entry + QStringLiteral(" put in place")));
    }
    return true;
}

// Returns the new entries to staging instead of deleting them, so that a later start can still
// finish the restore. This must come first, because it frees the names that the earlier entries
// need. It carries on past a failure to put back as much as possible.
QStringList ParaGroupStore::putBack(const Plan& plan) const
{
    const QString staging = stagingPath();
    const QString aside = app.filePath(plan.aside);
    QStringList left;
    // The placed entries go back into the staging folder (their copies), the earlier ones back
    // into their place.
    for (auto it = plan.restored.crbegin(); it != plan.restored.crend(); ++it) {
        const QString from = app.filePath(*it);
        const QString to = staging + QLatin1Char('/') + *it;
        // A copy still in staging was never placed, so the live entry is not the group's and stays
        // where it is.
        if (QFileInfo::exists(to) || !QFileInfo::exists(from))
            continue;
        if (!DurableFile::rename(from, to))
            left << *it;
    }
    for (const QString& entry : plan.replaced) {
        for (const QString& name : withJournals(entry)) {
            const QString from = aside + QLatin1Char('/') + name;
            if (!QFileInfo::exists(from))
                continue;
            if (QFileInfo::exists(app.filePath(name)) || !DurableFile::rename(from, app.filePath(name))) {
                // A failed journal is reported under its database, and an entry that already
                // failed in the first loop is not listed twice.
                if (!left.contains(entry))
                    left << entry;
            }
        }
    }
    return left;
}

void ParaGroupStore::finish(Plan plan, const std::function<void()>& placed) const
{
    QString why;
    // A failed write is only logged; the restore still counts as finished. Index 2 is stored as
    // "2" and a newline.
    if (!DurableFile::write(app.filePath(QStringLiteral("sysadd.txt")), QByteArray::number(plan.index) + '\n', &why))
        qWarning("parameter group %s: %s", qUtf8Printable(plan.group), qUtf8Printable(why));
    restoreStep(plan.group, "group index stored");
    plan.state = QStringLiteral("finished");
    // Stored before the replaced files go: a cut during their removal then leads only to more
    // clearing, not to a roll back from a half-emptied aside folder.
    writePlan(plan);
    restoreStep(plan.group, "finished");
    // Calling an empty std::function would throw, and the recovery path passes one.
    if (placed)
        placed();
    removeWorkFolders(plan);
}

void ParaGroupStore::undo(Plan plan) const
{
    plan.state = QStringLiteral("undone");
    // Stored before staging is removed, since missing copies under a "planned" state would read as
    // already placed.
    writePlan(plan);
    restoreStep(plan.group, "undone");
    removeWorkFolders(plan);
}

void ParaGroupStore::removeWorkFolders(const Plan& plan) const
{
    FileTree::removePath(stagingPath());
    // A failure here is only logged; a later restore picks another aside name if this folder is
    // still there.
    if (!FileTree::removePath(app.filePath(plan.aside)))
        qWarning("parameter group %s: the replaced files in %s could not all be removed", qUtf8Printable(plan.group),
                 qUtf8Printable(plan.aside));
    restoreStep(plan.group, "replaced files removed");
}

// The name check also keeps "default", and with it the factory package, from being deleted.
bool ParaGroupStore::remove(const QString& name) const
{
    if (checkName(name) != NameOk)
        return false;
    const bool ok = FileTree::removePath(groupPath(name));
    qInfo("parameter group %s %s", qUtf8Printable(name), ok ? "deleted" : "could not be deleted");
    return ok;
}

// Reads from the "default" folder directly, as checkName would refuse that name. It only puts the
// package in place; nothing is unpacked or reset here.
bool ParaGroupStore::stageFactoryReset() const
{
    const QString package = store.filePath(kFactoryPackage);
    if (!QFileInfo(package).isFile()) {
        qWarning("factory reset: %s is missing", qUtf8Printable(package));
        return false;
    }
    return FileTree::copyFile(package, app.filePath(QStringLiteral("newupdate.tar.gz")));
}
