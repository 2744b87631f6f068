// The update server's package library against the tests' own server on 127.0.0.1:10440: the
// crawl of the listings, and downloads that are stored only whole and checked, after the
// application directory was archived.

#include "netnamespace.h"
#include "settings/versionlibrary.h"
#include "testmain.h"
#include "updatetest.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <iterator>

#include <gtest/gtest.h>

namespace {

// Each fixture test fills the server's table of paths, runs a crawl against it and compares what
// the library then holds with what was served. The download tests go on to call downloadPackage()
// on the crawled library and look at the package, the archive and the log left on disk. The table
// has to be filled before crawled(), because package names and checksum addresses come from the
// listings read there. A last test checks the naming rule alone, without a server. main() moves
// the program into its own namespaces before any test binds the fixed port.
const QString kBase = "http://127.0.0.1:10440/monitor/";

// googletest builds a new fixture for every test, so the members inherited from UpdateTest start
// afresh. The static settings of VersionLibrary are outside the fixture and outlast a test that
// changes them.
class VersionLibraryTest : public ::testing::Test, public UpdateTest
{
protected:
    // A failed ASSERT in SetUp() makes googletest skip the test body, so a taken port gives this
    // one message instead of many misleading failures.
    void SetUp() override { ASSERT_TRUE(server.isListening()) << "port 10440 is taken"; }

    // Reads the configured host anew on each call, so a test can rewrite config.json between two
    // crawls. The returned library is a snapshot: listings set afterwards are seen only by another
    // call.
    VersionLibrary crawled()
    {
        VersionLibrary library(VersionLibrary::configuredHost(), appDir);
        library.crawl();
        return library;
    }
};

TEST_F(VersionLibraryTest, ColumnsAndPackagesFollowTheFoldersOfTheServer)
{
    // The order of the entries matters: V17 stands between the two folders, so it is reached after
    // abc's tree and before def.
    server.set("/monitor/", UpdateServer::listing("/monitor/", {"abc/", "V17/", "def/"}));
    server.set("/monitor/abc/", UpdateServer::listing("/monitor/abc/", {"V17/"}));
    // Six entries give three names: V17.2.0.tar.gz counts twice and v17.1.rar once, its small v
    // being accepted. The checksum file is kept for checksumUrl(), while V18.0.tar.gz,
    // update.tar.gz and readme.txt are dropped.
    server.set("/monitor/abc/V17/", UpdateServer::listing("/monitor/abc/V17/",
                                                          {"V17.2.0.tar.gz", "V17.2.0.tar.gz.sha256", "v17.1.rar",
                                                           "V18.0.tar.gz", "update.tar.gz", "readme.txt"}));
    // The base listing's V17 comes after abc: it is looked for below the listing fetched last.
    server.set("/monitor/abc/V17/V17/", UpdateServer::listing("/", {"V17.9.rar"}));
    server.set("/monitor/def/", UpdateServer::listing("/monitor/def/", {"V17/"}));
    server.set("/monitor/def/V17/", UpdateServer::listing("/monitor/def/V17/", {"V17.3.rar"}));

    const VersionLibrary library = crawled();
    EXPECT_TRUE(library.reachable);
    EXPECT_EQ(library.dirNames, QStringList({"abc", "def"}));
    ASSERT_EQ(library.packageInfos.size(), 3);
    // A .tar.gz is offered as itself and as its .tar; checksum files are not offered.
    EXPECT_EQ(library.packageInfos[0].names, QStringList({"V17.2.0.tar.gz", "V17.2.0.tar", "v17.1.rar"}));
    EXPECT_EQ(library.packageInfos[0].urls,
              QStringList({kBase + "abc/V17/V17.2.0.tar.gz", kBase + "abc/V17/V17.2.0.tar", kBase + "abc/V17/v17.1.rar"}));
    EXPECT_EQ(library.checksumUrl(kBase + "abc/V17/V17.2.0.tar.gz"), kBase + "abc/V17/V17.2.0.tar.gz.sha256");
    // No v17.1.rar.sha256 was listed, so there is no address to ask and the result is an empty
    // string.
    EXPECT_EQ(library.checksumUrl(kBase + "abc/V17/v17.1.rar"), QString());
    EXPECT_EQ(library.packageInfos[1].names, QStringList({"V17.9.rar"}));
    EXPECT_EQ(library.packageInfos[2].names, QStringList({"V17.3.rar"}));
    // Each group knows the folder whose tree holds it: V17.9.rar lies below abc.
    EXPECT_EQ(library.packageInfos[0].folder, 0);
    EXPECT_EQ(library.packageInfos[1].folder, 0);
    EXPECT_EQ(library.packageInfos[2].folder, 1);
    // After the crawl currentUrl stays at the folder fetched last, here def's V17.
    EXPECT_EQ(library.currentUrl, kBase + "def/V17/");
}

TEST_F(VersionLibraryTest, AListingWithPackagesIsNotCrawledFurther)
{
    server.set("/monitor/", UpdateServer::listing("/monitor/", {"abc/", "V17.0.1.tar"}));
    const VersionLibrary library = crawled();
    EXPECT_TRUE(library.dirNames.isEmpty());
    ASSERT_EQ(library.packageInfos.size(), 1);
    EXPECT_EQ(library.packageInfos[0].names, QStringList{"V17.0.1.tar"});
    // The package lies in the base listing itself, outside any entry of dirNames, which -1 stands
    // for.
    EXPECT_EQ(library.packageInfos[0].folder, -1);
    // One request in total proves that abc/ was skipped because a package stood beside it.
    EXPECT_EQ(server.requests(), QList<QByteArray>{"/monitor/"});
}

TEST_F(VersionLibraryTest, ListingsThatLeaveTheFolderOrRepeatThemselvesAreIgnored)
{
    // The first four entries would lead upwards, stay in place, hide dots behind percent signs or
    // add a query. None of them may become a folder name or a request.
    server.set("/monitor/", UpdateServer::listing("/monitor/", {"../", "./", "a%2e%2e/", "x?y/", "abc/", "V17/"}));
    // Folders that name themselves again, and a link to another host.
    server.set("/monitor/abc/", UpdateServer::listing("/monitor/abc/", {"abc/", "V17/"}));
    // Of the foreign link only the last part, V17.5.rar, is kept and put below the folder being
    // read, so the other host is never part of a download address.
    server.set("/monitor/abc/V17/",
               UpdateServer::listing("/monitor/abc/V17/", {"http://other.example:80/V17.5.rar", "V17.4.rar"}));
    const VersionLibrary library = crawled();
    EXPECT_EQ(library.dirNames, QStringList{"abc"});
    ASSERT_EQ(library.packageInfos.size(), 1);
    EXPECT_EQ(library.packageInfos[0].names, QStringList({"V17.5.rar", "V17.4.rar"}));
    for (const QString& url : library.packageInfos[0].urls)
        EXPECT_TRUE(url.startsWith(kBase + "abc/V17/")) << qPrintable(url);
    // Kept as a copy because the server goes on collecting paths: its size is the starting point
    // for counting the second crawl's requests below.
    const QList<QByteArray> asked = server.requests();
    EXPECT_EQ(asked.count("/monitor/abc/"), 1);
    for (const QByteArray& path : asked)
        EXPECT_TRUE(path.startsWith("/monitor/") && !path.contains("..") && !path.contains("%")) << path.constData();

    // A V17 folder that holds a V17 folder again ends after a few levels.
    server.set("/monitor/", UpdateServer::listing("/monitor/", {"V17/"}));
    QByteArray path = "/monitor/";
    // Twenty nested listings are served, far more than the crawl may read, so it has to stop by
    // its own limit and not because a folder is missing.
    for (int level = 0; level < 20; ++level) {
        server.set(path, UpdateServer::listing(path, {"V17/"}));
        path += "V17/";
    }
    const VersionLibrary deep = crawled();
    EXPECT_TRUE(deep.packageInfos.isEmpty());
    // At most 11 new requests are allowed, the base listing included.
    EXPECT_LT(server.requests().size(), asked.size() + 12);
}

TEST_F(VersionLibraryTest, SilentServerIsUnreachableAndARefusingOneIsReachableButEmpty)
{
    // Shortens the wait for a listing to one second, since the silent server takes the connection
    // and would otherwise hold the crawl for the full time.
    VersionLibrary::listingWaitMs = 1000;
    server.setSilent(true);
    VersionLibrary silent = crawled();
    EXPECT_FALSE(silent.reachable);
    EXPECT_TRUE(silent.dirNames.isEmpty());
    EXPECT_TRUE(silent.packageInfos.isEmpty());
    EXPECT_FALSE(findLog("getNodeInfos before").text.isEmpty());
    EXPECT_FALSE(findLog("getNodeInfos after").text.isEmpty());

    // Nothing listens on 10441: the connection fails at once.
    VersionLibrary::serverPort = 10441;
    VersionLibrary refused = crawled();
    // Put back at once, because the port is static and the following crawls and tests use it too.
    VersionLibrary::serverPort = 10440;
    // A refused connection ends before the wait runs out, and that counts as reachable even though
    // no listing came. Callers must look at packageInfos to know whether there is anything to
    // offer.
    EXPECT_TRUE(refused.reachable);
    EXPECT_TRUE(refused.packageInfos.isEmpty());

    // No server named at all.
    writeFile(appDir + "/vez_net/config.json", "{}");
    EXPECT_EQ(VersionLibrary::configuredHost(), QString());
    EXPECT_FALSE(crawled().reachable);
}

TEST_F(VersionLibraryTest, ListingsThatAreNoXmlAddNothing)
{
    // The br element is not closed, so the end of body does not match and the XML parser reports
    // an error. The package name in the text must not be picked up.
    server.set("/monitor/", "<html><body>V17.1.rar\r\n<br></body></html>\r\n");
    const VersionLibrary library = crawled();
    EXPECT_TRUE(library.reachable);
    EXPECT_TRUE(library.packageInfos.isEmpty());
    EXPECT_FALSE(findLog("Parse error at line").text.isEmpty());
}

TEST_F(VersionLibraryTest, ACheckedDownloadReplacesTheEarlierPackageAfterANewArchive)
{
    const QByteArray package(300000, 'p');
    serveOneFolder({"V17.0.1.tar.gz", "V17.0.1.tar.gz.sha256"});
    server.set("/monitor/abc/V17/V17.0.1.tar.gz", package);
    server.set("/monitor/abc/V17/V17.0.1.tar.gz.sha256", UpdateServer::sha256File(package, "V17.0.1.tar.gz"));
    VersionLibrary library = crawled();

    ASSERT_TRUE(library.downloadPackage("V17.0.1.tar.gz"));
    // The earlier package was a newupdate.rar, as the archive below shows. It has to go although
    // its suffix differs, so that one package remains.
    EXPECT_EQ(packages(), QStringList{"newupdate.tar.gz"});
    EXPECT_EQ(readFile(appDir + "/newupdate.tar.gz"), package);
    const QStringList now = archives();
    // An ASSERT, because now[0] is read next. One entry that differs from kOldArchive means the
    // new archive took the old one's place.
    ASSERT_EQ(now.size(), 1);
    EXPECT_NE(now[0], kOldArchive);
    EXPECT_TRUE(QRegularExpression(R"(^bin-RUV-\d{4}-\d\d-\d\d-\d\d:\d\d:\d\d\.tar\.gz$)").match(now[0]).hasMatch())
        << qPrintable(now[0]);
    // The archive holds the application directory as it was before the download.
    const QStringList members = archiveMembers(root.filePath(now[0]));
    EXPECT_TRUE(members.contains("bin-RUV/PARAM.db")) << qPrintable(members.join(' '));
    EXPECT_TRUE(members.contains("bin-RUV/newupdate.rar"));
    // The download's temporary file must not end up in the archive of the application directory.
    for (const QString& member : members)
        EXPECT_FALSE(member.contains(".newupdate-download-")) << qPrintable(member);
    EXPECT_FALSE(findLog("matches its SHA-256").text.isEmpty());
}

// Downloads that must leave the earlier package and archive alone.
TEST_F(VersionLibraryTest, RefusedDownloadsLeaveEverythingAsItWas)
{
    const QByteArray package(200000, 'q');
    // A reply is given as body, status and announced length. The truncated one announces 200000
    // bytes and closes after 100000; -1 announces the body's real size. The checksum "404" is a
    // marker for the loop below and is not served as text.
    const struct {
        const char* what;
        QByteArray name;
        UpdateServer::Reply reply;
        QByteArray checksum; // empty: no checksum file listed
    } cases[] = {
        {"truncated", "V17.1.tar.gz", {package.left(100000), 200, package.size()}, QByteArray()},
        {"checksum mismatch", "V17.2.tar.gz", {package, 200, -1}, UpdateServer::sha256File("other", "V17.2.tar.gz")},
        {"checksum file not served", "V17.3.tar.gz", {package, 200, -1}, "404"},
        {"checksum file without a sum", "V17.4.tar.gz", {package, 200, -1}, "no sum here\n"},
        {"second entry of a .tar.gz", "V17.5.tar", {package, 200, -1}, QByteArray()},
        {"not found", "V17.6.rar", {"gone", 404, -1}, QByteArray()},
        {"not offered", "V17.7.rar", {package, 200, -1}, QByteArray()},
    };
    QList<QByteArray> files;
    for (const auto& c : cases) {
        // This package is neither listed nor served, so downloadPackage() has to refuse it by
        // name.
        if (c.name == "V17.7.rar")
            continue;
        // Only the .tar.gz exists on the server, but the crawl also offers V17.5.tar. Asking for
        // that second name meets a 404.
        files << (c.name == "V17.5.tar" ? QByteArray("V17.5.tar.gz") : c.name);
        server.set("/monitor/abc/V17/" + files.last(), c.reply);
        if (!c.checksum.isEmpty()) {
            // The checksum file is listed even when it is not served. The package then counts as
            // having a checksum, and failing to fetch it must refuse the download instead of
            // storing the package unverified.
            files << files.last() + ".sha256";
            if (c.checksum != "404")
                server.set("/monitor/abc/V17/" + files.last(), c.checksum);
        }
    }
    serveOneFolder(files);
    VersionLibrary library = crawled();
    // One library serves all cases, so a refused download must not disturb the next one either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(library.downloadPackage(c.name));
        expectUntouched();
    }
}

// The three ways a reply marks the end of its body, each whole and cut off: a length shows a
// cut; a chunked body and one that ends only with the connection need their checksum (Qt may end
// a chunked reply cut off by the server's close as complete).
TEST_F(VersionLibraryTest, EachKindOfReplyIsKeptOnlyWhenItIsWhole)
{
    using S = UpdateServer;
    // The refused cases have to stay ahead of the stored ones: expectUntouched() looks for the
    // earlier package, which the first stored download replaces.
    const struct {
        const char* what;
        S::Framing framing;
        bool cut;
        bool checksum;
        bool stored;
    } cases[] = {
        {"length, cut off", S::Length, true, false, false},
        {"chunked, cut off", S::Chunked, true, false, false},
        {"chunked, cut off, with checksum", S::Chunked, true, true, false},
        {"close, cut off", S::Close, true, false, false},
        {"close, cut off, with checksum", S::Close, true, true, false},
        {"close, whole, without checksum", S::Close, false, false, false},
        {"chunked, whole, without checksum", S::Chunked, false, false, false},
        {"chunked, whole, with checksum", S::Chunked, false, true, true},
        {"close, whole, with checksum", S::Close, false, true, true},
        {"length, whole", S::Length, false, false, true},
    };
    QList<QByteArray> files;
    QList<QByteArray> packages;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        const QByteArray name = "V17.2" + QByteArray::number(i) + ".rar";
        // Size and letter differ from case to case, so a file left by another case cannot pass:
        // case 7 is 150007 bytes of 'h'.
        const QByteArray package(150000 + i, char('a' + i));
        // With a length the cut shows in the numbers: case 0 announces 150000 bytes and sends
        // 70000. The last field makes a chunked reply end without its closing chunk.
        S::Reply reply{c.cut ? package.left(70000) : package, 200, c.cut ? package.size() : -1, c.framing, c.cut};
        if (c.framing != S::Length)
            reply.announced = -1;
        server.set("/monitor/abc/V17/" + name, reply);
        files << name;
        if (c.checksum) {
            files << name + ".sha256";
            // The sum is taken over the whole package, also for a cut reply, so the 70000 bytes
            // that arrive cannot match it.
            server.set("/monitor/abc/V17/" + name + ".sha256", S::sha256File(package, name));
        }
        packages << package;
    }
    serveOneFolder(files);
    VersionLibrary library = crawled();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(library.downloadPackage("V17.2" + QString::number(i) + ".rar"), c.stored);
        if (c.stored)
            EXPECT_EQ(readFile(appDir + "/newupdate.rar"), packages[i]);
        else
            expectUntouched();
    }
}

// Without a checksum file a download is still accepted when its announced length is met, but the
// log has to say that it is unverified.
TEST_F(VersionLibraryTest, AnUnverifiedPackageIsStoredUnderItsRealSuffixAndLogged)
{
    serveOneFolder({"V17tar.gz", "v17.2.rar"});
    server.set("/monitor/abc/V17/V17tar.gz", "gzip data");
    server.set("/monitor/abc/V17/v17.2.rar", "rar data");
    VersionLibrary library = crawled();
    ASSERT_EQ(library.packageInfos.size(), 1);
    ASSERT_TRUE(library.downloadPackage("V17tar.gz"));
    EXPECT_EQ(packages(), QStringList{"newupdate.gz"});
    EXPECT_EQ(readFile(appDir + "/newupdate.gz"), "gzip data");
    EXPECT_FALSE(findLog("V17tar.gz is unverified").text.isEmpty());

    ASSERT_TRUE(library.downloadPackage("v17.2.rar"));
    // The newupdate.gz of the first download is gone, so changing the suffix leaves no second
    // package behind.
    EXPECT_EQ(packages(), QStringList{"newupdate.rar"});
    EXPECT_EQ(readFile(appDir + "/newupdate.rar"), "rar data");
    // Two downloads still leave a single archive.
    EXPECT_EQ(archives().size(), 1);
}

TEST(VersionLibraryNames, PackagesAreStoredUnderTheirRealSuffix)
{
    // The longest ending wins: .tar.gz is kept whole, while V17tar.gz has no dot before tar and
    // ends in .gz alone. An unsupported ending gives an empty name.
    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {"V17.0.1.tar.gz", "newupdate.tar.gz"}, {"V17.0.1.tar", "newupdate.tar"}, {"V17.0.1.rar", "newupdate.rar"},
        {"V17tar.gz", "newupdate.gz"},          {"V17.zip", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionLibrary::targetName(c.name), QString(c.target)) << c.name;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come first: a socket belongs to the network namespace it was created in, so a server
    // started earlier would bind the port outside and clash with other test programs.
    enterOwnNamespaces(argc, argv);
    return runQtTests<QCoreApplication>(argc, argv);
}
