#ifndef DATAEXPORT_H
#define DATAEXPORT_H

#include <QDateTime>
#include <QString>

// The data export to the USB disk: the whole application directory is copied into
// "<disk>/<yyyy-MM-dd_hh.mm.ss>/<name of the application directory>", then the raw camera
// frames ("originalimage/cammer<i><j>") are cleared. Touches no widget: it runs on a worker
// thread while the wait dialog shows.
class DataExport
{
public:
    struct Result {
        int text = 0;     // 147 exported; 673 no folder on the disk; 694 the copy failed
        QString folder;   // the export folder on the disk
        bool ok() const { return text == 147; }
    };

    // Copies appDir to disk (every file verified) and, only when all of it was copied, clears the
    // raw frames of the cameras 1..cameras and points 1..points and writes everything through
    // ("sync" through the command layer). A failed copy deletes nothing.
    static Result run(const QString& appDir, const QString& disk, const QDateTime& now, int cameras, int points);

    static QString folderName(const QDateTime& now);
};

#endif // DATAEXPORT_H
