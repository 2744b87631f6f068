#ifndef NETDIALOGHOST_H
#define NETDIALOGHOST_H

// The world of the network dialog tests: an application directory with "vez_net/config.json"
// and the skins as the current directory, a system root with three cards (eth0 wired and the
// priority card, eth1 wired, wlan0 wireless), machine commands only recorded, a 1920 x 1080
// screen and the text table in English. Dialog steps that run in a modal loop are driven by
// polling timers (whenShown).

#include "netcardfixture.h"
#include "screenpress.h"
#include "testsupport.h"

#include "app/appdefaults.h"
#include "app/globals.h"
#include "app/texttable.h"
#include "network/network_carditem.h"
#include "network/network_carditem_setdia.h"
#include "network/networkmanager.h"
#include "network/networksettingdialog.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/toolkitfont.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QJsonArray>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class NetDialogHost
{
public:
    NetDialogHost()
    {
        installToolkitFont();
        static const int filled = FillTextTable();
        (void)filled;
        gLan = 1;
        gShowW = 1920;
        gShowH = 1080;
        writeSkinPictures(dir.file("images"), nullptr);
        writeFile(dir.file("vez_net/config.json"),
                  R"({"devicename":"Press 7","serveraddr":"10.0.0.2","serverport":"999","device_worknetfunc":false,)"
                  R"("device_workvideo":true,"version":"18.0.1.41","camcount":2,"custom":{"a":1}})");

        QJsonObject eth0 = NetCardFixture::card("eth0");
        eth0.insert("ispriority", true);
        eth0.insert("describe", "Intel I210");
        eth0.insert("describe_netplan", "01-eth0");
        QJsonObject eth1 = NetCardFixture::card("eth1");
        eth1.insert("address", "10.0.0.7");
        eth1.insert("netmask", "255.255.255.0");
        eth1.insert("gateway", "0.0.0.0");
        eth1.insert("isdhcp", true);
        QJsonObject wlan0 = NetCardFixture::card("wlan0", true);
        wlan0.insert("address", "192.168.8.20");
        wlan0.insert("gateway", "192.168.8.1");
        wlan0.insert("dns", "192.168.8.1");
        wlan0.insert("hotname", "Depot");
        wlan0.insert("use", false);
        net.setWiredCards({eth0, eth1});
        net.setWifiCards({wlan0});
        net.setCounters({{"eth0", 5000}, {"eth1", 0}, {"wlan0", 0}});
        net.setLink("eth0", NetCardFixture::kUpBroadcast, "up");
        net.setLink("eth1", NetCardFixture::kUpBroadcast, "down");
        net.setLink("wlan0", NetCardFixture::kUpBroadcast, "up", true);
        net.setTool("iwlist", "cat <<'EOF'\n"
                              "wlan0     Scan completed :\n"
                              "          Cell 01 - Address: 00:11:22:33:44:55\n"
                              "                    ESSID:\"Workshop\"\n"
                              "          Cell 02 - Address: 00:11:22:33:44:56\n"
                              "                    ESSID:\"Office\"\n"
                              "EOF\n");
        NetworkManager::getInstance()->priorityCard.clear();
        QFile::remove(commandFile());
    }

    ~NetDialogHost()
    {
        dialog.reset();
        gpNetDialog = nullptr;
    }

    // The dialog as the settings page opens it, shown.
    NetworkSettingDialog* open()
    {
        dialog = std::make_unique<NetworkSettingDialog>(nullptr);
        gpNetDialog = dialog.get();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        return dialog.get();
    }

    Network_CardItem* row(const QString& name) const
    {
        return static_cast<Network_CardItem*>(dialog->rows().value(name));
    }

    // Runs act once on the first visible widget of type T that find gives, polling every 20 ms
    // (from inside whatever modal loop runs by then).
    template <typename T>
    static void whenShown(std::function<T*()> find, std::function<void(T*)> act)
    {
        auto* poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [poll, find, act] {
            T* widget = find();
            if (!widget || !widget->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            act(widget);
        });
        poll->start();
    }

    // Acts on the card setting panel of the open dialog once it shows.
    void whenPanelShown(std::function<void(Network_CardItem_SetDia*)> act)
    {
        NetworkSettingDialog* d = dialog.get();
        whenShown<Network_CardItem_SetDia>([d] { return d->findChild<Network_CardItem_SetDia*>(); }, act);
    }

    // The message box the screen shows, or null.
    static WarnBox* shownWarnBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<WarnBox*>(w))
                if (shownOnScreen(box))
                    return box;
        return nullptr;
    }

    // Confirms the next message box on the screen, handing its text to seen.
    static void whenWarned(std::function<void(const QString&)> seen)
    {
        whenShown<WarnBox>(&NetDialogHost::shownWarnBox, [seen](WarnBox* box) {
            seen(box->text());
            EXPECT_TRUE(answerOnScreen(box, true));
        });
    }

    static void touch(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

    QString commandFile() const { return dir.file("commands.log"); }
    QByteArray commands() const { return readFile(commandFile()); }

    ScratchDir dir;
    NetCardFixture net;
    ScopedEnv seam{"MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()};
    std::unique_ptr<NetworkSettingDialog> dialog;
};

#endif // NETDIALOGHOST_H
