// Finding and mounting the USB stick, with a fixture blkid and mount table; the mount commands
// are only recorded by the command layer.
#include "app/usbdisk.h"
#include "testmain.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

class FindAUTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldPath = qgetenv("PATH");
        // A blkid of our own that prints the fixture listing.
        QFile script(dir.filePath("blkid"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncat \"" + dir.filePath("blkid.txt").toLocal8Bit() + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toLocal8Bit() + ":" + oldPath);
        qputenv("MOULDMON_COMMAND_LOG", dir.filePath("commands.log").toLocal8Bit());
    }

    void TearDown() override
    {
        qputenv("PATH", oldPath);
        qunsetenv("MOULDMON_COMMAND_LOG");
    }

    void write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QByteArray commands()
    {
        QFile f(dir.filePath("commands.log"));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    QString run(const QByteArray& blkid, const QByteArray& mounts)
    {
        write("blkid.txt", blkid);
        write("mounts", mounts);
        QFile::remove(dir.filePath("commands.log"));
        return FindAUWith(dir.filePath("mounts"));
    }

    QTemporaryDir dir;
    QByteArray oldPath;
};

const QByteArray kSystemThenStick =
    "/dev/sda1: UUID=\"AB12\" TYPE=\"vfat\" PARTUUID=\"1\"\n"
    "/dev/sda2: UUID=\"0f3e\" TYPE=\"ext4\" PARTUUID=\"2\"\n"
    "/dev/sdb1: LABEL=\"STICK\" UUID=\"CD34\" TYPE=\"vfat\" PARTUUID=\"3\"\n";

} // namespace

TEST_F(FindAUTest, MountsTheStickOutsideTheSystemDisk)
{
    EXPECT_EQ(run(kSystemThenStick, "/dev/sda2 / ext4 rw 0 0\n/dev/sdb1 /mnt vfat rw 0 0\n"), "/mnt");
    // /mnt was in use once: one unmount, then the mount.
    EXPECT_EQ(commands(), QByteArray("umount /mnt\nmount /dev/sdb1 /mnt\n"));
}

TEST_F(FindAUTest, NotShownOnMntAfterTheMountIsNoStick)
{
    EXPECT_EQ(run(kSystemThenStick, "/dev/sda2 / ext4 rw 0 0\n"), "");
    EXPECT_EQ(commands(), QByteArray("mount /dev/sdb1 /mnt\n"));
}

TEST_F(FindAUTest, UnmountsAsOftenAsMntIsListed)
{
    EXPECT_EQ(run(kSystemThenStick, "/dev/sdc1 /mnt vfat rw 0 0\n/dev/sdb1 /mnt vfat rw 0 0\n"),
              "/mnt");
    EXPECT_EQ(commands(), QByteArray("umount /mnt\numount /mnt\nmount /dev/sdb1 /mnt\n"));
}

TEST_F(FindAUTest, CandidatesFollowTheSystemDiskAndBlkidOrder)
{
    struct Case {
        const char* blkid;
        QStringList expected;
    };
    const Case cases[] = {
        // The stick listed before the system partition is not known to be outside it.
        {"/dev/sdb1: TYPE=\"vfat\"\n/dev/sda1: TYPE=\"vfat\"\n/dev/sda2: TYPE=\"ext4\"\n", {}},
        // Two sticks: both, the first listed first.
        {"/dev/sda2: TYPE=\"ext4\"\n/dev/sdb1: TYPE=\"vfat\"\n/dev/sdc1: TYPE=\"vfat\"\n",
         {"/dev/sdb1", "/dev/sdc1"}},
        // NTFS and exFAT are taken like FAT; an ext4 stick is taken for a system disk.
        {"/dev/sda2: TYPE=\"ext4\"\n/dev/sdb1: TYPE=\"ntfs\"\n/dev/sdc1: TYPE=\"exfat\"\n"
         "/dev/sdd1: TYPE=\"ext4\"\n/dev/sde1: TYPE=\"vfat\"\n",
         {"/dev/sdb1", "/dev/sdc1", "/dev/sde1"}},
        // Partition digits are cut from the system disk name: /dev/nvme0n1p2 gives /dev/nvme0n1p.
        {"/dev/nvme0n1p2: TYPE=\"ext4\"\n/dev/nvme0n1p1: TYPE=\"vfat\"\n/dev/sda1: TYPE=\"vfat\"\n",
         {"/dev/sda1"}},
        // Only partitions of the system disk.
        {"/dev/sda2: TYPE=\"ext4\"\n/dev/sda1: TYPE=\"vfat\"\n", {}},
        // Names that are not plain /dev paths never reach mount.
        {"/dev/sda2: TYPE=\"ext4\"\n-o/dev/sdb1: TYPE=\"vfat\"\n/dev/../etc/x: TYPE=\"vfat\"\n"
         "/tmp/img: TYPE=\"vfat\"\n/dev/sd b1: TYPE=\"vfat\"\n/dev/sdf1: TYPE=\"vfat\"\n",
         {"/dev/sdf1"}},
        // A type word without its quotation marks is not a type.
        {"/dev/sda2: TYPE=\"ext4\"\n/dev/sdb1: TYPE=vfat\n", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAUCandidates(c.blkid), c.expected) << c.blkid;
}

TEST_F(FindAUTest, NothingToMountRunsNoCommand)
{
    EXPECT_EQ(run("/dev/sda2: TYPE=\"ext4\"\n", "/dev/sdb1 /mnt vfat rw 0 0\n"), "");
    EXPECT_EQ(run("", "/dev/sdb1 /mnt vfat rw 0 0\n"), "");
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(FindAUTest, UnreadableMountTableGivesNoStickAndNoUnmount)
{
    write("blkid.txt", kSystemThenStick);
    EXPECT_EQ(FindAUWith(dir.filePath("no-such-mounts")), "");
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(FindAUTest, ManualVariantTriesSdb1ThenSdc1)
{
    QFile::remove(dir.filePath("commands.log"));
    EXPECT_TRUE(FindU_ByManual()); // recorded commands count as done
    EXPECT_EQ(commands(), QByteArray("umount /mnt\nmount /dev/sdb1 /mnt\n"));
}

TEST_F(FindAUTest, ReleaseReportsAFailedSyncOrUnmount)
{
    // Run, not recorded: sync and umount of our own with the exit codes of each case.
    qunsetenv("MOULDMON_COMMAND_LOG");
    const struct {
        int sync;
        int umount;
        bool seamFolder;  // MOULDMON_USB_DIR names the stick: it is only synced
        bool released;
    } cases[] = {
        {0, 0, false, true}, {1, 0, false, false}, {0, 32, false, false},
        {0, 32, true, true}, {1, 0, true, false},
    };
    for (const auto& c : cases) {
        for (const char* tool : {"sync", "umount"}) {
            write(tool, QByteArray("#!/bin/sh\necho \"$0 $*\" >> \"") + dir.filePath("ran").toLocal8Bit() + "\"\nexit "
                            + QByteArray::number(QByteArray(tool) == "sync" ? c.sync : c.umount) + "\n");
            QFile(dir.filePath(tool)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QFile::remove(dir.filePath("ran"));
        const QString stick = dir.filePath("stick");
        if (c.seamFolder)
            qputenv("MOULDMON_USB_DIR", stick.toLocal8Bit());
        EXPECT_EQ(ReleaseAU(stick), c.released) << c.sync << " " << c.umount << " " << c.seamFolder;
        qunsetenv("MOULDMON_USB_DIR");
        // The unmount is tried after a failed sync as well.
        QFile ran(dir.filePath("ran"));
        ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
        EXPECT_EQ(ran.readAll().count("umount " + stick.toLocal8Bit()), c.seamFolder ? 0 : 1);
    }
}

TEST_F(FindAUTest, ReleaseWritesTheFilesAndTheFoldersNamingThemThroughFirst)
{
    // sync and umount run, not recorded, and both exit 0 as on a stick whose write-back failed.
    qunsetenv("MOULDMON_COMMAND_LOG");
    for (const char* tool : {"sync", "umount"}) {
        write(tool, QByteArray("#!/bin/sh\necho \"") + tool + " $*\" >> \"" + dir.filePath("ran").toLocal8Bit() + "\"\n");
        QFile(dir.filePath(tool)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString stick = QDir(dir.path()).canonicalPath() + "/stick";
    const QString folder = stick + "/2024-05-09_10.20.00";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(folder + "/a.xlsx", "first"));
    ASSERT_TRUE(writeFile(folder + "/b.xlsx", "second book"));
    const QMap<QString, qint64> written{{folder + "/a.xlsx", 5}, {folder + "/b.xlsx", 11}};
    const struct {
        const char* what;
        std::function<bool(const QString&)> fails;
        QMap<QString, qint64> files;
        bool released;
    } cases[] = {
        {"written through", [](const QString&) { return false; }, written, true},
        {"a workbook", [](const QString& p) { return p.endsWith("/b.xlsx"); }, written, false},
        {"the folder of the workbooks", [&](const QString& p) { return p == folder; }, written, false},
        {"the stick's folder naming it", [&](const QString& p) { return p == stick; }, written, false},
        {"a workbook read back shorter", [](const QString&) { return false; },
         {{folder + "/a.xlsx", 5}, {folder + "/b.xlsx", 12}}, false},
        {"a workbook gone", [](const QString&) { return false; }, {{folder + "/c.xlsx", 0}}, false},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.filePath("ran"));
        QStringList synced;
        EXPECT_EQ(ReleaseAU(stick, c.files, DurableWrite(failingSync(c.fails, &synced))), c.released) << c.what;
        // Both workbooks, their folder and the stick's folder that names it.
        if (c.files == written) {
            for (const QString& p : {folder + "/a.xlsx", folder + "/b.xlsx", folder, stick})
                EXPECT_TRUE(synced.contains(p)) << c.what << " " << qPrintable(p);
        }
        EXPECT_EQ(readFile(dir.filePath("ran")), "sync \numount " + stick.toLocal8Bit() + "\n") << c.what;
    }
}

int main(int argc, char** argv)
{
    return runQtTests<QCoreApplication>(argc, argv);
}
