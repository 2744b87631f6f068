#ifndef FILELISTING_H
#define FILELISTING_H

// Listing the files below a folder and ordering them by age.

#include <QFileInfo>
#include <QList>
#include <QString>

// Appends every file below `dir`, at any depth, to `list` (folders themselves are not listed).
// A folder reached a second time (through a link) is not entered again, so a link back up the
// tree cannot make the listing endless.
void FoundAllFile(QList<QFileInfo>& list, QString dir);

// Orders `list` by last modification time, oldest first; files of the same time keep their
// order.
void SortFileByTime(QList<QFileInfo>& list);

#endif // FILELISTING_H
