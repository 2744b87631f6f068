/*
 * Finds packages by walking the update server's listings and stores a chosen one in the
 * application directory under a "newupdate" name. crawl() starts getNodeInfos(), which fetches a
 * listing and passes it through analysisdata() to parseTrxMembers(); that calls getNodeInfos()
 * again for sub-folders. This recursion shares currentUrl, depth and the set of fetched URLs.
 * downloadPackage() accepts only names the crawl found, so crawl() must run first. It checks the
 * received file, archives the application directory and only then renames the file into place.
 */
#include "settings/versionlibrary.h"

#include "app/commandrunner.h"
#include "network/network.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <atomic>
#include <cstdio>
#include <functional>
#include <unistd.h>

const QStringList VersionLibrary::package = {QStringLiteral("gz"), QStringLiteral("tar"), QStringLiteral("rar")};
// Read in the constructor, so a change affects only objects built afterwards; the waits and
// timeouts below are read at each use.
quint16 VersionLibrary::serverPort = 10440;
int VersionLibrary::listingWaitMs = 1000;
// Limits the whole transfer, while transferTimeoutMs ends one in which no data has moved for that
// long.
int VersionLibrary::downloadWaitMs = 30000;
int VersionLibrary::transferTimeoutMs = 3000;
// 1,800,000 ms, half an hour, for packing the whole application directory.
int VersionLibrary::backupTimeoutMs = 30 * 60 * 1000;

namespace {

// A download in progress lives in the application directory under this prefix; the archive of
// the directory leaves it out, and it never counts as a downloaded package.
const char kPartPrefix[] = ".newupdate-download-";
const char kChecksumSuffix[] = ".sha256";
// Listings read one inside the other: the "V17" folder is looked up in the listing last
// fetched, so a server whose folders name themselves would be crawled without end.
const int kMaxListingDepth = 8;

// Shared by all VersionLibrary objects; it numbers the listing requests so that the "before" and
// "after" log lines can be paired.
std::atomic<qint64> gListingCount{0};

// One HTTP GET of its own manager, its body handed to `sink` as it arrives (a false return ends
// the transfer). The request asks for the body as stored, so its length is the reply's
// Content-Length. An unfinished transfer ends with the object.
class HttpFetch
{
public:
    using Sink = std::function<bool(const QByteArray&)>;

    HttpFetch(const QString& url, Sink sink) : sink(std::move(sink))
    {
        QNetworkRequest request{QUrl(url)};
        request.setTransferTimeout(VersionLibrary::transferTimeoutMs);
        request.setRawHeader("Accept-Encoding", "identity");
        // The manager belongs to the thread that creates this object, so the same class serves the
        // crawl and a download running on a worker thread.
        reply = manager.get(request);
        QObject::connect(reply, &QIODevice::readyRead, reply, [this] { take(); });
    }

    ~HttpFetch()
    {
        if (!reply->isFinished()) {
            // abort() emits signals at once. Without disconnecting first they would call take() on
            // an object that is being destroyed.
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
        }
    }

    // The readyRead handler keeps a pointer to this object, so a copy would not be served by it.
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // Waits in a local event loop until the reply has finished or `ms` have passed.
    bool wait(int ms)
    {
        // A reply that has already finished sends no second signal; entering the loop then would
        // only wait for the timer.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            timer.start(ms);
            loop.exec();
        }
        // The time ran out with the transfer still going; the destructor ends it.
        if (!reply->isFinished())
            return false;
        // Collects what arrived after the last readyRead, so that the sink has seen the whole body
        // before the caller looks at it.
        take();
        return true;
    }

    // A reply such as 204 carries no error either, so fetchChecksum() and downloadPackage()
    // compare status() with 200 as well.
    bool ok() const { return reply->isFinished() && reply->error() == QNetworkReply::NoError && !sinkFailed; }
    int status() const { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    // -1 means that the server announced no length, which differs from an announced 0.
    qint64 declaredLength() const
    {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? length.toLongLong() : -1;
    }
    qint64 received() const { return count; }
    bool failedToStore() const { return sinkFailed; }
    QString errorText() const { return reply->errorString(); }

private:
    void take()
    {
        if (sinkFailed)
            return;
        const QByteArray data = reply->readAll();
        if (data.isEmpty())
            return;
        count += data.size();
        if (!sink(data)) {
            // Set before abort(), whose signals may lead back into take(); the sink is then not
            // called again.
            sinkFailed = true;
            reply->abort();
        }
    }

    QNetworkAccessManager manager;
    QNetworkReply* reply = nullptr;
    Sink sink;
    qint64 count = 0;
    bool sinkFailed = false;
};

// Accepts lower-case digits only, so the caller converts the text first.
bool isSha256Hex(const QByteArray& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The SHA-256 of a "<package>.sha256" file ("<hex>" or "<hex>  <name>"), lower case; empty when
// the file cannot be fetched or holds no such sum.
QByteArray fetchChecksum(const QString& url)
{
    QByteArray text;
    HttpFetch fetch(url, [&text](const QByteArray& data) {
        text += data;
        // Anything longer than 4096 bytes is no checksum file: the false return ends the transfer
        // and makes ok() fail.
        return text.size() <= 4096;
    });
    if (!fetch.wait(VersionLibrary::downloadWaitMs) || !fetch.ok() || fetch.status() != 200) {
        qWarning("checksum file %s could not be fetched: %s", qUtf8Printable(url), qUtf8Printable(fetch.errorText()));
        return QByteArray();
    }
    // simplified() turns line ends and runs of blanks into single blanks, so the first word is the
    // sum in both forms; an empty file gives an empty word, which the next check refuses.
    const QByteArray sum = text.simplified().split(' ').value(0).toLower();
    if (!isSha256Hex(sum)) {
        qWarning("checksum file %s holds no SHA-256", qUtf8Printable(url));
        return QByteArray();
    }
    return sum;
}

} // namespace

VersionLibrary::VersionLibrary(const QString& host, const QString& appDir)
    : host(host), appDir(QDir(appDir).absolutePath())
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(serverPort);
    url.setPath(QStringLiteral("/monitor/"));
    // An empty base stands for "no usable server" and is what crawl() tests. Otherwise it ends in
    // "/", so that names can simply be appended to it.
    if (!host.isEmpty() && url.isValid())
        base = url.toString();
    currentUrl = base;
}

QString VersionLibrary::configuredHost()
{
    const QVariant address = KVN_NETMN::getConfigField(QStringLiteral("serveraddr"));
    // A missing field or one that is not a string gives an empty host, which leaves the base empty
    // too.
    return address.userType() == QMetaType::QString ? address.toString().trimmed() : QString();
}

void VersionLibrary::crawl()
{
    reachable = true;
    currentUrl = base;
    dirNames.clear();
    packageInfos.clear();
    checksums.clear();
    // Must be emptied as well, or a second crawl would take each listing for one already read.
    fetched.clear();
    depth = 0;
    if (base.isEmpty()) {
        // Without a server there is nothing to reach: the caller warns as for a silent one.
        qWarning("no update server: vez_net/config.json names no usable serveraddr (\"%s\")", qUtf8Printable(host));
        reachable = false;
        return;
    }
    getNodeInfos(base);
}

void VersionLibrary::getNodeInfos(QString url)
{
    // The base is read at depth 0 and the deepest listing at depth 7; an eighth level is refused.
    if (fetched.contains(url) || depth >= kMaxListingDepth) {
        qWarning("listing %s not fetched again", qUtf8Printable(url));
        return;
    }
    // Entered before the request, so that a listing that names itself is not followed and a failed
    // one is not tried again.
    fetched.insert(url);
    QByteArray body;
    HttpFetch fetch(url, [&body](const QByteArray& data) {
        body += data;
        return true;
    });
    const qint64 n = ++gListingCount;
    qInfo().noquote() << "kvnbug:" << "*** VersionDownloadDialog::getNodeInfos before" << n;
    // The wait applies to each listing, so a slow server can hold up the crawl for about a second
    // per folder.
    const bool finished = fetch.wait(listingWaitMs);
    qInfo().noquote() << "kvnbug:" << "*** VersionDownloadDialog::getNodeInfos after" << n;
    if (!finished) {
        reachable = false;
        qInfo("error");
        return;
    }
    // A request that ended in an error leaves reachable as it was and skips just this listing; the
    // walk goes on with the next folder.
    if (!fetch.ok()) {
        qInfo("listing %s: %s", qUtf8Printable(url), qUtf8Printable(fetch.errorText()));
        return;
    }
    reachable = true;
    // The listing is taken to end at the first zero byte; what follows is not given to the XML
    // parser.
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    QString text = QString::fromLatin1(body);
    // An <hr> without an end tag is not well-formed XML and would make the whole listing fail to
    // parse.
    text.remove(QStringLiteral("<hr>"));
    // Set before parsing, which builds the packages' URLs from it. It is not put back after a
    // nested call, so it names the listing fetched last.
    currentUrl = url;
    ++depth;
    analysisdata(text);
    --depth;
}

bool VersionLibrary::analysisdata(QString text)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // The listing has to be well-formed XML; one that is not adds neither packages nor folders.
    if (!document.setContent(text.toLocal8Bit(), false, &message, &line, &column)) {
        qDebug().noquote() << "Error: Parse error at line " << line << ", "
                           << "column " << column << ": " << message;
        return false;
    }
    parseTrxMembers(document.documentElement());
    return true;
}

int VersionLibrary::folderOf(const QString& url) const
{
    // The closing "/" keeps folder "pump" from claiming the packages of "pump2". The index found
    // is also the dialog's column.
    for (int i = 0; i < dirNames.size(); ++i)
        if (url.startsWith(base + dirNames.at(i) + QLatin1Char('/')))
            return i;
    return -1;
}

QString VersionLibrary::childUrl(const QString& parentUrl, const QString& name, bool directory) const
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // These characters would end the path component or change its meaning, so a name holding one,
    // such as "a/b" or "a?b", gives no URL.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\?#%").contains(c))
            return QString();
    const QString text = parentUrl + name + (directory ? QStringLiteral("/") : QString());
    const QUrl url(text);
    const QUrl root(base);
    // Checks the assembled URL as Qt reads it: it must stay on the base's scheme, host and port
    // and below its path.
    if (!url.isValid() || url.scheme() != root.scheme() || url.host() != root.host() || url.port() != root.port() ||
        !url.path().startsWith(root.path()) || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return QString();
    // Returns the text as assembled, so that it compares equal with the strings in fetched and
    // with the prefixes in folderOf().
    return text;
}

void VersionLibrary::parseTrxMembers(const QDomElement& root)
{
    // For example "pump/ \r\nV17/ \r\n" splits into "pump", " ", "V17", " " and "": each directory
    // name is followed by a token of one blank.
    QStringList tokens;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement() || node.toElement().tagName() != QLatin1String("body"))
            continue;
        // A listing's text: names end in "/", lines in "\r\n".
        for (const QString& part : node.toElement().text().split(QLatin1Char('/')))
            tokens << part.split(QStringLiteral("\r\n"));
        if (tokens.size() < 2)
            continue;

        // Packages: a token holding "." + suffix names a package up to that suffix. The checksum
        // files beside them are remembered, not offered.
        stu_packageInfos found;
        // The last token is what remains after the final separator and is left out.
        for (int i = 0; i < tokens.size() - 1; ++i) {
            const QString& token = tokens.at(i);
            const int sum = token.lastIndexOf(QLatin1String(kChecksumSuffix));
            if (sum >= 0) {
                // sizeof counts the closing zero, hence the - 1. In "V17.2.tar.gz.sha256  90" the
                // suffix is at 12, so 12 + 7 characters give the checksum's name and the first 12
                // the package's.
                const QString sumName = token.left(sum + int(sizeof kChecksumSuffix) - 1);
                const QString packageUrl = childUrl(currentUrl, sumName.left(sum), false);
                const QString sumUrl = childUrl(currentUrl, sumName, false);
                if (!packageUrl.isEmpty() && !sumUrl.isEmpty())
                    checksums.insert(packageUrl, sumUrl);
                // Without this the ".gz" inside the checksum file's name would make it look like a
                // package.
                continue;
            }
            for (const QString& suffix : package) {
                const int p = token.lastIndexOf(QLatin1Char('.') + suffix);
                if (p < 0)
                    continue;
                // Cuts off what follows the suffix: in "V17.2.rar  4096" the dot is at 5, and 5 +
                // 1 + 3 = 9 characters leave "V17.2.rar".
                const QString name = token.left(p + 1 + suffix.size());
                if (!name.startsWith(QLatin1String("V17")) && !name.startsWith(QLatin1String("v17")))
                    continue;
                const QString url = childUrl(currentUrl, name, false);
                if (url.isEmpty()) {
                    qInfo("package name %s ignored", qUtf8Printable(name));
                    continue;
                }
                found.names << name;
                found.urls << url;
            }
        }
        if (!found.names.isEmpty()) {
            // A package found in "pump/V17/" is counted to the folder "pump", since only the start
            // of the URL is compared.
            found.folder = folderOf(currentUrl);
            packageInfos.append(found);
            // A listing that offers packages ends the walk here; its sub-directories are not
            // visited.
            return;
        }

        // Sub-directories: a name followed by "/" and a single blank. Folders without "V" are
        // columns of their own, found below the base URL; "V17" is looked for below the listing
        // fetched last.
        for (int j = 1; j < tokens.size() - 1; ++j) {
            if (tokens.at(j) != QLatin1String(" "))
                continue;
            const QString d = tokens.at(j - 1);
            if (!d.contains(QLatin1Char('V'))) {
                const QString url = childUrl(base, d, true);
                // A folder already fetched is passed over, so it does not get a second column.
                if (url.isEmpty() || fetched.contains(url)) {
                    qInfo("directory %s ignored", qUtf8Printable(d));
                    continue;
                }
                // Appended before the nested call, because folderOf() must already find the folder
                // when packages turn up below it. A folder whose listing fails thus keeps an empty
                // column.
                dirNames.append(d);
                getNodeInfos(url);
            } else if (d == QLatin1String("V17")) {
                const QString url = childUrl(currentUrl, d, true);
                if (!url.isEmpty())
                    getNodeInfos(url);
            }
        }
    }
}

QString VersionLibrary::targetName(const QString& name)
{
    // Tested first, since "gz" in the loop would match the same name and give "newupdate.gz".
    if (name.endsWith(QLatin1String(".tar.gz")))
        return QStringLiteral("newupdate.tar.gz");
    for (const QString& suffix : package)
        if (name.endsWith(QLatin1Char('.') + suffix))
            return QStringLiteral("newupdate.") + suffix;
    return QString();
}

bool VersionLibrary::downloadPackage(QString name)
{
    QString url;
    for (const stu_packageInfos& info : qAsConst(packageInfos)) {
        const int k = info.names.indexOf(name);
        if (k >= 0) {
            // names and urls are filled together, so the same index gives the package's URL. A
            // name the crawl did not find leaves it empty and is refused below.
            url = info.urls.value(k);
            break;
        }
    }
    const QString target = targetName(name);
    if (url.isEmpty() || target.isEmpty()) {
        qWarning("package %s is not offered", qUtf8Printable(name));
        return false;
    }
    QDir dir(appDir);
    if (!dir.exists()) {
        qInfo("path error");
        return false;
    }

    // A package with a checksum beside it is kept only when it matches.
    QByteArray expected;
    const QString sumUrl = checksumUrl(url);
    if (!sumUrl.isEmpty()) {
        expected = fetchChecksum(sumUrl);
        if (expected.isEmpty()) {
            qWarning("package %s refused: its checksum cannot be read", qUtf8Printable(name));
            return false;
        }
    }

    // Created in the target's own directory so that the later rename stays within one file system.
    // Until then each early return deletes it through the automatic removal.
    QTemporaryFile part(dir.filePath(QLatin1String(kPartPrefix) + QStringLiteral("XXXXXX")));
    if (!part.open()) {
        qInfo("path error");
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    HttpFetch fetch(url, [&part, &hash](const QByteArray& data) {
        // Hashed as the data arrives, which saves reading the finished file again; a short write
        // counts as a failure and ends the transfer.
        hash.addData(data);
        return part.write(data) == data.size();
    });
    if (!fetch.wait(downloadWaitMs)) {
        qInfo("error");
        return false;
    }
    // Asked before ok(), which is false in this case too and would log a storage problem as a
    // network one.
    if (fetch.failedToStore()) {
        qWarning("package %s cannot be written to %s", qUtf8Printable(name), qUtf8Printable(part.fileName()));
        return false;
    }
    if (!fetch.ok() || fetch.status() != 200) {
        qWarning("package %s not downloaded: HTTP %d, %s", qUtf8Printable(name), fetch.status(),
                 qUtf8Printable(fetch.errorText()));
        return false;
    }
    // A body is whole when its Content-Length arrived. A chunked body, or one that ends only with
    // the connection, cannot tell whole from cut off (Qt also finishes a chunked reply without an
    // error when the connection closed before the last chunk and nothing was left to read): only
    // its checksum can.
    if (fetch.declaredLength() >= 0) {
        // The two numbers can be compared because HttpFetch asks for the body without compression.
        if (fetch.received() != fetch.declaredLength()) {
            qWarning("package %s refused: %lld bytes arrived of %lld announced", qUtf8Printable(name),
                     static_cast<long long>(fetch.received()), static_cast<long long>(fetch.declaredLength()));
            return false;
        }
    } else if (expected.isEmpty()) {
        qWarning("package %s refused: the server gave no length of it and offers no checksum beside it",
                 qUtf8Printable(name));
        return false;
    }
    // flush() empties Qt's buffer and fsync() has the data written to the disk, so that a power
    // cut after the rename does not leave an incomplete package under the final name.
    if (!part.flush() || ::fsync(part.handle()) != 0) {
        qWarning("package %s cannot be written to %s", qUtf8Printable(name), qUtf8Printable(part.fileName()));
        return false;
    }
    if (!expected.isEmpty()) {
        // toHex() writes lower case, the form fetchChecksum() returns.
        if (hash.result().toHex() != expected) {
            qWarning("package %s refused: its SHA-256 differs from %s", qUtf8Printable(name), qUtf8Printable(sumUrl));
            return false;
        }
        qInfo("package %s matches its SHA-256", qUtf8Printable(name));
    } else {
        qWarning("package %s is unverified: the server offers no %s%s beside it", qUtf8Printable(name),
                 qUtf8Printable(name), kChecksumSuffix);
    }
    part.close();

    // The running application directory is archived before anything of it changes; the earlier
    // archives go only once the new one exists.
    const QString archive = backUpPackage();
    if (archive.isEmpty()) {
        qWarning("package %s not stored: the application directory could not be archived", qUtf8Printable(name));
        return false;
    }
    deleteBackupFile(archive);

    const QString targetPath = dir.filePath(target);
    // rename() replaces an existing package of that name in one step, whereas QFile::rename()
    // would refuse to.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        qInfo("path error");
        return false;
    }
    // The temporary file has become the package, so its automatic removal is switched off, but
    // only after the rename has succeeded.
    part.setAutoRemove(false);
    // Temporary files are created for the owner alone; this makes the package readable by everyone
    // and writable by the owner, mode 0644.
    QFile::setPermissions(targetPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Runs last, so that packages with another suffix, such as an older "newupdate.rar", go only
    // when the new one is in place.
    deleteFile(targetPath);
    qInfo("package %s stored as %s", qUtf8Printable(name), qUtf8Printable(targetPath));
    return true;
}

QString VersionLibrary::backUpPackage()
{
    const QFileInfo app(appDir);
    if (!app.isDir()) {
        qInfo("no application directory %s to archive", qUtf8Printable(appDir));
        return QString();
    }
    // The archive is put beside the application directory, not into it, so tar does not pack its
    // own output: "/opt/app" gives "/opt/app-<time>.tar.gz".
    const QString parent = app.absolutePath();
    const QString archive = QStringLiteral("%1/%2-%3.tar.gz")
                                .arg(parent, app.fileName(),
                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh:mm:ss")));
    // Written under a provisional name, so that an archive cut short never carries the final one.
    const QString partial = archive + QStringLiteral(".part");
    QFile::remove(partial);
    // The time in the name contains colons, which tar would take for the mark of a remote host
    // without --force-local. -C with the bare directory name keeps the stored paths relative to
    // the parent.
    const CommandRunner::Result result = CommandRunner::run(
        {QStringLiteral("tar"), QStringLiteral("--force-local"), QStringLiteral("-zcf"), partial, QStringLiteral("-C"),
         parent, QStringLiteral("--exclude=") + QLatin1String(kPartPrefix) + QLatin1Char('*'), app.fileName()},
        backupTimeoutMs);
    // tar ends with 1 when a file changed while it was read (the running program keeps writing
    // its records); the archive is whole all the same.
    const bool written = result.started && result.finished && (result.exitCode == 0 || result.exitCode == 1) &&
                         QFileInfo(partial).size() > 0;
    // The final name is given only to a complete, non-empty archive; otherwise the rest is removed
    // and the empty result makes downloadPackage() stop.
    if (!written || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(archive).constData()) != 0) {
        qWarning("archive %s failed (exit %d): %s", qUtf8Printable(archive), result.exitCode,
                 result.output.left(2000).constData());
        QFile::remove(partial);
        return QString();
    }
    if (result.exitCode == 1)
        qInfo("archive %s: %s", qUtf8Printable(archive), result.output.left(2000).constData());
    qInfo("application directory archived as %s", qUtf8Printable(archive));
    return archive;
}

void VersionLibrary::deleteBackupFile(const QString& keep)
{
    const QFileInfo app(appDir);
    QDir parent(app.absolutePath());
    if (!parent.exists())
        return;
    // The hyphen keeps the archives of a directory such as "app2" out of the clean-up for "app".
    const QString prefix = app.fileName() + QLatin1Char('-');
    for (const QFileInfo& entry : parent.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = entry.fileName();
        // The time stamp itself is not checked, so other files named like "app-old.tar.gz" are
        // removed too. As the suffix need only occur in the name, so are left-over ".tar.gz.part"
        // files.
        if (name.contains(QLatin1String(".tar.gz")) && name.startsWith(prefix) && entry.absoluteFilePath() != keep)
            if (parent.remove(name))
                qInfo("earlier archive %s removed", qUtf8Printable(entry.absoluteFilePath()));
    }
}

void VersionLibrary::deleteFile(const QString& keep)
{
    QDir dir(appDir);
    if (!dir.exists())
        return;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files)) {
        // Compares the part before the first dot: "newupdate.tar.gz" and "newupdate.zip" match,
        // "newupdate2.zip" does not.
        if (entry.fileName().section(QLatin1Char('.'), 0, 0) == QLatin1String("newupdate") &&
            entry.absoluteFilePath() != keep)
            if (dir.remove(entry.fileName()))
                qInfo("earlier package %s removed", qUtf8Printable(entry.absoluteFilePath()));
    }
}
