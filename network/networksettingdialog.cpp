/*
 * Builds the network dialog and keeps it live while it is open. The constructor loads the card
 * list and the configuration first, because the rows and the right-hand fields are filled from
 * them, and then starts two one-second timers that poll card traffic and link state. Edits stay in
 * the widgets until slotUpdateRLY copies them into config, saves that and restarts the link. A
 * card change takes another path: the rows' own data goes to the card files, and the cards are set
 * up and read again. The ping tool runs one process, whose output a third timer collects.
 */
#include "network/networksettingdialog.h"

#include "app/commandrunner.h"
#include "app/globals.h"
#include "network/network.h"
#include "network/network_carditem.h"
#include "network/networkchecks.h"
#include "network/networkmanager.h"
#include "widgets/c_type_com.h"
#include "widgets/edit.h"
#include "widgets/editip.h"
#include "widgets/textshowwidget.h"
#include "widgets/warnbox.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Text ids of the link states -1 .. -4; every other code reads "connected".
int linkStateTextId(int code)
{
    // The ids do not follow the order of the codes, so they cannot be computed: -1 gives 605 but
    // -2 gives 603. Zero, positive codes and anything below -4 give 607.
    switch (code) {
    case -1:
        return 605;
    case -2:
        return 603;
    case -3:
        return 604;
    case -4:
        return 606;
    default:
        return 607;
    }
}

// The object of the configuration file, or an empty one when it is missing or not JSON.
bool readConfigObject(QJsonObject* object)
{
    // The caller's object is assigned only after a successful parse, so on failure it keeps what
    // it held. Valid JSON whose top level is an array counts as success and yields an empty
    // object.
    QFile file(NetworkSettingDialog::configPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *object = doc.object();
    return true;
}

} // namespace

NetworkSettingDialog::NetworkSettingDialog(QWidget* parent) : CComp_DialogFrame(gaLanStr[328][gLan], parent)
{
    // QRect built from two points includes both corners, so the size is 1280 by 960, centred. With
    // gShowW at 1920 the dialog spans x 320 to 1599.
    setGeometry(QRect(QPoint(gShowW / 2 - 640, gShowH / 2 - 480), QPoint(gShowW / 2 + 639, gShowH / 2 + 479)));

    addCancelButton(QStringLiteral("取消"));

    QWidget* content = contentWidget();
    auto* contentRow = new QHBoxLayout(content);
    contentRow->setSpacing(100);
    contentRow->setContentsMargins(8, 20, 8, 0);

    NetworkManager* cards = NetworkManager::getInstance();
    // The cards are initialised before readNetInfo below, which supplies the rows.
    cards->initnetcard(false);
    // Paired with the call passing false in the destructor; keep both when changing either.
    cards->NDSpeed_Touch(true, 500);

    // Left: the card rows.
    auto* scroll = new QScrollArea(content);
    scroll->setMinimumWidth(700);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(C_Type_COM::getSlider());
    auto* list = new QWidget(scroll);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setSpacing(10);
    // Sums the rows' minimum heights plus the layout spacing of 10 for each. Three rows with a
    // minimum of 100 give 330. The scroll area does not resize its widget by default, so the list
    // needs this explicit size.
    int height = 0;
    const QMap<QString, stu_netinfo> infos = cards->readNetInfo();
    for (auto it = infos.cbegin(); it != infos.cend(); ++it) {
        auto* row = new Network_CardItem(it.value(), list);
        // Queued, so slotUpdateAll runs from the event loop and not inside the row's emit; it
        // reloads every row it finds, the sender included.
        connect(row, &Network_CardItem::sigUpdateAll, this, &NetworkSettingDialog::slotUpdateAll,
                Qt::QueuedConnection);
        listLayout->addWidget(row);
        height += row->minimumHeight() + 10;
        // The key from readNetInfo is what later matches speed samples and reloaded card data to
        // this row.
        cardRows.insert(it.key(), row);
    }
    listLayout->addStretch();
    list->setFixedSize(800, height);
    scroll->setWidget(list);
    contentRow->addWidget(scroll);

    cardStateTimer = new QTimer(this);
    connect(cardStateTimer, &QTimer::timeout, this, &NetworkSettingDialog::slotTimeout_ChKState);
    cardStateTimer->start(1000);

    // Must come before the fields below, which take their first values from config. The result is
    // not needed: without a readable file the defaults of stuconfig stay, with both switches off
    // and empty texts.
    ininconfig();

    // Right: the monitoring link.
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    contentRow->addLayout(right);

    auto* stateRow = new QHBoxLayout;
    labState = new QLabel(content);
    labState->setObjectName(QStringLiteral("lab_showstate"));
    labState->setStyleSheet(QStringLiteral("QLabel{outline:0px;border:none;font-size:20px;color:lightblue;}"));
    stateRow->addWidget(labState);
    restart = new QPushButton(QIcon(QStringLiteral("./images/Rotate.png")), QString(), content);
    restart->setFixedSize(100, 50);
    restart->setIconSize(QSize(60, 40));
    setStylePushButton(restart, QStringLiteral("rgb(110,110,110)"), 32, QString());
    connect(restart, &QPushButton::clicked, this, &NetworkSettingDialog::slotUpdateRLY);
    stateRow->addWidget(restart);
    right->addLayout(stateRow);

    chkNetFunc = new QCheckBox(gaLanStr[598][gLan], content);
    chkNetFunc->setChecked(config.device_worknetfunc);
    right->addWidget(chkNetFunc);
    chkVideo = new QCheckBox(gaLanStr[599][gLan], content);
    chkVideo->setChecked(config.device_workvideo);
    right->addWidget(chkVideo);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(gaLanStr[600][gLan], content));
    editDeviceName = new Edit(Edit::CharPad | Edit::InParent, content, 1);
    editDeviceName->setMaximumWidth(200);
    editDeviceName->setText(config.devicename);
    nameRow->addWidget(editDeviceName);
    nameRow->addStretch();
    right->addLayout(nameRow);

    editServerIP = new EditIP(gaLanStr[602][gLan], 0, content);
    editServerIP->setAddress(config.serveraddr);
    right->addWidget(editServerIP);

    linkStateTimer = new QTimer(this);
    connect(linkStateTimer, &QTimer::timeout, this, &NetworkSettingDialog::slotTimeout_RLYState);
    linkStateTimer->start(1000);

    // The ping tool.
    pingOutput = new TextShowWidget(this);
    pingOutput->hide();
    pingProcess = new QProcess(this);
    // With the channels merged, one readAll in copyPingOutput also picks up what ping writes to
    // its error output.
    pingProcess->setProcessChannelMode(QProcess::MergedChannels);
    editPingAddr = new Edit(Edit::CharPad | Edit::InParent, content, 1);
    editPingAddr->setFixedSize(400, 50);
    // The signal connected next reports only later changes, so the first address is copied by
    // hand. The link is one-way: typing another ping target leaves the server address alone.
    editPingAddr->setText(editServerIP->getAddress());
    connect(editServerIP, &EditIP::textchange, editPingAddr, &QLineEdit::setText);
    pingTimer = new QTimer(this);
    connect(pingTimer, &QTimer::timeout, this, &NetworkSettingDialog::copyPingOutput);
    // Hiding the panel also ends the ping, so no process keeps running without its output being
    // shown.
    connect(pingOutput, &TextShowWidget::sigHideWidget, this, [this] {
        stopPing();
        pingOutput->textBrowser->clear();
    });
    pingStart = new QPushButton(tr("Ping"), content);
    pingStart->setFixedSize(150, 50);
    pingStart->setStyleSheet(
        QStringLiteral("outline:0px;border:none;font-size:32px;color:white;background-color:#00BCD4;"));
    connect(pingStart, &QPushButton::clicked, this, &NetworkSettingDialog::startPing);
    auto* pingRow = new QHBoxLayout;
    pingRow->addWidget(pingStart);
    pingRow->addWidget(editPingAddr);
    right->addLayout(pingRow);
    right->addStretch();
    contentRow->addStretch();

    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setDefaultWgt(this, QString());
}

NetworkSettingDialog::~NetworkSettingDialog()
{
    // Both polling timers stop before the speed measurement that feeds the card rows is switched
    // off.
    cardStateTimer->stop();
    linkStateTimer->stop();
    NetworkManager::getInstance()->NDSpeed_Touch(false, 500);
    stopPing();
    // Touch fields must not place keypads into a dialog that is gone.
    if (gpNetDialog == this)
        gpNetDialog = nullptr;
}

QString NetworkSettingDialog::configPath()
{
    return QStringLiteral("./") + QStringLiteral("vez_net/config.json");
}

// A key counts only when it has the expected JSON type. With "device_workvideo": 1 the value is a
// number, not a bool, so the switch keeps its previous value.
bool NetworkSettingDialog::ininconfig()
{
    QJsonObject object;
    if (!readConfigObject(&object))
        return false;
    const QJsonValue devicename = object.value(QStringLiteral("devicename"));
    if (devicename.isString())
        config.devicename = devicename.toString();
    const QJsonValue serveraddr = object.value(QStringLiteral("serveraddr"));
    if (serveraddr.isString())
        config.serveraddr = serveraddr.toString();
    const QJsonValue net = object.value(QStringLiteral("device_worknetfunc"));
    if (net.isBool())
        config.device_worknetfunc = net.toBool();
    const QJsonValue video = object.value(QStringLiteral("device_workvideo"));
    if (video.isBool())
        config.device_workvideo = video.toBool();
    return true;
}

bool NetworkSettingDialog::saveConfig(const stuconfig& config)
{
    // Every key of the file stays; those of the dialog are set.
    QJsonObject object;
    // A failed read is accepted here: the object stays empty and the save then writes a file with
    // just the seven keys below.
    readConfigObject(&object);
    object.insert(QStringLiteral("device_worknetfunc"), config.device_worknetfunc);
    object.insert(QStringLiteral("device_workvideo"), config.device_workvideo);
    object.insert(QStringLiteral("devicename"), config.devicename);
    object.insert(QStringLiteral("serveraddr"), config.serveraddr);
    object.insert(QStringLiteral("serverport"), config.serverport);
    // For this key and "workspace" a value already in the file wins; config only fills the gap.
    if (!object.contains(QStringLiteral("videoapp_dir")))
        object.insert(QStringLiteral("videoapp_dir"), config.videoapp_dir);
    if (!object.contains(QStringLiteral("workspace")))
        object.insert(QStringLiteral("workspace"), config.workspace);
    // Written beside and renamed over the old file, so the relay never reads half a file.
    QSaveFile file(configPath());
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "kvnbug: cannot write" << configPath();
        return false;
    }
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    // The result of write needs no check of its own, since commit fails after an earlier write
    // error and leaves the old file in place.
    if (!file.commit()) {
        qWarning().noquote() << "kvnbug: cannot write" << configPath();
        return false;
    }
    return true;
}

QString NetworkSettingDialog::linkStateText(int code)
{
    return gaLanStr[linkStateTextId(code)][gLan];
}

bool NetworkSettingDialog::checkServerAddress()
{
    const QString address = editServerIP->getAddress();
    // The check depends on the link switch as it stands in the box now, not on the saved value in
    // config.
    if (NetworkChecks::isServerAddress(address, chkNetFunc->isChecked()))
        return true;
    qInfo().noquote() << "kvnbug: server address refused:" << address;
    WarnBox::warnUser(gaLanStr[704][gLan]);
    return false;
}

void NetworkSettingDialog::acceptDialog()
{
    // Nothing is saved here. The opener calls slotUpdateRLY after acceptance, and that checks the
    // address again because the restart button reaches it directly.
    if (checkServerAddress())
        accept();
}

void NetworkSettingDialog::slotUpdateRLY()
{
    if (!checkServerAddress())
        return;
    // config changes only after the address has passed, so a refused address leaves the previous
    // settings whole.
    config.device_worknetfunc = chkNetFunc->isChecked();
    config.device_workvideo = chkVideo->isChecked();
    config.devicename = editDeviceName->text();
    config.serveraddr = editServerIP->getAddress();
    saveConfig(config);
    // The link restarts with the new switches whether or not the file was written.
    KVN_NETMN* link = KVN_NETMN::getInstance();
    // The switches are handed over before InitStart, so the link starts with the new tasks.
    link->setWorkTask(config.device_worknetfunc, config.device_workvideo);
    link->InitStart();
}

void NetworkSettingDialog::slotTimeout_RLYState()
{
    labState->setText(linkStateText(KVN_NETMN::getInstance()->isAllowSnd()));
    // Paints at once instead of waiting for the next paint event.
    labState->repaint();
}

void NetworkSettingDialog::slotTimeout_ChKState()
{
    const QMap<QString, stu_speedinfo> samples = NetworkManager::getInstance()->getSpeedInfos();
    for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
        // Samples may name a card that has no row; value() then returns null and the sample is
        // skipped. The cast holds because the constructor puts only Network_CardItem objects into
        // the map.
        auto* row = static_cast<Network_CardItem*>(cardRows.value(it.key()));
        if (!row)
            continue;
        row->chgHardWare(it->active);
        row->updateSpeed(it->speed);
    }
}

void NetworkSettingDialog::slotUpdateAll()
{
    QJsonArray wired;
    QJsonArray wireless;
    // The rows hold the current card data, edits included, so the files are rebuilt from them.
    // qAsConst keeps the loop from detaching the shared map.
    for (QWidget* widget : qAsConst(cardRows)) {
        const stu_netinfo& info = static_cast<Network_CardItem*>(widget)->info();
        (info.iswifi ? wireless : wired).append(NetworkManager::stu2json(info));
    }
    // Both files are written even when one list is empty, so a kind without cards gets an empty
    // list.
    NetworkManager::writeCardFile(NetworkManager::wiredCardFile(), wired, false);
    NetworkManager::writeCardFile(NetworkManager::wifiCardFile(), wireless, true);

    NetworkManager* cards = NetworkManager::getInstance();
    // Runs after both files are written and before the cards are read back, so the rows show the
    // result of the new settings.
    cards->initnetcard(true);
    const QMap<QString, stu_netinfo> infos = cards->readNetInfo();
    // A card no longer reported keeps its row and last data; a newly reported one gets no row
    // until the dialog is opened again.
    for (auto it = cardRows.cbegin(); it != cardRows.cend(); ++it) {
        if (infos.contains(it.key()))
            static_cast<Network_CardItem*>(it.value())->reload_information(infos.value(it.key()));
    }
    repaint();
}

void NetworkSettingDialog::startPing()
{
    // The panel is shown before the target is checked, because refusals and start failures are
    // reported in it.
    pingOutput->move(pingStart->x(), pingStart->y() + pingStart->height() + 70);
    pingOutput->show();
    pingOutput->raise();
    pingOutput->textBrowser->clear();
    // One QProcess serves every ping, so a running one must end before the next start.
    stopPing();

    const QString target = editPingAddr->text().trimmed();
    if (!NetworkChecks::isPingTarget(target)) {
        // Never handed to ping: it could be taken as one of its options.
        qInfo().noquote() << "kvnbug: ping target refused:" << target.left(64);
        pingOutput->textBrowser->append(gaLanStr[705][gLan]);
        return;
    }
    if (!CommandRunner::start(pingProcess, {QStringLiteral("ping"), target}, 30000)) {
        pingOutput->textBrowser->append(gaLanStr[706][gLan]);
        return;
    }
    // Polling starts only once ping has started. It goes on after ping ends by itself, so the last
    // output is still collected, until stopPing.
    pingTimer->start(100);
    repaint();
}

void NetworkSettingDialog::copyPingOutput()
{
    if (pingProcess->bytesAvailable() <= 0)
        return;
    QByteArray data = pingProcess->readAll();
    // Anything from the first NUL byte on is dropped from this chunk.
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    // append() begins a new paragraph itself, so a final newline would show as a blank line.
    // "a\nb\n" is added as "a\nb".
    if (data.endsWith('\n'))
        data.chop(1);
    pingOutput->textBrowser->append(QString::fromLocal8Bit(data));
}

void NetworkSettingDialog::stopPing()
{
    pingTimer->stop();
    // close() kills the process and discards unread output, so nothing of the old ping reaches the
    // next one's panel. A process that has ended is left alone.
    if (pingProcess->state() != QProcess::NotRunning)
        pingProcess->close();
}
