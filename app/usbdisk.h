#ifndef USBDISK_H
#define USBDISK_H

#include "app/durablewrite.h"

#include <QByteArray>
#include <QMap>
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

// Writes the files written to the disk found by FindAU through to it with durable (files: each
// path with the size written to it), each with the folders that name it up to mountPoint, and
// reads each back at its size; then "sync" and the unmount, so that the disk can be pulled; the
// folder of MOULDMON_USB_DIR is not unmounted. False when a file or folder could not be written
// through or read back, or the sync or the unmount failed (the files on the disk may then be
// incomplete); the unmount is tried after a failure all the same.
bool ReleaseAU(const QString& mountPoint, const QMap<QString, qint64>& files = {},
               const DurableWrite& durable = DurableWrite());

// The candidates of a blkid listing, in blkid's order (only plain /dev paths).
QStringList FindAUCandidates(const QByteArray& blkidOutput);

// Mounts /dev/sdb1, or else /dev/sdc1, on /mnt; true when one of them could be mounted.
bool FindU_ByManual();

#endif // USBDISK_H
