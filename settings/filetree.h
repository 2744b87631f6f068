#ifndef FILETREE_H
#define FILETREE_H

#include "app/durablewrite.h"

#include <QString>
#include <QStringList>

#include <functional>

// Copies and removals of files and folders with Qt file classes, each copy verified: every byte
// read from the source has been written through to the target's disk, with the target's entry in
// its folder, and the target read back holds exactly that many bytes. Used by the parameter
// groups, the software update and the data export.
namespace FileTree {

// Why a copy failed.
enum class CopyError {
    None,
    Copy,         // the source could not be read or the target not written
    WriteThrough, // the copy was written but could not be written through to its disk
};

// Copies one regular file over target (an older target is replaced only once the new copy is
// complete and written through), then writes the target's folder through. False when the source
// cannot be read or the copy is incomplete or not written through; *error (when given) says which.
// The target is left as it was unless the copy was complete and written through before it took
// the target's name.
bool copyFile(const QString& source, const QString& target, const DurableWrite& durable = DurableWrite(),
              CopyError* error = nullptr);

// Copies one regular file of a tree (absolute source path, target path); false when it could not
// be copied.
using FileCopier = std::function<bool(const QString& source, const QString& target)>;

// Copies the folder source with everything below it to target (created with its parents; files
// there are replaced). Paths in `skip` (absolute, cleaned) are left out with what lies below
// them; links to folders are left out, so a link cannot make the copy go round in circles;
// sockets and the like are left out. Each regular file goes through copyOne, copyFile when none
// is given. False when any folder or file could not be copied; the copy goes on with the rest and
// *failed (when given) lists what was not copied.
bool copyTree(const QString& source, const QString& target, const QStringList& skip = {},
              QStringList* failed = nullptr, const FileCopier& copyOne = {});

// Removes a file or a folder with everything below it. True when nothing is left at path.
bool removePath(const QString& path);

} // namespace FileTree

#endif // FILETREE_H
