#ifndef PARAGROUPSTORE_H
#define PARAGROUPSTORE_H

#include <QDir>
#include <QString>
#include <QStringList>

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
    // point is copied over the live one. False when the name is refused, the group has no
    // PARAM.db or a step failed; what was changed is then put back, and `changed` lists what
    // could not be (empty: the live files are as they were).
    bool restore(const QString& name, int cameras, int points, QStringList* changed = nullptr) const;
    // Removes the group. False when the name is refused or the group is still there.
    bool remove(const QString& name) const;
    // Copies the factory package "paraGroup/default/20clearsh.tar.gz" to "newupdate.tar.gz" of
    // the application directory. False when it is missing or the copy failed.
    bool stageFactoryReset() const;

    static const char* const kStore;
    static const char* const kFactoryPackage;

private:
    QString groupPath(const QString& name) const { return store.filePath(name); }

    QDir app;
    QDir store;
};

#endif // PARAGROUPSTORE_H
