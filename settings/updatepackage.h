#ifndef UPDATEPACKAGE_H
#define UPDATEPACKAGE_H

#include <QString>

// A program package handed over for installation: it is copied into the application directory
// as "newupdate" plus its kind's suffix and applied after the restart, outside the program. The
// update from the USB disk, the factory reset and the download dialog hand packages over this way.
namespace UpdatePackage {

// "newupdate.tar.gz", ".tar.xz", ".rar" or ".zip" by what the last non-empty component of the
// chosen path contains (tested in that order, case-sensitive); empty when none matches.
QString targetName(const QString& chosenFile);

// Copies the chosen file into appDir under its target name (verified); false when it has no
// known suffix or the copy failed (a package of that name already there is then left as it was).
bool install(const QString& chosenFile, const QString& appDir);

// When appDir holds both "user@example.com" (the console login unit) and "passwd", copies them
// into the system (the unit into "/etc/systemd/system/getty.target.wants/", passwd onto
// "/etc/passwd") through the command layer; otherwise neither. Returns how many were copied.
int installSystemFiles(const QString& appDir);

} // namespace UpdatePackage

#endif // UPDATEPACKAGE_H
