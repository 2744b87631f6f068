#ifndef DURABLEWRITE_H
#define DURABLEWRITE_H

#include <QString>

#include <functional>

class QFileDevice;

// Writing files through to their disk, every error reported. A file system writes a file back to
// its disk later, and reports a failed write-back (a USB stick that fails or is pulled, a full
// disk) only to an fsync of the file: a copy counts as on the disk once its data and its entry in
// its folder were written through here with no error, and its size read back is the size written.
class DurableWrite
{
public:
    // The call that writes an open file or folder through to its disk, fsync when none is given;
    // returns 0 or -1 with errno set, as fsync does.
    using Sync = std::function<int(int fd)>;

    explicit DurableWrite(Sync sync = {});

    // Writes Qt's buffer of the open file, then the file through. Used before a file written under
    // a temporary name is renamed into place.
    bool syncOpen(QFileDevice& file, QString* why = nullptr) const;

    // Writes the folder through: the entries of the files and folders placed in it.
    bool syncFolder(const QString& folder, QString* why = nullptr) const;

    // Writes the file or folder at path through, whichever it is.
    bool syncEntry(const QString& path, QString* why = nullptr) const;

    // Writes the closed file at path through, then its folder; the file read back must then hold
    // size bytes.
    bool syncFile(const QString& path, qint64 size, QString* why = nullptr) const;

    // True when the file at path holds size bytes, as the file system reads it back.
    static bool hasSize(const QString& path, qint64 size, QString* why = nullptr);

private:
    bool syncPath(const QString& path, bool folder, QString* why) const;
    int sync(int fd) const;

    Sync m_sync;
};

#endif // DURABLEWRITE_H
