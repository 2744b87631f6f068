#ifndef NETWORK_CARDITEM_H
#define NETWORK_CARDITEM_H

#include <QWidget>

#include "network/networkmanager.h"

class QLabel;
class QPushButton;

// One row of the network dialog's card list: name, hardware address, addresses, description,
// receive rate, priority and disabled marks, and a left border that is green while the card
// carries traffic. Its modify button opens the card setting dialog; an accepted change makes the
// row emit sigUpdateAll 100 ms later, and the network dialog then applies every card.
class Network_CardItem : public QWidget
{
    Q_OBJECT
public:
    Network_CardItem(stu_netinfo info, QWidget* parent);
    ~Network_CardItem() override;

    void chgHardWare(bool active);
    void updateSpeed(const QString& speed);

    const stu_netinfo& info() const { return cardInfo; }
    QPushButton* modifyButton() const { return modify; }
    QLabel* speedLabel() const { return labSpeed; }

    static QString activeStyle();
    static QString inactiveStyle();

signals:
    void sigUpdateAll();

public slots:
    void reload_information(stu_netinfo newinfo);
    void slotChgCardInfo();

private:
    stu_netinfo cardInfo;
    QLabel* labSpeed = nullptr;
    QPushButton* modify = nullptr;
};

#endif // NETWORK_CARDITEM_H
