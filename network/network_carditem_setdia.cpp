/*
 * Builds an editing form from one card record and turns its widgets back into such a record. The
 * constructor fills the input fields from netInfo and gives them object names; getNetINfo finds
 * them again by those names, so no pointers are kept and a name has to change in both places. A
 * wireless card gets extra lines for use, network name and password. acceptDialog collects the
 * fields, has NetworkChecks judge the record and closes the dialog only when there is no problem.
 * The caller reads the result with getNetINfo once exec() has returned.
 */
#include "network/network_carditem_setdia.h"

#include "app/globals.h"
#include "network/networkchecks.h"
#include "widgets/edit.h"
#include "widgets/editip.h"
#include "widgets/warnbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Appends an empty row to the form. The new row belongs to the given layout from addLayout on, so
// callers only fill it.
QHBoxLayout* addLine(QVBoxLayout* layout)
{
    auto* line = new QHBoxLayout;
    line->setAlignment(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addLayout(line);
    return line;
}

// The object name is the key by which getNetINfo finds the box, so it must be the same text there.
// The delegate is a child of the box and goes with it.
QComboBox* comboBox(const char* objectName, const QStringList& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setMinimumWidth(300);
    CComp_DialogFrame::setStyleCombobox(box, new QStyledItemDelegate(box), QString());
    box->addItems(items);
    return box;
}

Edit* textField(const char* objectName, const QString& text, QWidget* parent)
{
    auto* edit = new Edit(Edit::CharPad | Edit::InParent, parent, 1);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setMaximumWidth(300);
    if (!text.isEmpty())
        edit->setText(text);
    return edit;
}

// One titled address row. Its object name is what getNetINfo searches for, and getAddress there is
// the counterpart of setAddress here.
EditIP* addressEditor(const QString& title, const char* objectName, const QString& address, QWidget* parent)
{
    auto* editor = new EditIP(title, 1, parent);
    editor->setObjectName(QString::fromLatin1(objectName));
    editor->setFixedWidth(550);
    editor->setAddress(address);
    return editor;
}

} // namespace

Network_CardItem_SetDia::Network_CardItem_SetDia(stu_netinfo info, QWidget* parent)
    : CComp_DialogFrame(QStringLiteral("Net_Card Setting"), parent), netInfo(info)
{
    setFixedSize(800, 500);

    addCancelButton(tr("cancel"));

    QWidget* content = contentWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 50, 20, 50);
    layout->setSpacing(10);

    // A wired card has none of these widgets, so getNetINfo leaves its use, hotname and passwd as
    // they were passed in.
    if (netInfo.iswifi) {
        const QList<QString> hotList = NetworkManager::getInstance()->getHotPoints(netInfo.name);

        QHBoxLayout* line = addLine(layout);
        line->addWidget(new QLabel(gaLanStr[613][gLan], content));
        QComboBox* use = comboBox("QComboBox_pComUse", {gaLanStr[250][gLan], gaLanStr[251][gLan]}, content);
        // Index 0 means used and 1 not used; getNetINfo decodes the same order, so the two texts
        // must not be swapped on one side alone.
        use->setCurrentIndex(netInfo.use ? 0 : 1);
        line->addWidget(use);
        line->addStretch();

        line = addLine(layout);
        line->addWidget(new QLabel(QStringLiteral("wifi名称:"), content));
        Edit* hotName = textField("Edit_editHotName", netInfo.hotname, content);
        line->addWidget(hotName);
        QComboBox* names = comboBox("QComboBox_pLabHotName", hotList, content);
        if (!netInfo.hotname.isEmpty()) {
            // The stored network may be absent from the scan. It is added then, because
            // setCurrentText on a list that can't be edited selects only an existing entry.
            if (!hotList.contains(netInfo.hotname))
                names->addItem(netInfo.hotname);
            names->setCurrentText(netInfo.hotname);
        }
        // Connected after the list is filled and set, so that filling it doesn't overwrite the
        // name field. The link goes one way: a choice is copied into the field, typing leaves the
        // list alone, and getNetINfo reads only the field.
        connect(names, &QComboBox::currentTextChanged, hotName, &QLineEdit::setText);
        line->addWidget(names);
        line->addStretch();

        line = addLine(layout);
        line->addWidget(new QLabel(gaLanStr[669][gLan], content));
        Edit* password = textField("Edit_editPasswd", netInfo.passwd, content);
        // Shown masked; the keypad adds to it and takes from it like any other field.
        password->setEchoMode(QLineEdit::PasswordEchoOnEdit);
        line->addWidget(password);
        line->addStretch();

        // Makes room for the three wireless rows. The size must be final when the constructor
        // ends, since the caller centres the dialog from its width and height before exec().
        setFixedSize(800, 800);
    }

    QHBoxLayout* line = addLine(layout);
    auto* mode = new QLabel(gaLanStr[610][gLan], content);
    mode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(mode);
    QComboBox* tool = comboBox("QComboBox_pComTool", {gaLanStr[608][gLan], gaLanStr[609][gLan]}, content);
    // Index 0 is static addressing and 1 automatic, the order that getNetINfo reads back.
    tool->setCurrentIndex(netInfo.isdhcp ? 1 : 0);
    line->addWidget(tool);
    auto* priority = new QCheckBox(QStringLiteral("优先"), content);
    priority->setObjectName(QStringLiteral("RouteMetric"));
    priority->setChecked(netInfo.ispriority);
    line->addWidget(priority);
    line->addStretch();

    layout->addWidget(addressEditor(QStringLiteral("IP :"), "IPAddressEdite_IP", netInfo.address, content));
    layout->addWidget(addressEditor(gaLanStr[330][gLan], "IPAddressEdite_Mask", netInfo.netmask, content));
    layout->addWidget(addressEditor(gaLanStr[611][gLan], "IPAddressEdite_Route", netInfo.gateway, content));
    layout->addWidget(addressEditor(gaLanStr[612][gLan], "IPAddressEdite_DNS", netInfo.dns, content));

    // A panel inside the network dialog (no window of its own), so that the keypads opened in
    // that dialog can lie above it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    setDefaultWgt(this, QStringLiteral("QDialog{background-color:rgb(110,110,110);border: 1px solid #BDBDBD;}"));
}

Network_CardItem_SetDia::~Network_CardItem_SetDia() = default;

// Starts from the record given to the constructor and overwrites just the members whose widget is
// found; the rest, such as name and mac, pass through unchanged. The result is also kept in
// netInfo, so calling it again, as acceptDialog and then the caller do, simply reads the fields
// once more.
stu_netinfo Network_CardItem_SetDia::getNetINfo()
{
    if (auto* tool = findChild<QComboBox*>(QStringLiteral("QComboBox_pComTool"))) {
        // With no selection the index is -1, neither branch applies and the earlier value stays.
        if (tool->currentIndex() == 0)
            netInfo.isdhcp = false;
        else if (tool->currentIndex() == 1)
            netInfo.isdhcp = true;
    }
    if (auto* editor = findChild<EditIP*>(QStringLiteral("IPAddressEdite_IP")))
        netInfo.address = editor->getAddress();
    if (auto* editor = findChild<EditIP*>(QStringLiteral("IPAddressEdite_Mask")))
        netInfo.netmask = editor->getAddress();
    if (auto* editor = findChild<EditIP*>(QStringLiteral("IPAddressEdite_Route")))
        netInfo.gateway = editor->getAddress();
    if (auto* editor = findChild<EditIP*>(QStringLiteral("IPAddressEdite_DNS")))
        netInfo.dns = editor->getAddress();
    if (auto* use = findChild<QComboBox*>(QStringLiteral("QComboBox_pComUse"))) {
        if (use->currentIndex() == 0)
            netInfo.use = true;
        else if (use->currentIndex() == 1)
            netInfo.use = false;
    }
    if (auto* edit = findChild<Edit*>(QStringLiteral("Edit_editHotName")))
        netInfo.hotname = edit->text();
    if (auto* edit = findChild<Edit*>(QStringLiteral("Edit_editPasswd")))
        netInfo.passwd = edit->text();
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("RouteMetric")))
        netInfo.ispriority = box->isChecked();
    return netInfo;
}

void Network_CardItem_SetDia::acceptDialog()
{
    // Checks what the fields hold now, not the record the dialog was opened with.
    const NetworkChecks::Problem problem = NetworkChecks::checkCard(getNetINfo());
    if (problem != NetworkChecks::NoProblem) {
        qInfo().noquote() << "kvnbug: card setting refused for" << netInfo.name << "problem" << int(problem);
        WarnBox::warnUser(NetworkChecks::problemText(problem));
        // Returning without accept() keeps exec() running, with the user's entries still in the
        // fields to be corrected.
        return;
    }
    accept();
}
