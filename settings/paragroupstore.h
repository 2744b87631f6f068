#ifndef PARAGROUPSTORE_H
#define PARAGROUPSTORE_H

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

// The parameter groups on disk: "paraGroup/<name>" in the application directory holds a copy of
// PARAM.db and of the camera folders "cammer<i><j>" (camera i, detection point j, 1-based). The
// group "default" is the factory group: never listed, never written, and its "20clearsh.tar.gz"
// is the factory-reset package.
//
// All work is done with Qt file classes on checked names; a group is written beside the store
// and takes its place only when complete, so a failed backup or restore leaves the old state.
class ParaGroupStore
{
public:
    enum NameCheck { NameOk, NameEmpty, NameDefault, NameRefused };

    // appDir: the application directory (the working directory of the program).
    explicit ParaGroupStore(const QString& appDir = QStringLiteral("."));

    // A group name is one plain folder name: letters, digits, "-", "_" and "." (not first), at
    // most 64 characters, not "default".
    static NameCheck checkName(const QString& name);
    // The text shown for a refused name (0 for NameOk).
    static int refusalText(NameCheck check);

    // "cammer<i><j>" for i = 1..cameras and, within it, j = 1..points.
    static QStringList cameraFolders(int cameras, int points);

    QDir groupDir() const { return store; }
    // Creates "paraGroup" when it is missing.
    bool ensureStore() const;
    // The groups but "default", by name.
    QStringList groups() const;
    bool exists(const QString& name) const;

    // Copies the camera folders that exist and PARAM.db into the group, replacing a group of that
    // name. False (the store as it was) when the name is refused or a copy failed.
    bool backup(const QString& name, int cameras, int points) const;
    // Puts what a backup writes, the group's PARAM.db and camera folders "cammer<i><j>", in place
    // of the live ones: the live camera folders of the cameras and points in use are replaced
    // (or removed when the group has none of that name), a group folder of another camera or
    // point is copied over the live one; sysadd.txt then holds index, the group's place in the
    // list. placed (when given) runs once all of it is in place, before the replaced files go
    // (the operation record). False when the name is refused, the group has no PARAM.db or a step
    // failed; what was changed is then put back, and `changed` lists what could not be (empty:
    // the live files are as they were; else the next start finishes or undoes the restore).
    //
    // The new files are copied beside the live ones and written through to the disk before a
    // plan of the renames is stored; each rename is written through in turn. So a restore cut
    // off at any moment (killed, power lost) is finished by finishInterruptedRestore at the next
    // start, or left without a trace when it was cut off before its plan.
    bool restore(const QString& name, int cameras, int points, int index, const std::function<void()>& placed = {},
                 QStringList* changed = nullptr) const;

    // What the start did with a restore that was cut off.
    struct Recovery
    {
        enum Outcome {
            None,     // no restore was under way (or it was cut off before it changed anything)
            Finished, // the group is in place, as the restore would have left it
            Undone,   // the group could not be put in place; the earlier files are back
            Failed,   // neither: `changed` lists the live entries that are not the earlier ones
        };
        Outcome outcome = None;
        QString group;
        QStringList changed;
    };
    // Finishes a restore that was cut off, or puts the earlier files back when it cannot be
    // finished. The outcome stays on disk until closeRecovery, so a start cut off before it has
    // recorded the outcome finds it again.
    Recovery finishInterruptedRestore() const;
    // Forgets a finished or undone restore (after its record entry).
    void closeRecovery() const;
    // Removes the group. False when the name is refused or the group is still there.
    bool remove(const QString& name) const;
    // Copies the factory package "paraGroup/default/20clearsh.tar.gz" to "newupdate.tar.gz" of
    // the application directory. False when it is missing or the copy failed.
    bool stageFactoryReset() const;

    static const char* const kStore;
    static const char* const kFactoryPackage;

private:
    QString groupPath(const QString& name) const { return store.filePath(name); }

    // The renames of one restore, stored before the first of them.
    struct Plan
    {
        QString group;
        int index = 0;
        QStringList replaced; // live entries moved aside
        QStringList restored; // staged entries put in their place
        QString aside;        // the folder the replaced entries are moved into
        QString state;        // "planned", "finished" or "undone"
    };
    QString planPath() const;
    QString stagingPath() const;
    bool writePlan(const Plan& plan) const;
    bool readPlan(Plan* plan) const;
    // Moves the live entries aside and the staged ones into their place, skipping what is done
    // already (so an interrupted run can be run again). False at the first step that fails.
    bool putInPlace(const Plan& plan) const;
    // Puts back what putInPlace moved; the entries that could not be put back.
    QStringList putBack(const Plan& plan) const;
    // After putInPlace: the group index, the plan marked finished, placed, then the staging and
    // replaced files removed.
    void finish(Plan plan, const std::function<void()>& placed) const;
    // After putBack: the plan marked undone, the staging and aside folders removed.
    void undo(Plan plan) const;
    void removeWorkFolders(const Plan& plan) const;

    QDir app;
    QDir store;
};

#endif // PARAGROUPSTORE_H
