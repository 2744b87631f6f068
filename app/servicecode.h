#ifndef SERVICECODE_H
#define SERVICECODE_H

#include <QDateTime>
#include <QString>

// The service login code. Its base is a setting (key "service/code" of "service.ini" in the
// application directory, "6284" when not set); with password protection on, the current month,
// day and hour ("MMddhh") follow it, so the code changes every hour.

QString serviceCodeBase();
QString serviceCode(int isPswUsed, const QDateTime& now = QDateTime::currentDateTime());

#endif // SERVICECODE_H
