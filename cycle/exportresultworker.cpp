#include "cycle/exportresultworker.h"

#include "app/commandrunner.h"
#include "app/usbdisk.h"
#include "cycle/resstatisticsdatabase.h"
#include "cycle/resstatisticsparam.h"
#include "cycle/statisticsclock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

const char* const ExportResultWorker::kExporter = "./vez_net/sheet_writer/sheet_writer";

namespace {

// Texts of the failed steps.
constexpr int kExported = 147;
constexpr int kSheetsFailed = 672;
constexpr int kFolderFailed = 673;
constexpr int kCopyFailed = 674;
constexpr int kNotReleased = 730;
constexpr int kExporterTimeoutMs = 300000;

} // namespace

void ExportResultWorker::work()
{
    qInfo("start export Statistics result work");
    const QString stamp = StatisticsClock::now().toString("yyyy-MM-dd_hh.mm.ss");
    QDir sheets(ResStatisticsDatabase::kStoredFolder);
    // Only this run's workbooks go to the disk.
    for (const QString& old : sheets.entryList({"*.xlsx"}, QDir::Files))
        sheets.remove(old);
    // The exporter reads the databases as last saved: the counts of the minute so far are saved
    // first, as the timer would have saved them.
    if (gpResStatisticsParam)
        gpResStatisticsParam->saveNow();

    int result = kExported;
    const CommandRunner::Result run = CommandRunner::run(QStringList{kExporter} + exporterArguments, kExporterTimeoutMs);
    if (!run.ok()) {
        qWarning("statistics export: %s failed (exit %d): %s", kExporter, run.exitCode, run.output.constData());
        result = kSheetsFailed;
    }
    // Whatever was written goes to the disk, even when some database could not be read.
    const QStringList written = sheets.entryList({"*.xlsx"}, QDir::Files, QDir::Name);
    if (written.isEmpty())
        result = kSheetsFailed;

    QDir disk(usbDisk);
    // The copies on the disk with the sizes they must have.
    QMap<QString, qint64> copies;
    if (!written.isEmpty() && (usbDisk.isEmpty() || !disk.mkpath(stamp))) {
        qWarning("statistics export: folder %s cannot be created on %s", qUtf8Printable(stamp), qUtf8Printable(usbDisk));
        result = kFolderFailed;
    } else {
        for (const QString& name : written) {
            const QString target = disk.filePath(stamp + "/" + name);
            QFile::remove(target);
            if (!QFile::copy(sheets.filePath(name), target)) {
                qWarning("statistics export: %s cannot be copied to %s", qUtf8Printable(name), qUtf8Printable(target));
                result = kCopyFailed;
                continue;
            }
            copies.insert(target, QFileInfo(sheets.filePath(name)).size());
            sheets.remove(name);
        }
    }
    if (!usbDisk.isEmpty() && !ReleaseAU(usbDisk, copies, durable) && result == kExported)
        result = kNotReleased;
    qInfo("statistics export to %s/%s ended with text %d", qUtf8Printable(usbDisk), qUtf8Printable(stamp), result);
    emit finish(result);
}
