/*
 * Appends lines to a file and looks at its size before each one, so turnOver() runs ahead of the
 * write that would pass the limit. open() must succeed first, as write() refuses a closed file.
 */
#include "app/rotatinglog.h"

RotatingLog::RotatingLog(const QString& path, qint64 limitBytes) : m_file(path), m_limit(limitBytes) {}

bool RotatingLog::open()
{
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void RotatingLog::turnOver()
{
    const QString path = m_file.fileName();
    const QString old = oldFileName(path);
    m_file.close();
    // QFile::rename does not replace an existing file, so the older one has to go first.
    QFile::remove(old);
    // Where the file cannot be renamed, it is begun anew all the same: bounded beats complete.
    const bool kept = QFile::rename(path, old);
    m_file.open(QIODevice::WriteOnly | (kept ? QIODevice::Append : QIODevice::Truncate));
}

bool RotatingLog::write(const QByteArray& line)
{
    if (!m_file.isOpen())
        return false;
    const qint64 size = m_file.size();
    // The 1 is the line break: with limit 100 and size 90, a 9-byte line still fits and a 10-byte
    // one turns the file over. An empty file takes a line of any length.
    if (size > 0 && size + line.size() + 1 > m_limit)
        turnOver();
    const bool ok = m_file.write(line + '\n') == line.size() + 1;
    return m_file.flush() && ok;
}
