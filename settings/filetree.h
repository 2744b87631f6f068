#ifndef FILETREE_H
#define FILETREE_H

#include <QString>
#include <QStringList>

// Copies and removals of files and folders with Qt file classes, each copy verified: every byte
// read from the source has been written to the target and the target holds exactly that many
// bytes once closed. Used by the parameter groups, the software update and the data export.
namespace FileTree {

// Copies one regular file over target (an older target is replaced only once the new copy is
// complete). False when the source cannot be read or the copy is incomplete; the target is then
// left as it was.
bool copyFile(const QString& source, const QString& target);

// Copies the folder source with everything below it to target (created with its parents; files
// there are replaced). Paths in `skip` (absolute, cleaned) are left out with what lies below
// them; links to folders are left out, so a link cannot make the copy go round in circles;
// sockets and the like are left out. False when any folder or file could not be copied; the
// copy goes on with the rest and *failed (when given) lists what was not copied.
bool copyTree(const QString& source, const QString& target, const QStringList& skip = {},
              QStringList* failed = nullptr);

// Removes what the folder holds but keeps the folder. True when it is empty afterwards (also
// when it does not exist).
bool clearFolder(const QString& folder);

// Removes a file or a folder with everything below it. True when nothing is left at path.
bool removePath(const QString& path);

} // namespace FileTree

#endif // FILETREE_H
