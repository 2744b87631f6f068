/*
 * Builds the service code from a base setting, read relative to the working directory; an empty
 * setting counts as unset.
 */
#include "app/servicecode.h"

#include <QSettings>

QString serviceCodeBase()
{
    const QSettings settings("./service.ini", QSettings::IniFormat);
    const QString code = settings.value("service/code").toString();
    return code.isEmpty() ? QString("6284") : code;
}

QString serviceCode(int isPswUsed, const QDateTime& now)
{
    const QString base = serviceCodeBase();
    // On 5 March at 14:20 the part added is "030514".
    return isPswUsed == 0 ? base : base + now.toString("MMddhh");
}
