#ifndef ROTATINGLOG_H
#define ROTATINGLOG_H

#include <QByteArray>
#include <QFile>
#include <QString>

// An append-only log file that stays bounded: before a line would take the file past its limit,
// the file becomes the old file (its name followed by ".1"; an older one there goes) and a new
// file is begun. So at most the limit twice (a single line longer than the limit once more) is
// ever on the disk.
class RotatingLog
{
public:
    // The monitoring relay's "relay_agent.log" is held to this many bytes.
    static constexpr qint64 kRelayLimitBytes = 4 * 1024 * 1024;

    RotatingLog(const QString& path, qint64 limitBytes);

    // Opens the file for appending to what it holds.
    bool open();
    QString fileName() const { return m_file.fileName(); }
    static QString oldFileName(const QString& path) { return path + QStringLiteral(".1"); }

    // Appends line and a line break, flushed; turns the file over first when they would not fit.
    bool write(const QByteArray& line);

private:
    void turnOver();

    QFile m_file;
    qint64 m_limit;
};

#endif // ROTATINGLOG_H
