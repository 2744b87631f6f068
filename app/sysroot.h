#ifndef SYSROOT_H
#define SYSROOT_H

#include <QString>

// Where a system file lies: the absolute path as the panel PC has it ("/etc/netplan/...",
// "/proc/net/dev", "/sys/class/net/..."), moved below the folder named by the environment
// variable MOULDMON_SYSROOT when that is set (tests and the demo lay their fixtures there).
// Every read or write of such a file goes through here.
QString sysRootPath(const QString& absolutePath);

#endif // SYSROOT_H
