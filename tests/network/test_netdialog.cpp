// The network dialog and its card rows and card setting dialog on fixture cards: rows, rates
// and borders, saving a card into the card files, refused addresses, the Wi-Fi scan in the
// setting dialog, the monitoring-link settings in "vez_net/config.json", and the ping tool on a
// stand-in ping.
//
// The program runs in network namespaces of its own: the monitoring link that the dialog
// restarts never meets another relay on this computer.

#include "netdialoghost.h"
#include "xvfbrun.h"
#include "netnamespace.h"

#include "network/network.h"
#include "testmain.h"
#include "widgets/edit.h"
#include "widgets/editip.h"
#include "widgets/textshowwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

const char* const kScriptLine = "python3 ./vez_net/rovid20_upnetcard.py\n";

class NetDialogTest : public ::testing::Test
{
protected:
    QString label(Network_CardItem* row, const char* name) const
    {
        auto* l = row->findChild<QLabel*>(name);
        return l ? l->text() : QString("(none)");
    }
    QJsonObject cardIn(const QString& file, const QString& name) const
    {
        for (const QJsonValue& c : host.net.cardsIn(file))
            if (c.toObject().value("name").toString() == name)
                return c.toObject();
        return QJsonObject();
    }
    QJsonObject config() const { return QJsonDocument::fromJson(readFile(host.dir.file("vez_net/config.json"))).object(); }

    NetDialogHost host;
};

TEST_F(NetDialogTest, RowsShowTheCardsInNameOrderAndTheLinkSettingsTheFile)
{
    NetworkSettingDialog* d = host.open();
    EXPECT_EQ(d->geometry(), QRect(320, 60, 1280, 960));
    EXPECT_EQ(d->titleLabel()->text(), "Network Settings");
    EXPECT_EQ(d->rows().keys(), QStringList({"eth0", "eth1", "wlan0"}));
    // Both card files there: the script did not run.
    EXPECT_TRUE(host.commands().isEmpty());

    Network_CardItem* eth0 = host.row("eth0");
    EXPECT_EQ(eth0->size(), QSize(680, 120));
    EXPECT_EQ(label(eth0, "labip"), "192.168.1.10");
    EXPECT_EQ(label(eth0, "labmask"), "255.255.255.0");
    EXPECT_EQ(label(eth0, "labroute"), "192.168.1.1");
    EXPECT_EQ(label(eth0, "labtip"), "Intel I210(01-eth0)");
    EXPECT_EQ(label(eth0, "labpriority"), QString::fromUtf8("优先启用"));
    EXPECT_TRUE(eth0->findChild<QLabel*>("labuse")->isHidden());
    EXPECT_EQ(NetworkManager::getInstance()->priorityCard, "eth0");
    EXPECT_TRUE(label(host.row("eth1"), "labpriority").isEmpty());
    EXPECT_FALSE(host.row("wlan0")->findChild<QLabel*>("labuse")->isHidden()); // not in use
    EXPECT_EQ(eth0->styleSheet(), Network_CardItem::inactiveStyle());

    EXPECT_FALSE(d->netFuncBox()->isChecked());
    EXPECT_TRUE(d->videoBox()->isChecked());
    EXPECT_EQ(d->deviceNameEdit()->text(), "Press 7");
    EXPECT_EQ(d->serverAddressEdit()->getAddress(), "10.0.0.2");
    EXPECT_EQ(d->pingAddressEdit()->text(), "10.0.0.2");
    d->serverAddressEdit()->setAddress("10.0.0.9");
    EXPECT_EQ(d->pingAddressEdit()->text(), "10.0.0.9");
    EXPECT_FALSE(d->pingPanel()->isVisible());

    // The link is off: its state says the networking program is not started.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->stateLabel()->text() == "Networking program not started"; }, 10000));
}

TEST_F(NetDialogTest, LinkStateTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {{-1, "Networking program not started"},
                 {-2, "Unsuccessful communication with Rly"},
                 {-3, "Failed to connect to the server"},
                 {-4, "This machine is not registered on the server"},
                 {1, "Connection successful"},
                 {7, "Connection successful"}};
    for (const auto& c : cases)
        EXPECT_EQ(NetworkSettingDialog::linkStateText(c.code), c.text) << c.code;
}

TEST_F(NetDialogTest, RowsShowRatesAndTrafficBorders)
{
    NetworkManager* model = NetworkManager::getInstance();
    NetworkSettingDialog* d = host.open();
    Network_CardItem* eth0 = host.row("eth0");
    Network_CardItem* eth1 = host.row("eth1");
    // The dialog's timers bring the samples to the rows: eth1 carries nothing.
    EXPECT_TRUE(model->isSampling());
    EXPECT_TRUE(QTest::qWaitFor([&] { return eth1->speedLabel()->text() == "0.00b/s"; }, 20000));
    EXPECT_EQ(eth1->styleSheet(), Network_CardItem::inactiveStyle());

    // Step by step from here: 5000 bytes more on eth0 make 2000 b/s and a green border.
    model->NDSpeed_Touch(false, 500);
    const quint64 base = model->getSpeedInfos().value("eth0").lastBytes;
    host.net.setCounters({{"eth0", base + 5000}, {"eth1", model->getSpeedInfos().value("eth1").lastBytes}});
    model->speedTick();
    d->slotTimeout_ChKState();
    EXPECT_EQ(eth0->speedLabel()->text(), "1.95kb/s");
    EXPECT_EQ(eth0->styleSheet(), Network_CardItem::activeStyle());
    EXPECT_EQ(eth1->styleSheet(), Network_CardItem::inactiveStyle());
    // No traffic since: the next counter pass turns it red.
    for (int t = 1; t <= 5; ++t)
        model->speedTick();
    d->slotTimeout_ChKState();
    EXPECT_EQ(eth0->speedLabel()->text(), "0.00b/s");
    EXPECT_EQ(eth0->styleSheet(), Network_CardItem::inactiveStyle());

    model->NDSpeed_Touch(true, 500);
    host.dialog.reset();
    EXPECT_FALSE(model->isSampling());
    EXPECT_EQ(gpNetDialog, nullptr);
}

TEST_F(NetDialogTest, AcceptedCardSettingWritesBothCardFilesAndRunsTheScript)
{
    host.open();
    Network_CardItem* eth1 = host.row("eth1");
    bool panelSeen = false;
    host.whenPanelShown([&](Network_CardItem_SetDia* panel) {
        panelSeen = true;
        EXPECT_EQ(panel->size(), QSize(800, 500));
        EXPECT_EQ(panel->parentWidget(), host.dialog.get());
        EXPECT_EQ(panel->findChild<QComboBox*>("QComboBox_pComUse"), nullptr); // a wired card
        auto* tool = panel->findChild<QComboBox*>("QComboBox_pComTool");
        EXPECT_EQ(tool->currentIndex(), 1); // automatic
        tool->setCurrentIndex(0);
        panel->findChild<EditIP*>("IPAddressEdite_IP")->setAddress("10.0.0.50");
        panel->findChild<EditIP*>("IPAddressEdite_Route")->setAddress("10.0.0.1");
        panel->findChild<EditIP*>("IPAddressEdite_DNS")->setAddress("10.0.0.1");
        panel->findChild<QCheckBox*>("RouteMetric")->setChecked(true);
        NetDialogHost::touch(panel->okButton());
    });
    NetDialogHost::touch(eth1->modifyButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.commands() == kScriptLine; }, 20000));
    EXPECT_TRUE(panelSeen);

    const QJsonObject written = cardIn(host.net.wiredFile(), "eth1");
    EXPECT_EQ(written.value("address").toString(), "10.0.0.50");
    EXPECT_EQ(written.value("gateway").toString(), "10.0.0.1");
    EXPECT_FALSE(written.value("isdhcp").toBool());
    // eth1 is the priority card now; eth0's record still says priority but is written without.
    EXPECT_TRUE(written.value("ispriority").toBool());
    EXPECT_FALSE(cardIn(host.net.wiredFile(), "eth0").value("ispriority").toBool());
    EXPECT_EQ(cardIn(host.net.wiredFile(), "eth0").value("describe").toString(), "Intel I210(01-eth0)");
    EXPECT_EQ(host.net.cardsIn(host.net.wiredFile()).size(), 2);
    // The wireless card goes to the wireless file only, readable by its owner only.
    ASSERT_EQ(host.net.cardsIn(host.net.wifiFile()).size(), 1);
    EXPECT_EQ(cardIn(host.net.wifiFile(), "wlan0").value("passwd").toString(), "secret-1");
    EXPECT_EQ(NetCardFixture::mode(host.net.wifiFile()), 0600);

    // The rows are reloaded from the files the script left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(eth1, "labip") == "10.0.0.50"; }, 10000));
    EXPECT_EQ(label(eth1, "labpriority"), QString::fromUtf8("优先启用"));
    EXPECT_EQ(label(host.row("eth0"), "labpriority"), "");
}

TEST_F(NetDialogTest, BadAddressesAreRefusedAndTheSettingStaysOpen)
{
    host.open();
    QStringList warnings;
    bool stillOpen = true;
    host.whenPanelShown([&](Network_CardItem_SetDia* panel) {
        auto* ip = panel->findChild<EditIP*>("IPAddressEdite_IP");
        auto* route = panel->findChild<EditIP*>("IPAddressEdite_Route");
        // A gateway outside the card's network, then an address that is the network itself.
        route->setAddress("192.168.2.1");
        NetDialogHost::whenWarned([&](const QString& text) { warnings << text; });
        NetDialogHost::touch(panel->okButton());
        stillOpen = stillOpen && panel->isVisible();
        route->setAddress("192.168.1.1");
        ip->setAddress("192.168.1.0");
        NetDialogHost::whenWarned([&](const QString& text) { warnings << text; });
        NetDialogHost::touch(panel->okButton());
        stillOpen = stillOpen && panel->isVisible();
        panel->reject();
    });
    QSignalSpy updates(host.row("eth0"), &Network_CardItem::sigUpdateAll);
    NetDialogHost::touch(host.row("eth0")->modifyButton());
    // The panel goes at the end of the row's handling of the press, which has returned once this
    // sees it gone.
    const AllOf<> refused{WAIT_PART(warnings.size() == 2),
                          WAIT_PART(!host.dialog->findChild<Network_CardItem_SetDia*>())};
    ASSERT_TRUE(QTest::qWaitFor(refused, 20000)) << refused;
    EXPECT_EQ(warnings, QStringList({"Invalid default gateway: it must lie in the network of the IP address",
                                     "Invalid IP address"}));
    EXPECT_TRUE(stillOpen);
    // Rejected: nothing written, nothing run, no update asked for (the row asks for one only on
    // a confirmed setting).
    EXPECT_EQ(updates.count(), 0);
    EXPECT_TRUE(host.commands().isEmpty());
    EXPECT_EQ(host.row("eth0")->info().address, "192.168.1.10");
    EXPECT_EQ(cardIn(host.net.wiredFile(), "eth0").value("address").toString(), "192.168.1.10");
}

TEST_F(NetDialogTest, WirelessSettingScansAndMasksThePassword)
{
    host.open();
    QStringList scanned;
    host.whenPanelShown([&](Network_CardItem_SetDia* panel) {
        EXPECT_EQ(panel->size(), QSize(800, 800));
        auto* names = panel->findChild<QComboBox*>("QComboBox_pLabHotName");
        for (int i = 0; i < names->count(); ++i)
            scanned << names->itemText(i);
        EXPECT_EQ(names->currentText(), "Depot");
        auto* hotName = panel->findChild<Edit*>("Edit_editHotName");
        EXPECT_EQ(hotName->text(), "Depot");
        auto* password = panel->findChild<Edit*>("Edit_editPasswd");
        EXPECT_EQ(password->text(), "secret-1");
        EXPECT_NE(password->displayText(), "secret-1"); // masked
        EXPECT_FALSE(password->displayText().contains("secret"));
        auto* use = panel->findChild<QComboBox*>("QComboBox_pComUse");
        EXPECT_EQ(use->currentIndex(), 1);
        use->setCurrentIndex(0);
        names->setCurrentText("Office");
        EXPECT_EQ(hotName->text(), "Office");
        password->setText("new pass 9");
        NetDialogHost::touch(panel->okButton());
    });
    NetDialogHost::touch(host.row("wlan0")->modifyButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.commands().contains(kScriptLine); }, 20000));
    EXPECT_EQ(scanned, QStringList({"Workshop", "Office", "Depot"}));
    EXPECT_EQ(host.commands(), QByteArray("ifconfig wlan0 down\niwconfig wlan0 mode managed\nifconfig wlan0 up\n") +
                                   kScriptLine);
    const QJsonObject written = cardIn(host.net.wifiFile(), "wlan0");
    EXPECT_EQ(written.value("hotname").toString(), "Office");
    EXPECT_EQ(written.value("passwd").toString(), "new pass 9");
    EXPECT_TRUE(written.value("use").toBool());
    EXPECT_EQ(NetCardFixture::mode(host.net.wifiFile()), 0600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.row("wlan0")->findChild<QLabel*>("labuse")->isHidden(); }, 10000));
}

TEST_F(NetDialogTest, RejectedSettingChangesNothingButReleasesTheKeypad)
{
    host.open();
    gpNumPad = new NumberInput(nullptr);
    NumberInput* before = gpNumPad;
    bool seen = false;
    host.whenPanelShown([&](Network_CardItem_SetDia* panel) {
        seen = true;
        panel->findChild<EditIP*>("IPAddressEdite_IP")->setAddress("192.168.1.77");
        for (QPushButton* button : panel->findChildren<QPushButton*>())
            if (button->text() == "cancel")
                NetDialogHost::touch(button);
    });
    QSignalSpy updates(host.row("eth0"), &Network_CardItem::sigUpdateAll);
    NetDialogHost::touch(host.row("eth0")->modifyButton());
    // Gone at the end of the row's handling of the press, which has returned by then; only a
    // confirmed setting asks for an update.
    const AllOf<> gone{WAIT_PART(seen), WAIT_PART(!host.dialog->findChild<Network_CardItem_SetDia*>())};
    ASSERT_TRUE(QTest::qWaitFor(gone, 20000)) << gone;
    EXPECT_EQ(updates.count(), 0);
    // The keypad was closed and let go of; the fields make a new one when they need it.
    EXPECT_NE(gpNumPad, before);
    EXPECT_FALSE(before->isVisible());
    EXPECT_TRUE(host.commands().isEmpty());
    delete before;
}

TEST_F(NetDialogTest, RestartSavesTheLinkSettingsKeepingTheFilesOtherKeys)
{
    NetworkSettingDialog* d = host.open();
    d->deviceNameEdit()->setText("Line 3");
    d->serverAddressEdit()->setAddress("10.1.2.3");
    d->videoBox()->setChecked(false);
    NetDialogHost::touch(d->restartButton());
    const QJsonObject c = config();
    EXPECT_EQ(c.value("devicename").toString(), "Line 3");
    EXPECT_EQ(c.value("serveraddr").toString(), "10.1.2.3");
    EXPECT_EQ(c.value("serverport").toString(), "10432"); // the dialog's fixed port, as a string
    EXPECT_EQ(c.value("device_worknetfunc"), QJsonValue(false));
    EXPECT_EQ(c.value("device_workvideo"), QJsonValue(false));
    EXPECT_EQ(c.value("videoapp_dir").toString(), "/root/bin-RUV/vez_net/");
    EXPECT_EQ(c.value("workspace").toString(), "/root/bin-RUV/vez_net/workspace/");
    EXPECT_EQ(c.value("version").toString(), "18.0.1.41");
    EXPECT_EQ(c.value("camcount").toInt(), 2);
    EXPECT_EQ(c.value("custom").toObject().value("a").toInt(), 1);
    // The link was restarted off: its outside programs are stopped (in the link's own thread for
    // them).
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.commands().contains("killall -9 relay_agent\n"); }, 10000));
    EXPECT_FALSE(KVN_NETMN::getInstance()->__WorkVideo.load());
}

TEST_F(NetDialogTest, ConfigurationFileCases)
{
    // Switches of the wrong type show unticked and are written as booleans; paths already there
    // stay.
    writeFile(host.dir.file("vez_net/config.json"),
              R"({"device_worknetfunc":1,"device_workvideo":"true","videoapp_dir":"/opt/v/","serveraddr":7})");
    NetworkSettingDialog* d = host.open();
    EXPECT_FALSE(d->netFuncBox()->isChecked());
    EXPECT_FALSE(d->videoBox()->isChecked());
    EXPECT_EQ(d->serverAddressEdit()->getAddress(), "0.0.0.0");
    d->slotUpdateRLY();
    QJsonObject c = config();
    EXPECT_EQ(c.value("device_worknetfunc"), QJsonValue(false));
    EXPECT_EQ(c.value("device_workvideo"), QJsonValue(false));
    EXPECT_EQ(c.value("videoapp_dir").toString(), "/opt/v/");
    EXPECT_EQ(c.value("serveraddr").toString(), "0.0.0.0");
    host.dialog.reset();

    // No file: the initial values, and saving writes the dialog's seven keys.
    QFile::remove(host.dir.file("vez_net/config.json"));
    d = host.open();
    EXPECT_FALSE(d->ininconfig());
    EXPECT_EQ(d->deviceNameEdit()->text(), "");
    d->slotUpdateRLY();
    c = config();
    EXPECT_EQ(c.keys(), QStringList({"device_worknetfunc", "device_workvideo", "devicename", "serveraddr",
                                     "serverport", "videoapp_dir", "workspace"}));
}

TEST_F(NetDialogTest, UnusableServerAddressIsRefused)
{
    NetworkSettingDialog* d = host.open();
    d->netFuncBox()->setChecked(true);
    d->serverAddressEdit()->setAddress("0.0.0.0");
    const QByteArray before = readFile(host.dir.file("vez_net/config.json"));
    QStringList warnings;
    NetDialogHost::whenWarned([&](const QString& text) { warnings << text; });
    NetDialogHost::touch(d->okButton());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
    NetDialogHost::whenWarned([&](const QString& text) { warnings << text; });
    d->slotUpdateRLY();
    EXPECT_EQ(warnings, QStringList({"Invalid server address", "Invalid server address"}));
    EXPECT_EQ(readFile(host.dir.file("vez_net/config.json")), before);
    EXPECT_TRUE(host.commands().isEmpty());

    // A usable one is accepted.
    d->serverAddressEdit()->setAddress("10.0.0.2");
    NetDialogHost::touch(d->okButton());
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
}

TEST_F(NetDialogTest, PingShowsItsOutputAndEndsWithThePanel)
{
    host.net.setTool("ping", "echo $$ >> \"$(dirname \"$0\")/ping.pids\"\n"
                             "echo \"PING $1\"\n"
                             "i=0; while true; do echo \"64 bytes from $1: seq=$i\"; i=$((i+1)); sleep 0.2; done\n");
    const QString pids = host.net.toolsDir() + "/ping.pids";
    NetworkSettingDialog* d = host.open();
    NetDialogHost::touch(d->pingButton());
    EXPECT_TRUE(d->pingPanel()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->pingPanel()->textBrowser->toPlainText().contains("seq=1"); }, 20000));
    EXPECT_TRUE(d->pingPanel()->textBrowser->toPlainText().startsWith("PING 10.0.0.2"));

    // Again: the first ping ends before the second starts.
    NetDialogHost::touch(d->pingButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(pids).split('\n').size() == 3; }, 20000));
    const qint64 first = readFile(pids).split('\n').value(0).toLongLong();
    EXPECT_GT(first, 0);
    EXPECT_NE(kill(pid_t(first), 0), 0);
    EXPECT_EQ(d->pingRunner()->state(), QProcess::Running);

    // Closing the panel ends the ping and clears the panel.
    emit d->pingPanel()->sigHideWidget();
    EXPECT_EQ(d->pingRunner()->state(), QProcess::NotRunning);
    EXPECT_TRUE(d->pingPanel()->textBrowser->toPlainText().isEmpty());
}

TEST_F(NetDialogTest, PingIsNeverGivenAnOption)
{
    // The stand-in ping notes its arguments.
    host.net.setTool("ping", "echo \"$*\" >> \"$(dirname \"$0\")/ping.args\"\n");
    const QString args = host.net.toolsDir() + "/ping.args";
    NetworkSettingDialog* d = host.open();
    for (const char* bad : {"-f 10.0.0.2", "", "10.0.0.2;reboot", "--help"}) {
        d->pingAddressEdit()->setText(bad);
        NetDialogHost::touch(d->pingButton());
        EXPECT_EQ(d->pingPanel()->textBrowser->toPlainText(), "Invalid address to ping") << bad;
        EXPECT_EQ(d->pingRunner()->state(), QProcess::NotRunning) << bad;
    }
    // A usable address after them: each press stops the ping before it, so once this one has
    // ended, a ping started for any of them has ended too, and noted what it was given.
    d->pingAddressEdit()->setText("10.0.0.2");
    ASSERT_TRUE(pressOnScreen(d->pingButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->pingRunner()->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(readFile(args).toStdString(), "10.0.0.2\n");
}

TEST_F(NetDialogTest, APingThatCannotStartSaysSoInThePanel)
{
    const QString tool = host.net.toolsDir() + "/ping";
    writeFile(tool, "#!/nonexistent/interpreter\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    NetworkSettingDialog* d = host.open();
    NetDialogHost::touch(d->pingButton());
    EXPECT_TRUE(d->pingPanel()->isVisible());
    EXPECT_EQ(d->pingPanel()->textBrowser->toPlainText(), "The ping program cannot be started");
    EXPECT_EQ(d->pingRunner()->state(), QProcess::NotRunning);
}

TEST_F(NetDialogTest, MissingWiredFileRunsTheScriptBeforeTheDialogShows)
{
    QFile::remove(host.net.wiredFile());
    NetworkSettingDialog* d = host.open();
    EXPECT_EQ(host.commands(), kScriptLine);
    // The script (only recorded here) left no file: the load failed, the right half works.
    EXPECT_EQ(NetworkManager::getInstance()->errText, QString::fromUtf8("无法找到网卡信息 请联系开发人员!!"));
    EXPECT_EQ(d->deviceNameEdit()->text(), "Press 7");
}

} // namespace

int main(int argc, char** argv)
{
    enterOwnNamespaces(argc, argv);
    // An X server of its own at the panel's size: the dialog and its boxes lie where gShowW x
    // gShowH puts them, and the boxes are answered where the screen shows them.
    runUnderXvfb(argc, argv);
    return runQtTests<QApplication>(argc, argv);
}
