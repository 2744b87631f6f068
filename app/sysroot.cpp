/*
 * Puts a root folder in front of a path: root "/tmp/fix/" and "/proc/net/dev" give
 * "/tmp/fix/proc/net/dev".
 */
#include "app/sysroot.h"

#include <QtGlobal>

QString sysRootPath(const QString& absolutePath)
{
    QString root = qEnvironmentVariable("MOULDMON_SYSROOT");
    if (root.isEmpty())
        return absolutePath;
    // The size test keeps a root of "/" from being cut down to nothing.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (!absolutePath.startsWith(QLatin1Char('/')))
        return root + QLatin1Char('/') + absolutePath;
    return root == QLatin1String("/") ? absolutePath : root + absolutePath;
}
