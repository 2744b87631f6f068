#ifndef SHELLQUERIES_H
#define SHELLQUERIES_H

#include <QString>

// Small queries of the system kept ready for the tools of the toolkit.

// The recursive listing of dir as indented JSON: one key per directory (the path as "ls -R"
// names it, "." first) whose value is the newline-separated list of its names, starting with a
// newline, as "ls -R" in the C locale would give them. Read with the file classes; no program is
// run. Empty when nothing was listed.
QString getStrDirInfo(const QString& dir);

// The sub-directories of dir, each name followed by ";" (for example "a;b;").
QString getProDirInfo(const QString& dir);

// True when the desktop session type (XDG_SESSION_TYPE) is "x11".
bool isDesktop_Platform();

#endif // SHELLQUERIES_H
