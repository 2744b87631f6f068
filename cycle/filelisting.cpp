/*
 * Collects the files of a folder tree by depth-first recursion and sorts such a list by
 * modification time.
 */
#include "cycle/filelisting.h"

#include <QDateTime>
#include <QDir>
#include <QSet>

#include <algorithm>

namespace {

void listFiles(QList<QFileInfo>& list, const QString& dir, QSet<QString>& entered)
{
    // Links are resolved here, so two routes to one folder give the same key; a missing folder
    // gives an empty path.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    if (canonical.isEmpty() || entered.contains(canonical))
        return;  // missing, or reached a second time through a link
    entered.insert(canonical);
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            listFiles(list, entry.absoluteFilePath(), entered);
        else
            list.append(QFileInfo(entry.absoluteFilePath()));
    }
}

} // namespace

void FoundAllFile(QList<QFileInfo>& list, QString dir)
{
    // The set lives for one call, so listing the same folder twice appends its files twice.
    QSet<QString> entered;
    listFiles(list, dir, entered);
}

void SortFileByTime(QList<QFileInfo>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
}
