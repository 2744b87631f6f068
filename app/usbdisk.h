#ifndef USBDISK_H
#define USBDISK_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// The USB stick on the fixed mount point /mnt.

// Finds the stick among the block devices that blkid lists (a FAT, NTFS or exFAT partition that
// is not on the disk of the ext4 system partition), unmounts whatever is on /mnt, mounts the
// stick there and returns "/mnt" when /proc/mounts then shows it; otherwise an empty text.
QString FindAU();

// FindAU with another mount table than /proc/mounts.
QString FindAUWith(const QString& mountsFile);

// The candidates of a blkid listing, in blkid's order (only plain /dev paths).
QStringList FindAUCandidates(const QByteArray& blkidOutput);

// Mounts /dev/sdb1, or else /dev/sdc1, on /mnt; true when one of them could be mounted.
bool FindU_ByManual();

#endif // USBDISK_H
