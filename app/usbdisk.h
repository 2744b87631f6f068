#ifndef USBDISK_H
#define USBDISK_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// The USB stick on the fixed mount point /mnt.

// Finds the stick among the block devices that blkid lists (a FAT, NTFS or exFAT partition that
// is not on the disk of the ext4 system partition), unmounts whatever is on /mnt, mounts the
// stick there and returns "/mnt" when /proc/mounts then shows it; otherwise an empty text.
//
// While MOULDMON_USB_DIR names a folder, that folder stands for the mounted stick: FindAU returns
// it (an empty text when it is no folder) without looking for a device or mounting anything.
QString FindAU();

// FindAU with another mount table than /proc/mounts.
QString FindAUWith(const QString& mountsFile);

// Writes everything through to the disk found by FindAU ("sync") and unmounts it, so that it can
// be pulled; the folder of MOULDMON_USB_DIR is only synced. False when the sync or the unmount
// failed (the files on the disk may then be incomplete); the unmount is tried after a failed
// sync all the same.
bool ReleaseAU(const QString& mountPoint);

// The candidates of a blkid listing, in blkid's order (only plain /dev paths).
QStringList FindAUCandidates(const QByteArray& blkidOutput);

// Mounts /dev/sdb1, or else /dev/sdc1, on /mnt; true when one of them could be mounted.
bool FindU_ByManual();

#endif // USBDISK_H
