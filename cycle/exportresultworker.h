#ifndef EXPORTRESULTWORKER_H
#define EXPORTRESULTWORKER_H

#include "app/durablewrite.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The statistics export, run on a thread of its own: the statistics database thread saves the
// counts so far, the spreadsheet exporter "./vez_net/sheet_writer/sheet_writer" writes one
// workbook per statistics database into "./ResStatistics", and the workbooks move into a folder
// named by the date and time on the USB disk, which is then synced and released.
class ExportResultWorker : public QObject
{
    Q_OBJECT
public:
    static const char* const kExporter;

    // Set in the GUI thread before each export: the USB disk's folder (FindAU) and the
    // exporter's arguments.
    QString usbDisk;
    QStringList exporterArguments;
    // How the workbooks are written through to the disk.
    DurableWrite durable;

signals:
    // textId: the text to show, 147 when everything was exported, otherwise the failed step's
    // (730 when only the disk could not be synced or released).
    void finish(int textId);

public slots:
    void work();
};

#endif // EXPORTRESULTWORKER_H
