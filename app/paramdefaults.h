#ifndef PARAMDEFAULTS_H
#define PARAMDEFAULTS_H

#include <QString>
#include <QStringList>

// Default databases of "./paraGroup/default/", made from the start values of the
// system-parameter record (no copy from anywhere).

// PARAM.db: table sysparam with the 23 parameter rows of a new record (language 0) and the
// empty camera tables cammer0..cammer7. An existing file is replaced. Returns false and fills
// error when the file cannot be written.
bool writeDefaultParamDb(const QString& path, QString* error = nullptr);

// SN.db: table sysparam with the rows serialNB0..serialNB7, each "0" (no camera stored).
bool writeDefaultSnDb(const QString& path, QString* error = nullptr);

// The default copy of a database of the working directory: "./paraGroup/default/<fileName>".
QString defaultDbPath(const QString& fileName);

// The tables PARAM.db must hold: the system parameters and the regions of the eight cameras.
QStringList paramDbTables();
// The table SN.db must hold: the serial numbers.
QStringList snDbTables();

#endif // PARAMDEFAULTS_H
