#ifndef DATAEXPORT_H
#define DATAEXPORT_H

#include "app/durablewrite.h"

#include <QDateTime>
#include <QString>

// The data export to the USB disk: the whole application directory is copied into
// "<disk>/<yyyy-MM-dd_hh.mm.ss>/<name of the application directory>", then the raw camera
// frames ("originalimage/cammer<i><j>") that were exported are deleted. Touches no widget: it
// runs on a worker thread while the wait dialog shows, beside the cycle, which goes on writing
// frames and databases meanwhile.
class DataExport
{
public:
    struct Result {
        // 147 exported; 673 no folder on the disk; 694 the copy failed; 731 the copy could not be
        // written through to the disk
        int text = 0;
        QString folder;   // the export folder on the disk
        bool ok() const { return text == 147; }
    };

    // Copies appDir to disk (every file verified; SQLite databases as consistent snapshots, their
    // journals left out) and writes every file and folder of the copy through to the disk with
    // durable (then "sync" through the command layer), each copy read back at the size written.
    // Only when all of it was copied and written through, deletes the raw frames of the cameras
    // 1..cameras and points 1..points that were copied whole and have not changed since; frames
    // written during the export stay for the next one. A failed copy or write-through deletes
    // nothing.
    static Result run(const QString& appDir, const QString& disk, const QDateTime& now, int cameras, int points,
                      const DurableWrite& durable = DurableWrite());

    static QString folderName(const QDateTime& now);
};

#endif // DATAEXPORT_H
