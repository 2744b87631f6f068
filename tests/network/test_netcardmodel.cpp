// Network-card model on fixture system trees: the card files and the kernel's interface list,
// card objects and records, the checks of names and addresses, the receive-rate sampling from
// /sys/class/net and /proc/net/dev, and the Wi-Fi scan through stand-in tools.
//
// The program runs in network namespaces of its own: the one test that makes interfaces makes
// them there, and no command can reach the machine's own network.

#include "netcardfixture.h"
#include "netnamespace.h"
#include "testmain.h"
#include "testsupport.h"

#include "app/globals.h"
#include "app/sysroot.h"
#include "app/texttable.h"
#include "network/networkchecks.h"
#include "network/networkmanager.h"

#include <QApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The whole log after one run of the card script, line end included. Tests compare the full file
// with it, so a second run or any other logged command makes them fail.
const char* const kScriptLine = "python3 ./vez_net/rovid20_upnetcard.py\n";

// The model is one shared instance that outlives each test. SetUp itself resets only priorityCard,
// so netcards, hotPoints, wifiCard, errText and the speed samples may still hold values of an
// earlier test; a test must load or set whatever it reads.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These three names are the interfaces that count as present. Tests use other names, such
        // as ghost0 or wlan9, for cards that are configured but not in the machine.
        net.setCounters({{"eth0", 1000}, {"eth1", 2000}, {"wlan0", 3000}});
        net.setLink("eth0", NetCardFixture::kUpBroadcast, "up");
        net.setLink("eth1", NetCardFixture::kUpBroadcast, "down");
        net.setLink("wlan0", NetCardFixture::kUpBroadcast, "up", true);
        model = NetworkManager::getInstance();
        model->priorityCard.clear();
        commandLog.remove();
    }

    // Reads the file anew at each call and returns everything logged since SetUp. A log that was
    // never written has to read as empty, because several tests prove with isEmpty() that no
    // command was issued.
    QByteArray commands() const { return readFile(dir.file("commands.log")); }
    // Keeps order and repeats, so a comparison with the result checks sorting and the removal of
    // duplicates as well as membership.
    static QStringList names(const QJsonArray& cards)
    {
        QStringList out;
        for (const QJsonValue& c : cards)
            out << c.toObject().value("name").toString();
        return out;
    }

    // Must stay the first member: seam and commandLog take their paths from it while they are
    // initialized, and being destroyed in reverse order they are gone before the folder is.
    ScratchDir dir;
    NetCardFixture net;
    ScopedEnv seam{"MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()};
    QFile commandLog{dir.file("commands.log")};
    // Borrowed from getInstance(); the fixture never deletes it.
    NetworkManager* model = nullptr;
};

// ------------------------------------------------------------------ system root

TEST(SysRoot, PathsMoveBelowTheFolderOfTheSeam)
{
    {
        // An empty value counts as no system root, so the path comes back unchanged.
        ScopedEnv none("MOULDMON_SYSROOT", "");
        EXPECT_EQ(sysRootPath("/proc/net/dev"), "/proc/net/dev");
    }
    // Slashes at the end of the root are dropped before joining: "/tmp/fx//" and "/sys/class/net"
    // give one slash between them, and the root "/" shrinks to nothing, leaving "/proc/version" as
    // it was.
    const struct {
        const char* root;
        const char* path;
        const char* expected;
    } cases[] = {
        {"/tmp/fx", "/proc/net/dev", "/tmp/fx/proc/net/dev"},
        {"/tmp/fx/", "/etc/netplan/a.txt", "/tmp/fx/etc/netplan/a.txt"},
        {"/tmp/fx//", "/sys/class/net", "/tmp/fx/sys/class/net"},
        {"/", "/proc/version", "/proc/version"},
    };
    for (const auto& c : cases) {
        ScopedEnv root("MOULDMON_SYSROOT", c.root);
        EXPECT_EQ(sysRootPath(c.path), c.expected) << c.root << " " << c.path;
    }
}

// ------------------------------------------------------------------ card files

TEST_F(ModelTest, LoadKeepsPresentCardsOnceWiredFirstInFileOrder)
{
    // eth1 stands before eth0 on purpose: a result sorted by name would differ from one in file
    // order.
    net.setWiredCards({NetCardFixture::card("eth1"), NetCardFixture::card("ghost0"), NetCardFixture::card("eth0")});
    // eth0 is listed here a second time, marked as wireless. The wired file is taken first, so
    // this entry must be dropped and must not overwrite the wired one.
    net.setWifiCards({NetCardFixture::card("eth0", true), NetCardFixture::card("wlan0", true),
                      NetCardFixture::card("wlan9", true)});
    // A configured card that is gone only leaves a warning in errText; the load still succeeds
    // with the cards that remain.
    EXPECT_TRUE(model->initnetcard(false));
    EXPECT_EQ(names(model->netcards), QStringList({"eth1", "eth0", "wlan0"}));
    // The wired card that is gone is reported; the wireless one is skipped without a word.
    EXPECT_EQ(model->errText, "Warning: Number of nics Changed");
    // Both files there and no force: the script does not run.
    EXPECT_TRUE(commands().isEmpty());
    // eth0 came from the wired file.
    EXPECT_FALSE(model->readNetInfo().value("eth0").iswifi);
}

TEST_F(ModelTest, ForcedLoadRunsTheScriptAlthoughBothFilesExist)
{
    // Both files are in place, so nothing but the force argument can be the cause of the script
    // line in the log.
    net.setWiredCards({NetCardFixture::card("eth0")});
    net.setWifiCards({});
    // Under the log seam the script is recorded but changes nothing, so the load goes on with the
    // files as they were written above.
    EXPECT_TRUE(model->initnetcard(true));
    EXPECT_EQ(commands(), kScriptLine);
    EXPECT_TRUE(model->errText.isEmpty());
}

TEST_F(ModelTest, MissingWiredFileAfterTheScriptKeepsTheLastCards)
{
    // The first load gives the model cards to keep; without it the last check could not tell kept
    // cards from an empty list.
    net.setWiredCards({NetCardFixture::card("eth0")});
    ASSERT_TRUE(model->initnetcard(false));
    QFile::remove(net.wiredFile());
    // No force is needed here: the absent wired file alone asks for the script. As the seam only
    // records the command, the file is still absent afterwards and the load fails.
    EXPECT_FALSE(model->initnetcard(false));
    // One line for two loads: the first found its files and did not call the script.
    EXPECT_EQ(commands(), kScriptLine);
    EXPECT_EQ(model->errText, QString::fromUtf8("无法找到网卡信息 请联系开发人员!!"));
    EXPECT_EQ(names(model->netcards), QStringList({"eth0"}));
}

TEST_F(ModelTest, ScriptThatWritesTheMissingFileGetsItLoaded)
{
    // Without the command-log seam the script really runs (this program has a network of its
    // own): a stand-in writes the wired file into the system root.
    ScopedEnv noSeam("MOULDMON_COMMAND_LOG", "");
    // The document is pasted into a triple-quoted Python string below, so it must contain neither
    // three single quotes in a row nor backslashes that Python would interpret.
    const QByteArray cards = NetCardFixture::cardDocument({NetCardFixture::card("eth1")});
    ASSERT_TRUE(writeFile(dir.file("vez_net/rovid20_upnetcard.py"),
                          "import os\n"
                          "with open(os.environ['MOULDMON_SYSROOT'] + '/etc/netplan/netplan_prejson.txt', 'w') as f:\n"
                          "    f.write('''" + cards + "''')\n"));
    EXPECT_TRUE(model->initnetcard(false));
    EXPECT_EQ(names(model->netcards), QStringList({"eth1"}));
}

TEST_F(ModelTest, WiredFileWithoutUsableCardsFailsAndRemovesTheReport)
{
    // Four ways to have a wired file but no usable card: the only card is not present, the text is
    // no JSON, netcard_info is an object where a list is needed, and the netcard_info key is
    // absent.
    const QByteArray cases[] = {
        NetCardFixture::cardDocument({NetCardFixture::card("ghost0")}),
        "not json",
        R"({"netcard_info": {"name": "eth0"}})",
        R"({"cards": []})",
    };
    for (const QByteArray& wired : cases) {
        ASSERT_TRUE(writeFile(net.wiredFile(), wired));
        // A present wireless card is offered each time, which shows that wireless cards alone do
        // not make a load succeed.
        net.setWifiCards({NetCardFixture::card("wlan0", true)});
        // Written again in every round, because the failed load of the round before has removed
        // it.
        ASSERT_TRUE(writeFile(net.reportFile(), "report"));
        EXPECT_FALSE(model->initnetcard(false)) << wired.constData();
        // Differs from the case of an absent wired file: there the former cards stay, here the
        // file was read and the list ends up empty.
        EXPECT_TRUE(model->netcards.isEmpty()) << wired.constData();
        EXPECT_FALSE(QFile::exists(net.reportFile())) << wired.constData();
        EXPECT_EQ(model->errText, QString::fromUtf8("无法找到网卡信息 请联系开发人员!!"));
    }
}

TEST_F(ModelTest, BrokenWirelessFileGivesNoWirelessCardsAndNoError)
{
    net.setWiredCards({NetCardFixture::card("eth0")});
    // The JSON breaks off inside the list. The wired cards must load as if the wireless file held
    // none.
    ASSERT_TRUE(writeFile(net.wifiFile(), "{\"netcard_info\": ["));
    EXPECT_TRUE(model->initnetcard(false));
    EXPECT_EQ(names(model->netcards), QStringList({"eth0"}));
    // SetUp does not touch errText, so the load itself has to clear a text left by an earlier
    // failure.
    EXPECT_TRUE(model->errText.isEmpty());
}

TEST_F(ModelTest, InterfaceNamesThatAreNoNamesAreNeverPresent)
{
    // Besides two good names the table holds lo and three rows whose names could act as shell
    // text, an option or a path. They must be dropped while reading, before a name can reach a
    // command line or a file path.
    ASSERT_TRUE(writeFile(net.file("/proc/net/dev"),
                          "Inter-|   Receive\n face |bytes\n"
                          "    lo: 1 2 3\n  eth0: 10 2 3\n eth0;reboot: 10 2 3\n  -x: 1 2\n  ../a: 1 2\n"
                          "  wlan0: 7 2 3\n"));
    EXPECT_EQ(NetworkManager::kernelInterfaces(), QStringList({"eth0", "wlan0"}));
    // This card name matches a row of the table letter for letter, yet it counts as gone, because
    // the row itself was refused. That is where the warning below comes from.
    net.setWiredCards({NetCardFixture::card("eth0;reboot"), NetCardFixture::card("eth0")});
    EXPECT_TRUE(model->initnetcard(false));
    EXPECT_EQ(names(model->netcards), QStringList({"eth0"}));
    EXPECT_EQ(model->errText, "Warning: Number of nics Changed");
}

TEST_F(ModelTest, CardFileWithSecretsIsReadableByItsOwnerOnly)
{
    // The file exists beforehand and is readable by everyone. Writing must narrow its rights; a
    // writer that merely replaced the content would leave the password open to other users.
    ASSERT_TRUE(writeFile(net.wifiFile(), "old"));
    QFile::setPermissions(net.wifiFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_EQ(NetCardFixture::mode(net.wifiFile()), 0644);
    // The card passes through the record and back, so it has exactly the keys the model writes and
    // can be compared whole with what is read from the file.
    const QJsonArray cards = {NetworkManager::stu2json(NetworkManager::json2stu(NetCardFixture::card("wlan0", true)))};
    EXPECT_TRUE(NetworkManager::writeCardFile(net.wifiFile(), cards, true));
    EXPECT_EQ(NetCardFixture::mode(net.wifiFile()), 0600);
    EXPECT_EQ(net.cardsIn(net.wifiFile()), cards);
    // A folder that is not there: nothing written, no file made.
    EXPECT_FALSE(NetworkManager::writeCardFile(net.file("/etc/none/x.txt"), cards, true));
}

// ------------------------------------------------------------------ records

TEST_F(ModelTest, RecordsReadOnlyKeysOfTheirTypeAndWirelessKeysOnlyForWirelessCards)
{
    QJsonObject wired = NetCardFixture::card("eth0");
    // use and hotname belong to wireless cards. Put into a wired one they are ignored: use keeps
    // its default of true and hotname stays empty.
    wired.insert("use", false);
    wired.insert("hotname", "x");
    wired.insert("address", 17);        // wrong type: default
    wired.insert("isdhcp", "true");     // wrong type: default
    wired.insert("describe_netplan", "N");
    const stu_netinfo w = NetworkManager::json2stu(wired);
    EXPECT_TRUE(w.use);
    EXPECT_TRUE(w.hotname.isEmpty());
    EXPECT_TRUE(w.address.isEmpty());
    EXPECT_FALSE(w.isdhcp);
    // The description is the describe text followed by describe_netplan in brackets: "card eth0"
    // and "N" give "card eth0(N)". With no describe text only "(N)" is left, as the next case
    // shows.
    EXPECT_EQ(w.describe, "card eth0(N)");
    EXPECT_EQ(w.gateway, "192.168.1.1");

    QJsonObject bare;
    bare.insert("describe_netplan", "N");
    EXPECT_EQ(NetworkManager::json2stu(bare).describe, "(N)");

    QJsonObject wifi = NetCardFixture::card("wlan0", true);
    wifi.insert("use", false);
    const stu_netinfo f = NetworkManager::json2stu(wifi);
    EXPECT_FALSE(f.use);
    EXPECT_EQ(f.hotname, "Workshop");
    EXPECT_EQ(f.passwd, "secret-1");
}

TEST_F(ModelTest, WrittenObjectsCarryElevenKeysForWiredCardsAndTheSuffixInTheDescription)
{
    QJsonObject wired = NetCardFixture::card("eth0");
    wired.insert("describe_netplan", "N");
    wired.insert("use", false);
    const QJsonObject out = NetworkManager::stu2json(NetworkManager::json2stu(wired));
    // describe_netplan is not written, since its text has moved into the description. Reading the
    // object again therefore cannot append the suffix a second time.
    EXPECT_EQ(out.size(), 11);
    EXPECT_FALSE(out.contains("use"));
    EXPECT_FALSE(out.contains("describe_netplan"));
    EXPECT_EQ(out.value("describe").toString(), "card eth0(N)");

    const QJsonObject wifi = NetworkManager::stu2json(NetworkManager::json2stu(NetCardFixture::card("wlan0", true)));
    // Three keys more than a wired card, use among them.
    EXPECT_EQ(wifi.size(), 14);
    EXPECT_EQ(wifi.value("passwd").toString(), "secret-1");
    EXPECT_TRUE(wifi.value("use").toBool());
}

// stu2json is static but looks at priorityCard of the shared model, so the same record can be
// written differently depending on that field. Both conditions must hold: the name equals
// priorityCard and the record's own flag is set.
TEST_F(ModelTest, OnlyThePriorityCardIsWrittenAsPriority)
{
    stu_netinfo a = NetworkManager::json2stu(NetCardFixture::card("eth0"));
    stu_netinfo b = NetworkManager::json2stu(NetCardFixture::card("eth1"));
    a.ispriority = b.ispriority = true;
    // No card named yet: none is written as priority.
    EXPECT_FALSE(NetworkManager::stu2json(a).value("ispriority").toBool());
    model->priorityCard = "eth1";
    EXPECT_FALSE(NetworkManager::stu2json(a).value("ispriority").toBool());
    EXPECT_TRUE(NetworkManager::stu2json(b).value("ispriority").toBool());
    // The named card is written as priority only when its own record says so.
    b.ispriority = false;
    EXPECT_FALSE(NetworkManager::stu2json(b).value("ispriority").toBool());
}

TEST_F(ModelTest, RecordsByNameInNameOrderTheLaterObjectWinning)
{
    QJsonObject first = NetCardFixture::card("eth1");
    QJsonObject second = NetCardFixture::card("eth1");
    second.insert("address", "10.0.0.9");
    model->netcards = {NetCardFixture::card("wlan0", true), first, NetCardFixture::card("eth0"), second};
    const QMap<QString, stu_netinfo> map = model->readNetInfo();
    EXPECT_EQ(map.keys(), QStringList({"eth0", "eth1", "wlan0"}));
    EXPECT_EQ(map.value("eth1").address, "10.0.0.9");
}

// ------------------------------------------------------------------ queries and checks

TEST_F(ModelTest, WirelessCardsAreThePresentOnesWithAWirelessFolder)
{
    // Has the wireless folder but is no present interface. isWifi needs both, so wlan7 is refused
    // below, as is the path-like name, which is in no interface list.
    QDir().mkpath(net.file("/sys/class/net/wlan7/wireless")); // not in /proc/net/dev
    EXPECT_TRUE(NetworkManager::isWifi("wlan0"));
    EXPECT_FALSE(NetworkManager::isWifi("eth0"));
    EXPECT_FALSE(NetworkManager::isWifi("wlan7"));
    EXPECT_FALSE(NetworkManager::isWifi(""));
    EXPECT_FALSE(NetworkManager::isWifi("../../sys/class/net/wlan0"));
}

TEST_F(ModelTest, ProcessesAreFoundByTheirCommandLines)
{
    // The length is given because the text contains zero bytes and would otherwise end at the
    // first: 33 characters of program path, a zero byte, 12 characters of argument and the closing
    // zero byte make 47.
    ASSERT_TRUE(writeFile(net.file("/proc/412/cmdline"), QByteArray("./vez_net/relay_agent/relay_agent\0/root/c.json\0", 47)));
    // An empty command line is what the kernel shows for its own threads; for those the name is
    // taken from comm.
    ASSERT_TRUE(writeFile(net.file("/proc/7/cmdline"), ""));
    ASSERT_TRUE(writeFile(net.file("/proc/7/comm"), "kworker/0:1\n"));
    ASSERT_TRUE(writeFile(net.file("/proc/net/snmp"), "not a process"));
    // A part of the command line is enough, and the arguments count too: "c.json" below is found
    // in the second one.
    EXPECT_TRUE(NetworkManager::getProcessAlive("relay_agent"));
    EXPECT_TRUE(NetworkManager::getProcessAlive("c.json"));
    EXPECT_TRUE(NetworkManager::getProcessAlive("kworker"));
    EXPECT_FALSE(NetworkManager::getProcessAlive("vidsrv_main"));
    // Every text contains the empty one, so an empty name needs a check of its own to find
    // nothing.
    EXPECT_FALSE(NetworkManager::getProcessAlive(""));
    EXPECT_TRUE(commands().isEmpty());
}

TEST(NetChecks, AddressTexts)
{
    const struct {
        const char* text;
        bool host; // chkIPformat: whatever the address class reads as an address, short forms too
        bool v4;   // NetworkChecks::isIPv4: four dotted decimal parts exactly
    } cases[] = {
        {"192.168.1.10", true, true}, {"0.0.0.0", true, true},       {"255.255.255.255", true, true},
        {"::1", true, false},         {"fe80::1", true, false},       {"", false, false},
        {"192.168.1", true, false},   {"192.168.1.256", false, false}, {"1.2.3.4.5", false, false},
        {"a.b.c.d", false, false},    {" 1.2.3.4", true, false},      {"1.2.3.-4", false, false},
        {"1.2.3.4;reboot", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkManager::chkIPformat(c.text), c.host) << c.text;
        EXPECT_EQ(NetworkChecks::isIPv4(c.text), c.v4) << c.text;
    }
}

TEST(NetChecks, InterfaceNames)
{
    // The last name has 15 characters, the longest that Linux allows for an interface; the same
    // name with one more letter is in the refused list.
    for (const char* good : {"eth0", "enp3s0", "wlan0", "eth0.100", "br-lan", "veth_a", "a234567890abcde"})
        EXPECT_TRUE(NetworkChecks::isInterfaceName(good)) << good;
    // "eth0\n" guards the end of the match: a pattern that lets its end stand before a final line
    // feed would accept it.
    for (const char* bad : {"", "eth0;reboot", "-i", ".", "..", "../x", "eth 0", "eth0:1", "a/b", "$(reboot)",
                            "a234567890abcdef", "eth0\n"})
        EXPECT_FALSE(NetworkChecks::isInterfaceName(bad)) << bad;
}

TEST(NetChecks, CardAddresses)
{
    using P = NetworkChecks::Problem;
    const struct {
        bool dhcp;
        const char* address;
        const char* mask;
        const char* gateway;
        const char* dns;
        // Each refused row is wrong in one field only, so the table does not settle which problem
        // is reported when several fields are bad.
        P problem;
    } cases[] = {
        {false, "192.168.1.10", "255.255.255.0", "192.168.1.1", "8.8.8.8", P::NoProblem},
        {false, "192.168.1.10", "255.255.255.0", "0.0.0.0", "0.0.0.0", P::NoProblem},
        {false, "10.1.2.3", "255.0.0.0", "10.0.0.1", "127.0.0.53", P::NoProblem},
        {false, "172.16.0.5", "255.255.255.255", "0.0.0.0", "0.0.0.0", P::NoProblem},
        {false, "0.0.0.0", "255.255.255.0", "0.0.0.0", "0.0.0.0", P::BadAddress},   // untouched editors
        {false, "127.0.0.1", "255.0.0.0", "0.0.0.0", "0.0.0.0", P::BadAddress},
        {false, "224.0.0.1", "255.255.255.0", "0.0.0.0", "0.0.0.0", P::BadAddress},
        {false, "192.168.1.0", "255.255.255.0", "0.0.0.0", "0.0.0.0", P::BadAddress},   // the network itself
        {false, "192.168.1.255", "255.255.255.0", "0.0.0.0", "0.0.0.0", P::BadAddress}, // its broadcast
        {false, "192.168.1.300", "255.255.255.0", "0.0.0.0", "0.0.0.0", P::BadAddress},
        {false, "192.168.1.10", "255.0.255.0", "0.0.0.0", "0.0.0.0", P::BadNetmask},
        {false, "192.168.1.10", "0.0.0.0", "0.0.0.0", "0.0.0.0", P::BadNetmask},
        {false, "192.168.1.10", "255.255.255.0", "192.168.2.1", "0.0.0.0", P::BadGateway},
        {false, "192.168.1.10", "255.255.255.0", "192.168.1.10", "0.0.0.0", P::BadGateway},
        {false, "192.168.1.10", "255.255.255.0", "192.168.1.255", "0.0.0.0", P::BadGateway},
        {false, "192.168.1.10", "255.255.255.0", "192.168.1.1", "239.1.1.1", P::BadDns},
        {false, "192.168.1.10", "255.255.255.0", "192.168.1.1", "8.8.8", P::BadDns},
        // Automatic addressing: the fields only need to be addresses.
        {true, "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0", P::NoProblem},
        {true, "0.0.0.0", "0.0.0.0", "bad", "0.0.0.0", P::BadGateway},
    };
    for (const auto& c : cases) {
        // The name stays unset, and rows still give NoProblem: checkCard judges the address fields
        // and leaves the name to isInterfaceName.
        stu_netinfo info;
        info.isdhcp = c.dhcp;
        info.address = c.address;
        info.netmask = c.mask;
        info.gateway = c.gateway;
        info.dns = c.dns;
        EXPECT_EQ(NetworkChecks::checkCard(info), c.problem)
            << c.address << " " << c.mask << " " << c.gateway << " " << c.dns;
    }
    EXPECT_EQ(NetworkChecks::problemText(P::BadNetmask), "Invalid subnet mask");
    EXPECT_TRUE(NetworkChecks::problemText(P::NoProblem).isEmpty());
}

TEST(NetChecks, PingTargetsAndServerAddresses)
{
    // An IPv6 address may carry its zone, as in fe80::1%eth0, and a host name may end in a dot.
    for (const char* good : {"192.168.1.1", "::1", "fe80::1%eth0", "example.com", "plc-01", "host.local."})
        EXPECT_TRUE(NetworkChecks::isPingTarget(good)) << good;
    for (const char* bad : {"", "-f", "-c 1 x", "--help", "1.2.3.4 -f", "a;reboot", "$(reboot)", "a b", "-1.2.3.4",
                            "a..b", "host_name"})
        EXPECT_FALSE(NetworkChecks::isPingTarget(bad)) << bad;

    EXPECT_TRUE(NetworkChecks::isServerAddress("10.0.0.2", true));
    EXPECT_TRUE(NetworkChecks::isServerAddress("0.0.0.0", false)); // not set while the link is off
    EXPECT_FALSE(NetworkChecks::isServerAddress("0.0.0.0", true));
    EXPECT_FALSE(NetworkChecks::isServerAddress("255.255.255.255", true));
    EXPECT_FALSE(NetworkChecks::isServerAddress("10.0.0", false));
}

TEST(NetInfoChk, InterfacesGroupByTheirFirstIPv4Address)
{
    const QMap<QString, QString> groups = NetworkManager::groupByNetwork({
        {"lo", "127.0.0.1"},
        {"eth0", "192.168.1.10"},
        {"eth1", "10.0.0.5"},
        {"eth2", "192.168.1.77"},
        {"eth3", "fe80::1"},
        {"eth4", "1.2.3"},
    });
    EXPECT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.value("192.168.1"), "eth0;eth2;");
    EXPECT_EQ(groups.value("10.0.0"), "eth1;");
}

TEST(NetInfoChk, CardsSharingANetworkOnThisComputer)
{
    // Two ends of a virtual cable in this program's own network namespace.
    const auto ip = [](const QStringList& args) {
        // True only if the program started, ended within ten seconds and returned 0. Where ip is
        // not installed, the first call gives false and the test is skipped, not failed.
        QProcess p;
        p.start("ip", args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!ip({"link", "add", "nca", "type", "veth", "peer", "name", "ncb"}))
        GTEST_SKIP() << "no veth pair in this namespace";
    ASSERT_TRUE(ip({"addr", "add", "10.77.1.1/24", "dev", "nca"}));
    ASSERT_TRUE(ip({"addr", "add", "10.77.1.2/24", "dev", "ncb"}));
    ASSERT_TRUE(ip({"link", "set", "nca", "up"}));
    ASSERT_TRUE(ip({"link", "set", "ncb", "up"}));
    NetCardFixture net; // a card model needs a system root; the interfaces are real
    const QMap<QString, QString> groups = NetworkManager::getInstance()->NetInfoChk();
    // In the order the system lists them.
    const QString pair = groups.value("10.77.1");
    // Which end of the cable is listed first is up to the system, so both orders are right.
    EXPECT_TRUE(pair == "nca;ncb;" || pair == "ncb;nca;") << pair.toStdString();
    EXPECT_FALSE(groups.contains("127.0.0"));
    // Deleting one end of a veth pair removes the other with it, so later tests do not meet these
    // interfaces.
    ip({"link", "del", "nca"});
}

// ------------------------------------------------------------------ link states and rates

const char* const kIfconfigText =
    "eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500\n"
    "        inet 192.168.1.10  netmask 255.255.255.0  broadcast 192.168.1.255\n"
    "        ether 00:1a:2b:3c:4d:5e  txqueuelen 1000  (Ethernet)\n"
    "        RX packets 1200  bytes 1000 (1000.0 B)\n"
    "\n"
    "eth1: flags=4099<UP,BROADCAST,MULTICAST>  mtu 1500\n"
    "        ether 00:1a:2b:3c:4d:5f  txqueuelen 1000  (Ethernet)\n"
    "\n"
    "eth2: flags=4098<BROADCAST,MULTICAST>  mtu 1500\n"
    "        ether 00:1a:2b:3c:4d:60  txqueuelen 1000  (Ethernet)\n"
    "\n"
    "lo: flags=73<UP,LOOPBACK,RUNNING>  mtu 65536\n"
    "        inet 127.0.0.1  netmask 255.0.0.0\n"
    "\n"
    "tun0: flags=4305<UP,POINTOPOINT,RUNNING,NOARP,MULTICAST>  mtu 1500\n"
    "\n"
    "wlan0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500\n"
    "        ether 00:1a:2b:3c:4d:61  txqueuelen 1000  (Ethernet)\n";

// Turns each state into its name with "+" for running or "-" for not, sorted, so that lists from
// two sources compare equal whatever order they came in.
QStringList describe(const QList<NetworkManager::LinkState>& states)
{
    QStringList out;
    for (const auto& s : states)
        out << s.name + (s.running ? "+" : "-");
    out.sort();
    return out;
}

TEST_F(ModelTest, LinkStatesFromTheKernelTreeAreWhatIfconfigShows)
{
    // eth2 is not up, and lo and tun0 lack BROADCAST; all three are left out. eth1 is listed
    // although it has no RUNNING, only with "-".
    const QStringList fromTool = describe(NetworkManager::parseIfconfig(kIfconfigText));
    EXPECT_EQ(fromTool, QStringList({"eth0+", "eth1-", "wlan0+"}));

    // The same computer as /sys/class/net has it (flags without RUNNING; the state says it).
    net.setLink("eth2", 0x1002, "down");
    net.setLink("lo", 0x9, "unknown");
    net.setLink("tun0", 0x1091, "unknown");
    EXPECT_EQ(describe(NetworkManager::readLinkStates()), fromTool);
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(ModelTest, WithoutAKernelTreeTheLinkStatesComeFromIfconfig)
{
    ScopedEnv noSeam("MOULDMON_COMMAND_LOG", "");
    QDir(net.file("/sys")).removeRecursively();
    // The stand-in prints with the shell's own printf: no further program to start.
    net.setTool("ifconfig", QByteArray("printf '%s' '") + kIfconfigText + "'\n");
    // The model gives the tool a fifth of a second and reads nothing from one that did not end by
    // then (it says so in its log): on a loaded machine the stand-in may not get a processor in
    // time. Such a tick tells nothing about reading the tool; the states come from the first tick
    // whose stand-in ended in time.
    QStringList states;
    int late = 0;
    for (bool answered = false; !answered && late < 100;) {
        // A new capture for each try; with one kept across tries, a single late answer would mark
        // every later one as late too.
        MessageCapture log;
        states = describe(NetworkManager::readLinkStates());
        // Recognized by the wording of the model's log message. If that text changes, a late tick
        // passes for an answer and the test fails on empty states.
        answered = !log.contains("command ifconfig did not end");
        late += answered ? 0 : 1;
    }
    ASSERT_LT(late, 100) << "the stand-in never ended within the model's time";
    EXPECT_EQ(states, QStringList({"eth0+", "eth1-", "wlan0+"})) << late << " ticks before had a late stand-in";
}

TEST(Rates, RateTexts)
{
    // The unit is chosen before rounding, and a limit belongs to the larger unit: 1024 is
    // 1.00kb/s, but 1048575 is still below 1048576 and prints as 1024.00kb/s. There is no unit
    // above mb. The last case ends in .50 because a float near 5.0e12 moves in steps of 524288,
    // half a mb.
    const struct {
        float rate;
        const char* text;
    } cases[] = {
        {1024.0f, "1.00kb/s"},    {1023.5f, "1023.50b/s"}, {0.0f, "0.00b/s"},
        {1048576.0f, "1.00mb/s"}, {1572864.0f, "1.50mb/s"}, {1048575.0f, "1024.00kb/s"},
        {400.0f, "400.00b/s"},    {5.0e12f, "4768371.50mb/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkManager::rateText(c.rate), c.text) << c.rate;
}

TEST(Rates, ReceivedByteCountersOfProcNetDev)
{
    // The eth0 count is the largest a 64-bit unsigned number holds, so a signed or floating type
    // on the way would spoil it. The eth1 row, without indent or blank after the colon, is passed
    // over, as are lo and the headings.
    const QString text = "Inter-|   Receive\n face |bytes    packets\n    lo: 5 1 0\n  eth0: 18446744073709551615 2 0\n"
                         "eth1:123 4 0\n  wlan0: 77 1 0\n";
    const QList<QPair<QString, quint64>> counters = NetworkManager::parseReceivedBytes(text);
    ASSERT_EQ(counters.size(), 2);
    EXPECT_EQ(counters[0], qMakePair(QString("eth0"), Q_UINT64_C(18446744073709551615)));
    EXPECT_EQ(counters[1], qMakePair(QString("wlan0"), quint64(77)));
}

TEST_F(ModelTest, SamplingPassesFollowTheKernelFiles)
{
    // Names of this test only: the model's samples live as long as the program.
    net.setCounters({{"sa0", 5000}, {"sb0", 1000}, {"sc0", 999}});
    net.setLink("sa0", NetCardFixture::kUpBroadcast, "up");
    net.setLink("sb0", NetCardFixture::kUpBroadcast, "down");
    net.setLink("sd0", NetCardFixture::kUpBroadcast, "up"); // not in /proc/net/dev
    // Sampling is stopped and the tick count starts again, so the test can call speedTick by hand.
    // Counters are read on ticks 0, 5 and 10; five ticks of 500 ms are the 2.5 seconds by which
    // the byte differences are divided.
    model->NDSpeed_Touch(false, 500);                        // ticks from 0

    model->speedTick(); // tick 0: both passes; the first measures from a count of 0
    QMap<QString, stu_speedinfo> s = model->getSpeedInfos();
    EXPECT_EQ(s.value("sa0").speed, "1.95kb/s"); // 5000 / 2.5 = 2000 b/s
    EXPECT_TRUE(s.value("sa0").active);
    EXPECT_EQ(s.value("sa0").lastBytes, 5000u);
    EXPECT_EQ(s.value("sb0").speed, "400.00b/s");
    EXPECT_TRUE(s.value("sb0").active);
    EXPECT_FALSE(s.contains("sc0"));              // never seen up
    EXPECT_EQ(s.value("sd0").speed, "0 kb/s");    // no counter yet
    EXPECT_FALSE(s.value("sd0").active);

    // sb0 has already moved on by 2560 bytes, but its speed must still read 400.00b/s after tick
    // 1, as counters are not read until tick 5.
    net.setCounters({{"sa0", 5000}, {"sb0", 3560}, {"sc0", 999}});
    model->speedTick(); // tick 1: interface pass only; sb0 is not running
    s = model->getSpeedInfos();
    EXPECT_FALSE(s.value("sb0").active);
    EXPECT_EQ(s.value("sb0").speed, "400.00b/s");
    for (int t = 2; t <= 5; ++t)
        model->speedTick(); // tick 5: counter pass
    s = model->getSpeedInfos();
    EXPECT_EQ(s.value("sa0").speed, "0.00b/s");
    EXPECT_FALSE(s.value("sa0").active);
    EXPECT_EQ(s.value("sb0").speed, "1.00kb/s"); // 2560 / 2.5 = 1024 b/s
    EXPECT_TRUE(s.value("sb0").active);           // from its traffic alone

    // sa0 goes down and keeps its last sample; sb0's counter starts again from 0.
    net.setLink("sa0", 0x1002, "down");
    // sa0 gains 4000 bytes: 4000 / 2.5 = 1600 b/s, or 1.56kb/s. The count of sb0 falls from 3560
    // to 250, which is taken as a restart and measured from 0: 250 / 2.5 = 100 b/s. An unsigned
    // subtraction would give an enormous rate instead.
    net.setCounters({{"sa0", 9000}, {"sb0", 250}});
    for (int t = 6; t <= 10; ++t)
        model->speedTick();
    s = model->getSpeedInfos();
    EXPECT_EQ(s.value("sa0").speed, "1.56kb/s"); // still sampled: the entry stays
    EXPECT_EQ(s.value("sb0").speed, "100.00b/s");
    // Ticks 0 to 10 are eleven calls.
    EXPECT_EQ(model->speedTicks, 11);
}

TEST_F(ModelTest, SamplingRunsOnAThreadOfItsOwnUntilStopped)
{
    net.setCounters({{"tt0", 123456}});
    net.setLink("tt0", NetCardFixture::kUpBroadcast, "up");
    // A short interval of 20 ms, so that the counter passes come round quickly.
    model->NDSpeed_Touch(true, 20);
    ASSERT_TRUE(model->isSampling());
    ASSERT_NE(model->speedTimer, nullptr);
    EXPECT_NE(model->speedTimer->thread(), QThread::currentThread());
    // "0 kb/s" is the text of an entry without a counter, while "0.00b/s" is a measured rate of
    // zero. The first wait ends once a counter was read, the second once a later pass found the
    // count unchanged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->getSpeedInfos().value("tt0").speed != "0 kb/s"; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->getSpeedInfos().value("tt0").speed == "0.00b/s"; }, 20000));
    // Stopping also gives up the timer, but the samples stay readable, as the checks below show.
    model->NDSpeed_Touch(false, 500);
    EXPECT_FALSE(model->isSampling());
    EXPECT_EQ(model->speedTimer, nullptr);
    EXPECT_TRUE(model->getSpeedInfos().contains("tt0"));
    // Under the command-log seam nothing was recorded: the kernel files were read.
    EXPECT_TRUE(commands().isEmpty());
}

// ------------------------------------------------------------------ Wi-Fi scan

const char* const kIwlistText =
    "wlan0     Scan completed :\n"
    "          Cell 01 - Address: 00:11:22:33:44:55\n"
    "                    Channel:6\n"
    "                    Quality=70/70  Signal level=-35 dBm\n"
    "                    ESSID:\"Workshop\"\n"
    "          Cell 02 - Address: 00:11:22:33:44:56\n"
    "                    ESSID:\"\"\n"
    "          Cell 03 - Address: 00:11:22:33:44:57\n"
    "                    ESSID:\"Office \"5G\"\"\n"
    "          Cell 04 - Address: 00:11:22:33:44:58\n"
    "                    ESSID:\"Workshop\"\n"
    "          Cell 05 - Address: 00:11:22:33:44:59\n"
    "                    ESSID:\"Hall 2\"\n"
    "ESSID:\"NoIndent\"\n";

TEST(WifiScan, NamesOfTheScanOutput)
{
    // Cell 02 has an empty name and is skipped, the second Workshop is dropped, and "Office "5G""
    // keeps its inner quotes because the name runs to the last quote of the line. The ESSID line
    // without indent is not taken.
    EXPECT_EQ(NetworkManager::parseEssids(kIwlistText), QStringList({"Workshop", "Office \"5G\"", "Hall 2"}));
    EXPECT_TRUE(NetworkManager::parseEssids("wlan0     Interface doesn't support scanning.\n").isEmpty());
}

TEST_F(ModelTest, ScanPutsTheCardIntoManagedModeAndListsWhatIwlistSees)
{
    net.setTool("iwlist", QByteArray("echo \"$@\" > \"$(dirname \"$0\")/iwlist.args\"\ncat <<'EOF'\n") + kIwlistText +
                              "EOF\n");
    const QList<QString> names = model->getHotPoints("wlan0");
    EXPECT_EQ(names, QList<QString>({"Workshop", "Office \"5G\"", "Hall 2"}));
    EXPECT_EQ(model->hotPoints, QStringList(names));
    EXPECT_EQ(model->wifiCard, "wlan0");
    // The order matters: the card is taken down before its mode is changed and brought up again
    // before the scan.
    EXPECT_EQ(commands(), "ifconfig wlan0 down\niwconfig wlan0 mode managed\nifconfig wlan0 up\n");
    EXPECT_EQ(readFile(net.toolsDir() + "/iwlist.args"), "wlan0 scan\n");
}

TEST_F(ModelTest, ScanOfANameThatIsNoInterfaceNameRunsNothing)
{
    // Leaves a file behind when started, because the command log does not show iwlist; the check
    // at the end looks for that file.
    net.setTool("iwlist", "touch \"$(dirname \"$0\")/iwlist.ran\"\necho '  ESSID:\"x\"'\n");
    model->hotPoints = QStringList({"old"});
    for (const char* bad : {"eth0;reboot", "", "-a", "wlan0 scan; reboot"}) {
        EXPECT_TRUE(model->getHotPoints(bad).isEmpty()) << bad;
        EXPECT_TRUE(model->wifiCard.isEmpty()) << bad;
    }
    // Set past getHotPoints, to show that run_wireless checks the name itself and does not rely on
    // its caller.
    model->wifiCard = "$(reboot)";
    model->run_wireless();
    EXPECT_TRUE(model->hotPoints.isEmpty());
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_FALSE(QFile::exists(net.toolsDir() + "/iwlist.ran"));
}

TEST_F(ModelTest, ScanWithoutIwlistFindsNothing)
{
    net.setTool("iwlist", "exit 127\n");
    EXPECT_TRUE(model->getHotPoints("wlan0").isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the application object and the tests, so that every process they start inherits
    // the separate network.
    enterOwnNamespaces(argc, argv);
    gLan = 1;
    return runProgramTests<QApplication>(argc, argv);
}
