#ifndef PARAMDEFAULTS_H
#define PARAMDEFAULTS_H

#include <QString>

// Default databases of "./paraGroup/default/", made from the start values of the
// system-parameter record (no copy from anywhere).

// PARAM.db: table sysparam with the 23 parameter rows of a new record (language 0) and the
// empty camera tables cammer0..cammer7. An existing file is replaced. Returns false and fills
// error when the file cannot be written.
bool writeDefaultParamDb(const QString& path, QString* error = nullptr);

// SN.db: table sysparam with the rows serialNB0..serialNB7, each "0" (no camera stored).
bool writeDefaultSnDb(const QString& path, QString* error = nullptr);

// Restores a missing database of the working directory from "./paraGroup/default/<fileName>",
// then runs "sync" and "reboot" through the command layer. When the copy fails nothing is run
// (so a broken default cannot reboot the machine over and over); the result is false and error
// holds the reason, for the caller to show.
bool restoreDefaultDb(const QString& fileName, QString* error = nullptr);

// restoreDefaultDb for "PARAM.db": the main window calls it when PARAM.db is missing at start.
bool restoreDefaultParamDb(QString* error = nullptr);

#endif // PARAMDEFAULTS_H
