#include "network/network_carditem.h"

#include "app/globals.h"
#include "app/panelstate.h"
#include "network/network_carditem_setdia.h"
#include "widgets/ccomp_dialogframe.h"
#include "widgets/numberinput.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The card's small texts at the smallest readable size.
const char* const kSmallLabel = "QLabel{outline:0px;border:none;font-size:16px;color:white;}";
const char* const kPriorityText = "优先启用";

QLabel* smallLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QString::fromLatin1(kSmallLabel));
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QLabel* iconLabel(const QString& path, int side, const char* objectName, QWidget* parent)
{
    QLabel* label = smallLabel(QString(), objectName, parent);
    label->setFixedSize(side, side);
    label->setAlignment(Qt::AlignCenter);
    const QPixmap picture(path);
    if (!picture.isNull())
        label->setPixmap(picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

// Closes the shared numeric keypad and forgets it; the next field that needs one makes a new
// one. The old one stays a hidden child of its parent (deleting it would make the main window
// replace it behind the new one's back).
void releaseNumPad()
{
    if (!gpNumPad)
        return;
    gpNumPad->close();
    gpNumPad = nullptr;
}

} // namespace

QString Network_CardItem::activeStyle()
{
    return QStringLiteral("QWidget{border-style:solid;background-color:rgb(110,110,110);border: 0px;"
                          "border-left: 10px solid green;}");
}

QString Network_CardItem::inactiveStyle()
{
    return QStringLiteral("QWidget{border-style:solid;background-color:rgb(110,110,110);border: 0px;"
                          "border-left: 10px solid red;}");
}

Network_CardItem::Network_CardItem(stu_netinfo info, QWidget* parent) : QWidget(parent), cardInfo(info)
{
    setFixedSize(680, 120);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 0, 10, 0);
    outer->setSpacing(5);
    auto* inner = new QWidget(this);
    inner->setMinimumWidth(620);
    outer->addWidget(inner);
    auto* row = new QHBoxLayout(inner);
    row->setSpacing(10);
    row->setContentsMargins(30, 0, 0, 0);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->setAlignment(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter);
    column->addStretch();

    auto* line1 = new QHBoxLayout;
    line1->setSpacing(20);
    if (cardInfo.iswifi)
        line1->addWidget(iconLabel(QStringLiteral("./images/wifi.png"), 40, nullptr, inner));
    auto* name = new QLabel(cardInfo.name, inner);
    name->setMinimumWidth(300);
    name->setStyleSheet(
        QStringLiteral("QLabel{outline:0px;border:none;font-weight:bold;font-size:30px;color:lightblue;}"));
    line1->addWidget(name);
    QLabel* mac = smallLabel(cardInfo.mac, nullptr, inner);
    mac->setMaximumWidth(150);
    line1->addWidget(mac);
    labSpeed = new QLabel(inner);
    labSpeed->setMinimumWidth(80);
    labSpeed->setAlignment(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter);
    labSpeed->setStyleSheet(QStringLiteral("QLabel{outline:0px;border:none;font-size:16px;color:lightblue;}"));
    line1->addWidget(labSpeed);
    line1->addStretch();
    column->addLayout(line1);

    auto* line2 = new QHBoxLayout;
    line2->setSpacing(20);
    line2->addWidget(smallLabel(cardInfo.address, "labip", inner));
    line2->addWidget(smallLabel(cardInfo.netmask, "labmask", inner));
    line2->addWidget(smallLabel(cardInfo.gateway, "labroute", inner));
    line2->addStretch();
    column->addLayout(line2);

    auto* line3 = new QHBoxLayout;
    QLabel* tip = smallLabel(cardInfo.describe, "labtip", inner);
    tip->setMaximumWidth(400);
    line3->addWidget(tip);
    line3->addStretch();
    QLabel* priority = smallLabel(QString(), "labpriority", inner);
    priority->setFixedSize(80, 16);
    line3->addWidget(priority);
    column->addLayout(line3);
    column->addStretch();

    row->addLayout(column);
    row->addStretch();
    QLabel* unused = iconLabel(QStringLiteral("./images/error.png"), 60, "labuse", inner);
    row->addWidget(unused);

    modify = new QPushButton(QIcon(QStringLiteral("./images/modify.png")), QString(), inner);
    modify->setFixedSize(60, 60);
    modify->setIconSize(QSize(40, 40));
    CComp_DialogFrame::setStylePushButton(modify, QStringLiteral("rgb(110,110,110)"), 32, QString());
    row->addWidget(modify);
    // Queued: the setting dialog opens once the button's release has been handled.
    connect(modify, &QPushButton::released, this, &Network_CardItem::slotChgCardInfo, Qt::QueuedConnection);

    tip->setHidden(gLan == 3);
    unused->setHidden(cardInfo.use);
    if (cardInfo.ispriority) {
        priority->setText(QString::fromUtf8(kPriorityText));
        NetworkManager::getInstance()->priorityCard = cardInfo.name;
    }
    setStyleSheet(inactiveStyle());
}

Network_CardItem::~Network_CardItem() = default;

void Network_CardItem::chgHardWare(bool active)
{
    setStyleSheet(active ? activeStyle() : inactiveStyle());
    repaint();
}

void Network_CardItem::updateSpeed(const QString& speed)
{
    labSpeed->setText(speed);
    repaint();
}

void Network_CardItem::reload_information(stu_netinfo newinfo)
{
    cardInfo = newinfo;
    if (auto* label = findChild<QLabel*>(QStringLiteral("labip")))
        label->setText(cardInfo.address);
    if (auto* label = findChild<QLabel*>(QStringLiteral("labmask")))
        label->setText(cardInfo.netmask);
    if (auto* label = findChild<QLabel*>(QStringLiteral("labroute")))
        label->setText(cardInfo.gateway);
    if (auto* label = findChild<QLabel*>(QStringLiteral("labtip")))
        label->setText(cardInfo.describe);
    if (auto* label = findChild<QLabel*>(QStringLiteral("labuse")))
        label->setHidden(cardInfo.use);
    if (auto* label = findChild<QLabel*>(QStringLiteral("labpriority")))
        label->setText(cardInfo.ispriority ? QString::fromUtf8(kPriorityText) : QString());
    repaint();
}

void Network_CardItem::slotChgCardInfo()
{
    // Over the network dialog, or over this row's window when it was opened by other means.
    QWidget* parent = gpNetDialog ? gpNetDialog : window();
    // The setting dialog is a panel inside the network dialog, so the keypads that its fields
    // open inside the network dialog can lie above it. A keypad made before would lie below it:
    // the next field makes a new one.
    releaseNumPad();
    // Touches beside the panel go nowhere: the network dialog below must not close, nor another
    // row open a second panel, while this one waits for its answer.
    QWidget shield(parent);
    shield.setGeometry(parent->rect());
    shield.show();
    auto* dialog = new Network_CardItem_SetDia(cardInfo, parent);
    dialog->move((parent->width() - dialog->width()) / 2, (parent->height() - dialog->height()) / 2);
    const int result = dialog->exec();
    const stu_netinfo edited = dialog->getNetINfo();
    delete dialog;
    shield.hide();
    releaseNumPad();
    if (result != QDialog::Accepted)
        return;

    cardInfo = edited;
    if (cardInfo.ispriority)
        NetworkManager::getInstance()->priorityCard = cardInfo.name;
    QTimer::singleShot(100, this, &Network_CardItem::sigUpdateAll);
    if (PanelState::stopLongPress)
        PanelState::stopLongPress();
}
