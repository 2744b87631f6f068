#ifndef NETWORK_CARDITEM_SETDIA_H
#define NETWORK_CARDITEM_SETDIA_H

#include "network/networkmanager.h"
#include "widgets/ccomp_dialogframe.h"

// The card setting dialog: addressing (static or automatic), address, mask, gateway, DNS server
// and priority of one card, and for a wireless card whether it is used, the Wi-Fi network (from
// a fresh scan or typed) and its password (masked). It accepts only addresses that make sense
// for the chosen addressing; otherwise it says what is wrong and stays open.
class Network_CardItem_SetDia : public CComp_DialogFrame
{
    Q_OBJECT
public:
    Network_CardItem_SetDia(stu_netinfo info, QWidget* parent);
    ~Network_CardItem_SetDia() override;

    // The record as the dialog's fields have it.
    stu_netinfo getNetINfo();

    // The OK button: accepts when the addresses pass NetworkChecks::checkCard, else shows the
    // problem in the shared message box.
    void acceptDialog() override;

private:
    stu_netinfo netInfo;
};

#endif // NETWORK_CARDITEM_SETDIA_H
