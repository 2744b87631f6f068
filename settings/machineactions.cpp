/*
 * Runs the machine-level sequences on top of Host, the command runner and the file classes.
 * Declining the first question ends an action before it changes anything. Where an action saves
 * parameters or writes a record entry, it does so before flushAll closes the database connections,
 * and a restart is requested as the last step. Actions that replace files on disk run sync before
 * that restart.
 */
#include "settings/machineactions.h"

#include "app/commandrunner.h"
#include "app/globals.h"
#include "app/wizardpara.h"
#include "settings/dataexport.h"
#include "settings/paragroupstore.h"
#include "settings/updatepackage.h"

#include <QDir>
#include <QThread>

namespace {

// Ten minutes, because the operator works through the calibration while the call waits.
constexpr int kCalibrationTimeoutMs = 10 * 60 * 1000;
constexpr int kClockTimeoutMs = 3000;
// A restore that failed and could not put back all it changed, naming what it changed.
constexpr int kRestoreChanged = 721;
// Like the two numbers around it, a row of gaLanStr that is shown through text().
constexpr int kDeleteFailed = 722;
// A backup refused because the parameters could not be saved.
constexpr int kBackupNotMade = 723;

} // namespace

MachineActions::Host::~Host() = default;

// The host is kept by reference and must outlive this object.
MachineActions::MachineActions(Host& host, const QString& appDir) : host(host), appDir(appDir)
{
}

QString MachineActions::text(int id)
{
    // The language is limited to columns 0 to 3, so a gLan of 5 reads column 3; id is not checked
    // and must be a valid row.
    return gaLanStr[id][qBound(0, gLan, 3)];
}

void MachineActions::setSystemClock(const QDateTime& when)
{
    // Date and time form one list element, so the space between them does not split the argument.
    CommandRunner::run({QStringLiteral("date"), QStringLiteral("-s"), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                       kClockTimeoutMs);
    // Copies the system time just set into the hardware clock, so it must come second; otherwise
    // the new time would be lost at the restart.
    CommandRunner::run({QStringLiteral("hwclock"), QStringLiteral("--systohc")}, kClockTimeoutMs);
}

void MachineActions::flush()
{
    // The pause comes first, then the connections close; callers finish their saves and record
    // entries before calling this.
    host.stopWatchdog();
    host.flushAll();
}

void MachineActions::reboot()
{
    CommandRunner::run({QStringLiteral("reboot")});
}

// ---- system page ----

void MachineActions::shutDown()
{
    if (!host.ask(text(291)))
        return;
    host.commitAndSave();
    host.record(text(292));
    flush();
    // Not a chance to cancel: yes restarts and no powers off through runlevel 0, as the
    // connections are already closed.
    if (host.ask(text(293)))
        reboot();
    else
        CommandRunner::run({QStringLiteral("init"), QStringLiteral("0")});
}

void MachineActions::changeLanguage(int lan, int languages)
{
    // Picking the current language, or an index outside the combo's items, does nothing and asks
    // nothing.
    if (lan == gLan || lan < 0 || lan >= languages)
        return;
    if (!host.ask(text(318)))
        return;
    // Recorded in the old language; the new one is stored with the parameters (row system2).
    host.record(text(319));
    // Set before the save, which stores gLan; set afterwards, the program would restart in the old
    // language.
    gLan = lan;
    host.commitAndSave();
    flush();
    reboot();
}

void MachineActions::exitProgram()
{
    if (!host.ask(text(294)))
        return;
    host.record(text(295));
    host.commitAndSave();
    // Waits for the operator's confirmation, so the message is read before the cameras stop and
    // the process ends.
    host.tell(text(296));
    host.stopCameras();
    host.exitProgram(0);
}

void MachineActions::modifyTime()
{
    QDateTime when;
    if (!host.chooseTime(&when))
        return;
    if (!host.ask(text(402)))
        return;
    // The clock changes before the save and the record entry, so a time they take from the system
    // is already the new one.
    setSystemClock(when);
    host.commitAndSave();
    host.record(text(401));
    flush();
    QThread::sleep(1);
    reboot();
}

void MachineActions::calibration()
{
    // The path is relative to the working directory, not to appDir.
    CommandRunner::run({QStringLiteral("./tsc")}, kCalibrationTimeoutMs);
    host.flushAll();
    reboot();
}

// ---- parameter groups ----

int MachineActions::backupGroup(const QString& name, const QStringList& listed)
{
    const ParaGroupStore store(appDir);
    const ParaGroupStore::NameCheck check = ParaGroupStore::checkName(name);
    if (check != ParaGroupStore::NameOk) {
        host.tell(text(ParaGroupStore::refusalText(check)));
        return -1;
    }
    if (!host.ask(text(283)))
        return -1;
    // The group holds the parameters as just edited, and only when they are stored.
    if (!host.commitAndSave()) {
        host.tell(text(kBackupNotMade));
        return -1;
    }
    // Asked only when the name is already listed. Declining keeps the existing group, but the
    // parameters saved above stay saved.
    if (listed.contains(name) && !host.ask(text(284)))
        return -1;
    if (!store.backup(name, numCamera, gDNum)) {
        host.tell(text(691));
        return -1;
    }
    // Looked up after the backup, because a new group can shift the positions that the caller's
    // list shows.
    const int index = store.groups().indexOf(name);
    gpWPara->paraGroup = index;
    gpWPara->SaveAddFile();
    return index;
}

bool MachineActions::restoreGroup(const QString& name, int index)
{
    const ParaGroupStore store(appDir);
    const ParaGroupStore::NameCheck check = ParaGroupStore::checkName(name);
    if (check != ParaGroupStore::NameOk) {
        host.tell(text(ParaGroupStore::refusalText(check)));
        return false;
    }
    if (!host.ask(text(285)))
        return false;
    QStringList changed;
    // The record entry is written once the group is in place (sysadd.txt holds its index), before
    // the restore is closed: a restore cut off later is finished at the next start.
    if (!store.restore(name, numCamera, gDNum, index, [&] { host.record(text(286).arg(name)); }, &changed)) {
        // A restore that could not put back everything it changed says what it changed.
        host.tell(changed.isEmpty() ? text(691) : text(kRestoreChanged).arg(changed.join(QStringLiteral(", "))));
        return false;
    }
    // The restore was given the index itself, so only the live record is brought in line here.
    // commitAndSave is not called on this path, since saving the live record could overwrite the
    // restored parameters.
    gpWPara->paraGroup = index;
    // Has the system write its cached file data to disk before the restart.
    CommandRunner::run({QStringLiteral("sync")});
    host.flushAll();
    reboot();
    return true;
}

bool MachineActions::deleteGroup(const QString& name)
{
    const ParaGroupStore::NameCheck check = ParaGroupStore::checkName(name);
    if (check != ParaGroupStore::NameOk) {
        host.tell(text(ParaGroupStore::refusalText(check)));
        return false;
    }
    if (!host.ask(text(287)))
        return false;
    if (!ParaGroupStore(appDir).remove(name)) {
        host.tell(text(kDeleteFailed));
        return false;
    }
    return true;
}

void MachineActions::restoreFactorySet()
{
    if (!host.ask(text(551) + QLatin1Char('?')))
        return;
    // When this fails, the operator is told and the machine keeps running without a restart.
    if (!ParaGroupStore(appDir).stageFactoryReset()) {
        host.tell(text(692));
        return;
    }
    CommandRunner::run({QStringLiteral("sync")});
    reboot();
}

// ---- USB disk ----

QString MachineActions::probeDisk(const char* action)
{
    while (true) {
        const QString disk = host.findDisk();
        qInfo("%s FindAU: %s", action, qUtf8Printable(disk));
        if (!disk.isEmpty())
            return disk;
        // Yes searches again, for example after the disk was plugged in; no ends the loop with an
        // empty path, which callers take as a cancel. The action name only goes into the log.
        if (!host.ask(text(320)))
            return {};
    }
}

void MachineActions::updateApp()
{
    const QString disk = probeDisk("SlotUpdateApp");
    if (disk.isEmpty())
        return;
    host.tell(text(668));
    const QString file = host.chooseFile(disk);
    // A cancelled dialog gives an empty name; names of one or two characters are treated the same
    // way.
    if (file.size() <= 2)
        return;
    if (!host.ask(text(323)))
        return;
    host.stopWatchdog();
    if (UpdatePackage::targetName(file).isEmpty())
        return;
    bool installed = false;
    // runWaiting returns only when the job has ended, so the job may write to this local variable
    // by reference.
    host.runWaiting([&] { installed = UpdatePackage::install(file, appDir); });
    // A failed install leaves before flushAll, so the program goes on running with its connections
    // open.
    if (!installed) {
        host.tell(text(693));
        return;
    }
    host.flushAll();
    UpdatePackage::installSystemFiles(appDir);
    CommandRunner::run({QStringLiteral("sync")});
    reboot();
}

void MachineActions::exportData()
{
    if (!host.ask(text(324)))
        return;
    const QString disk = probeDisk("SlotExportData");
    if (disk.isEmpty())
        return;
    // The time and both counts are copied before the job starts, because the GUI thread keeps
    // running meanwhile and the export should work with fixed values.
    const QDateTime now = QDateTime::currentDateTime();
    const int cameras = numCamera;
    const int points = gDNum;
    DataExport::Result result;
    host.runWaiting([&] { result = DataExport::run(appDir, disk, now, cameras, points); });
    // The result carries the number of its own message, so success and failure are both told here.
    host.tell(text(result.text));
}
