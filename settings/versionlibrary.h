#ifndef VERSIONLIBRARY_H
#define VERSIONLIBRARY_H

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QDomElement;

// The packages of one listing that holds packages: names as listed and their download URLs,
// index-aligned, and the folder (index in dirNames) whose tree holds the listing, -1 for a
// listing outside every folder.
struct stu_packageInfos {
    QStringList names;
    QStringList urls;
    int folder = -1;
};

// The update server's package library, without any widget: crawls the server's HTML directory
// listings (http://<serveraddr>:10440/monitor/) into directory names and package groups, and
// downloads a chosen package into the application directory, where the machine's start-up
// installs it as "newupdate" + suffix at the next boot.
//
// Every wait runs in a local event loop of the calling thread, so the library can be used from
// the GUI thread (the crawl) as well as from a worker thread (the download).
//
// A download is kept only when it is whole and, where the listing offers "<package>.sha256"
// beside it, when its SHA-256 matches. Whole means: all bytes of its Content-Length. A chunked
// reply, or one whose end only the closed connection marks, is kept only when its checksum
// matches: Qt ends a chunked reply whose connection closed before its last chunk as complete when
// nothing was left to read, so the chunked coding alone cannot tell whole from cut off. It goes to a temporary file in the application directory;
// before it replaces the earlier package the application directory is archived beside itself
// ("<parent>/bin-RUV-yyyy-MM-dd-hh:mm:ss.tar.gz"), and the earlier archives are removed only once
// the new one exists.
class VersionLibrary
{
public:
    // Suffixes of package files, in the order they are looked for.
    static const QStringList package;
    // Server port and waits; tests lengthen the waits so a loaded machine does not time out.
    static quint16 serverPort;
    static int listingWaitMs;      // each listing
    static int downloadWaitMs;     // a whole package (or its checksum file)
    static int transferTimeoutMs;  // a transfer that stalls this long ends
    static int backupTimeoutMs;    // the archive of the application directory

    // host: the update server; appDir: the application directory (its parent takes the archives).
    VersionLibrary(const QString& host, const QString& appDir);

    // The server named by "serveraddr" of ./vez_net/config.json; empty when it names none.
    static QString configuredHost();

    QString baseUrl() const { return base; }
    QString applicationDir() const { return appDir; }

    // reachable = true, currentUrl = the base URL, then the whole crawl from the base listing.
    void crawl();
    // Fetches one listing and parses it (which may crawl further).
    void getNodeInfos(QString url);
    // Parses a listing page as XML; true when it parsed.
    bool analysisdata(QString text);
    // Packages of the page or, when it has none, its sub-directories (crawled).
    void parseTrxMembers(const QDomElement& root);

    // Downloads the named package, checks it, archives the application directory and stores
    // the package as "newupdate" + its suffix. True when the package is in place.
    bool downloadPackage(QString name);
    // Removes the earlier archives of the application directory from its parent, but `keep`.
    void deleteBackupFile(const QString& keep = QString());
    // Archives the application directory; the archive's path, empty when it failed.
    QString backUpPackage();
    // Removes the earlier downloaded packages ("newupdate.*") of the application directory, but
    // `keep`.
    void deleteFile(const QString& keep = QString());

    // The file name a package is stored under: "newupdate" + its real suffix (".tar.gz" for
    // "V17.0.1.tar.gz", ".rar" for "V17.0.1.rar", ".gz" for "V17tar.gz").
    static QString targetName(const QString& name);
    // The checksum file's URL for a package URL, empty when its listing offered none.
    QString checksumUrl(const QString& packageUrl) const { return checksums.value(packageUrl); }

    bool reachable = true;
    QString currentUrl;
    QStringList dirNames;
    QList<stu_packageInfos> packageInfos;

private:
    // The folder (index in dirNames) whose tree holds the listing at url; -1 for none.
    int folderOf(const QString& url) const;
    // parentUrl + name (+ "/" for a directory) when that stays in the server's folder, else empty.
    QString childUrl(const QString& parentUrl, const QString& name, bool directory) const;
    void crawlDirectory(const QString& url);

    QString host;
    QString appDir;
    QString base;
    QHash<QString, QString> checksums; // package URL -> its ".sha256" URL
    QSet<QString> fetched;             // listings fetched in this crawl
    int depth = 0;                     // listings being read, one inside the other
};

#endif // VERSIONLIBRARY_H
