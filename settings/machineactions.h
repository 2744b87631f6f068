#ifndef MACHINEACTIONS_H
#define MACHINEACTIONS_H

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The machine-level actions of the settings window: parameter groups, software update and data
// export through the USB disk, power-off, language, exit, clock and touch calibration. The
// sequences (questions, commit, record entries, flush, the commands) are here; what they need of
// the screen and the main window comes through Host, which the settings window implements over
// its boxes and tests implement with stand-ins. Every outside command goes through the command
// layer, every file change through ParaGroupStore, UpdatePackage or DataExport.
class MachineActions
{
public:
    class Host
    {
    public:
        virtual ~Host();
        // The shared yes/no box; true only when it was answered with yes.
        virtual bool ask(const QString& question) = 0;
        // The shared message box, waited for until it is confirmed.
        virtual void tell(const QString& message) = 0;
        // Commits the settings window's pending edits and saves the live record with gLan. False
        // when the parameter database refused either save.
        virtual bool commitAndSave() = 0;
        // One entry of the operation record.
        virtual void record(const QString& text) = 0;
        // Closes the main window's database connections (waits 500 ms).
        virtual void flushAll() = 0;
        // The pause before a reboot, power-off or exit (1 s).
        virtual void stopWatchdog() = 0;
        // Stops and closes every camera view; then ends the process with code.
        virtual void stopCameras() = 0;
        virtual void exitProgram(int code) = 0;
        // The mounted USB disk, or empty (FindAU).
        virtual QString findDisk() = 0;
        // The package picked in the file dialog that starts in disk; empty when cancelled.
        virtual QString chooseFile(const QString& disk) = 0;
        // The date and time set in the time box; false when the box was cancelled.
        virtual bool chooseTime(QDateTime* chosen) = 0;
        // Runs job on a worker thread behind the wait dialog and returns when it has ended; the
        // GUI thread (and the cycle) keeps running meanwhile.
        virtual void runWaiting(const std::function<void()>& job) = 0;
    };

    // appDir: the application directory, where groups, packages and the export source lie.
    explicit MachineActions(Host& host, const QString& appDir = QStringLiteral("."));

    // ---- system page ----
    void shutDown();
    // lan: the picked language; languages: the number of the combo's items.
    void changeLanguage(int lan, int languages);
    void exitProgram();
    void modifyTime();
    void calibration();

    // ---- parameter groups ----
    // Backs the live parameters up under name (listed: the names in the window's list). Returns
    // the position of the group among the groups after the backup, now the current group, or -1
    // when nothing was stored (also when the parameters could not be saved first).
    int backupGroup(const QString& name, const QStringList& listed);
    // Restores group name, the index-th of the list, and restarts. False when nothing was restored.
    bool restoreGroup(const QString& name, int index);
    // Deletes group name. True when it is gone; a failed delete is told.
    bool deleteGroup(const QString& name);
    void restoreFactorySet();

    // ---- USB disk ----
    void updateApp();
    void exportData();

    // The text of the current language.
    static QString text(int id);
    // "date -s <yyyy-MM-dd hh:mm:ss>" and "hwclock --systohc", each waited for up to 3 s.
    static void setSystemClock(const QDateTime& when);

private:
    // Asks for the USB disk until one is found or the question is declined (empty).
    QString probeDisk(const char* action);
    void flush();
    void reboot();

    Host& host;
    QString appDir;
};

#endif // MACHINEACTIONS_H
