// Pictures of the network dialog on a real X server at 1920 x 1080: the card list with rates,
// the card setting dialog of a wired card (with the numeric keypad above it) and of a wireless
// card, a refused address, and the ping tool. The PNG files are kept in the build tree
// (tests/screenshots) to be looked at; the test checks what lies where on them.

#include "netdialoghost.h"
#include "screenshotsupport.h"
#include "testmain.h"

#include "widgets/edit.h"
#include "widgets/editip.h"
#include "widgets/textshowwidget.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Each test gets a host of its own, opens the dialog, waits until the wanted state is on the
// screen and only then takes the picture. The checks work in screen coordinates, which is why
// widget rectangles go through onScreen() before they are compared with the picture.
class NetDialogShot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping or failing an assertion here keeps the test body from running, so no picture is
        // taken on another platform or on a screen of another size.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server (xvfb-run missing)";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    }

    // Waits for the exposure because a picture taken earlier could miss the window or show it half
    // painted.
    NetworkSettingDialog* open()
    {
        NetworkSettingDialog* d = host.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d, 10000));
        return d;
    }

    // The screen rectangle of a widget.
    static QRect onScreen(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

    NetDialogHost host;
};

TEST_F(NetDialogShot, CardListWithRatesAndLinkSettings)
{
    NetworkSettingDialog* d = open();
    // Rates and link state are filled in while the dialog runs, so both labels must have text
    // before the picture.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.row("eth0")->speedLabel()->text().isEmpty(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d->stateLabel()->text().isEmpty(); }, 10000));
    const QImage shot = shootScreen("netdialog-cards");
    // Centred on the screen: (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60.
    EXPECT_EQ(onScreen(d), QRect(320, 60, 1280, 960));
    // The cards one below the other in one column, each row shown whole where it belongs.
    int top = -1;
    for (const char* name : {"eth0", "eth1", "wlan0"}) {
        EXPECT_GT(colourSpread(shot, onScreen(host.row(name)), 3), 60) << name;
        EXPECT_GT(shownShare(shot, host.row(name)), 0.95) << name;
        EXPECT_EQ(onScreen(host.row(name)).left(), onScreen(host.row("eth0")).left()) << name;
        // QRect::bottom() is the last pixel row inside the rectangle: a row 120 high at y = 100
        // ends at 219, so the next may start at 220 but not at 219. The initial -1 lets the first
        // row start at 0.
        EXPECT_GT(onScreen(host.row(name)).top(), top) << name;
        top = onScreen(host.row(name)).bottom();
    }
    EXPECT_GT(colourSpread(shot, onScreen(d->serverAddressEdit()), 3), 60);
    EXPECT_GT(colourSpread(shot, onScreen(d->pingButton()), 3), 60);
}

TEST_F(NetDialogShot, WiredCardSettingWithItsKeypad)
{
    NetworkSettingDialog* d = open();
    bool done = false;
    // Set before the press at the end of the test, because that press is what brings up the panel.
    host.whenPanelShown([&](Network_CardItem_SetDia* panel) {
        Edit* part = panel->findChild<EditIP*>("IPAddressEdite_IP")->part(3);
        NetDialogHost::touch(part);
        // The pointer can be null until the touched field makes the keypad, so it is tested ahead
        // of the part that goes through it.
        const AllOf<> keypad{WAIT_PART(gpNumPad), WAIT_PART(gpNumPad->isVisible())};
        EXPECT_TRUE(QTest::qWaitFor(keypad, 10000)) << keypad;
        EXPECT_EQ(gpNumPad->parentWidget(), d);
        const QImage shot = shootScreen("netdialog-cardsetting-wired");
        // Centred over the network dialog; the keypad lies above the panel.
        EXPECT_EQ(onScreen(panel).center(), onScreen(d).center());
        EXPECT_GT(colourSpread(shot, onScreen(panel), 3), 60);
        // With the dialog as its parent, the keypad's geometry is in the dialog's coordinates, the
        // ones childAt() expects.
        const QPoint keypadCentre = gpNumPad->geometry().center();
        QWidget* top = d->childAt(keypadCentre);
        // childAt() gives the innermost child, which may be a key of the keypad and not the keypad
        // itself. Were the panel on top, it would give the panel or something inside it, and both
        // conditions would fail.
        EXPECT_TRUE(top == gpNumPad || gpNumPad->isAncestorOf(top));
        panel->reject();
        done = true;
    });
    NetDialogHost::touch(host.row("eth0")->modifyButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
}

TEST_F(NetDialogShot, WirelessCardSettingAfterAScan)
{
    open();
    bool done = false;
    host.whenPanelShown([&](Network_CardItem_SetDia* panel) {
        const QImage shot = shootScreen("netdialog-cardsetting-wifi");
        EXPECT_EQ(panel->size(), QSize(800, 800));
        EXPECT_GT(colourSpread(shot, onScreen(panel->findChild<QWidget*>("Edit_editPasswd")), 3), 60);
        panel->reject();
        done = true;
    });
    NetDialogHost::touch(host.row("wlan0")->modifyButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
}

TEST_F(NetDialogShot, RefusedAddress)
{
    open();
    bool done = false;
    host.whenPanelShown([&](Network_CardItem_SetDia* panel) {
        // A well-formed address but no mask: its one bits are interrupted by zeros in the second
        // byte.
        panel->findChild<EditIP*>("IPAddressEdite_Mask")->setAddress("255.0.255.0");
        // Must be in place before OK is touched, since that touch raises the box. The box is
        // answered last, after the picture and the checks that need it open.
        NetDialogHost::whenShown<WarnBox>(&NetDialogHost::shownWarnBox, [&](WarnBox* box) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(box, 10000));
            const QImage shot = shootScreen("netdialog-badaddress");
            EXPECT_EQ(box->text(), "Invalid subnet mask");
            EXPECT_GT(colourSpread(shot, onScreen(box), 3), 60);
            EXPECT_TRUE(answerOnScreen(box, true));
        });
        NetDialogHost::touch(panel->okButton());
        // A refused setting leaves the panel open, so it is closed here.
        panel->reject();
        done = true;
    });
    NetDialogHost::touch(host.row("eth0")->modifyButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
}

TEST_F(NetDialogShot, PingOutput)
{
    host.net.setTool("ping", "echo \"PING $1 ($1) 56(84) bytes of data.\"\n"
                             "i=1; while true; do echo \"64 bytes from $1: icmp_seq=$i ttl=64 time=0.4 ms\"; "
                             "i=$((i+1)); sleep 0.1; done\n");
    NetworkSettingDialog* d = open();
    NetDialogHost::touch(d->pingButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->pingPanel()->textBrowser->toPlainText().contains("icmp_seq=4"); },
                                20000));
    const QImage shot = shootScreen("netdialog-ping");
    EXPECT_GT(colourSpread(shot, onScreen(d->pingPanel()), 3), 60);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the QApplication is made, because Qt connects to its display at that point.
    runUnderXvfb(argc, argv);
    return runQtTests<QApplication>(argc, argv);
}
