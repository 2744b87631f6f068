#ifndef NETWORKSETTINGDIALOG_H
#define NETWORKSETTINGDIALOG_H

#include "widgets/ccomp_dialogframe.h"

#include <QMap>
#include <QString>

class EditIP;
class Edit;
class QCheckBox;
class QLabel;
class QProcess;
class QPushButton;
class QTimer;
class TextShowWidget;

// The settings page's network dialog. Left: one row per network card (Network_CardItem) with its
// addresses, receive rate and traffic border; a row's setting dialog changes a card, and the
// dialog then writes every card to the card files and runs the network-card script again.
// Right: the monitoring-link settings of "vez_net/config.json" (link and video switches, device
// ID, server address) with a restart button, the link's state, and a ping tool.
//
// The opener stores the dialog in gpNetDialog, runs it modally and calls slotUpdateRLY() when it
// was accepted; OK accepts only a usable server address.
class NetworkSettingDialog : public CComp_DialogFrame
{
    Q_OBJECT
public:
    explicit NetworkSettingDialog(QWidget* parent);
    ~NetworkSettingDialog() override;

    // The monitoring-link settings, named after their keys in "vez_net/config.json".
    struct stuconfig {
        QString devicename;
        QString serveraddr;
        QString serverport = QStringLiteral("10432");
        bool device_worknetfunc = false;
        bool device_workvideo = false;
        QString videoapp_dir = QStringLiteral("/root/bin-RUV/vez_net/");
        QString workspace = QStringLiteral("/root/bin-RUV/vez_net/workspace/");
    };

    // Loads the switches, the device ID and the server address; false when the file cannot be
    // read or is not JSON.
    bool ininconfig();
    // The configuration file's path, relative to the application directory.
    static QString configPath();
    // Writes config over the configuration file, keeping its other keys. False when it cannot be
    // written.
    static bool saveConfig(const stuconfig& config);
    // The link-state text of an isAllowSnd code in the current language.
    static QString linkStateText(int code);

    // The OK button: accepts when the server address is usable, else says so and stays open.
    void acceptDialog() override;

    const stuconfig& currentConfig() const { return config; }
    const QMap<QString, QWidget*>& rows() const { return cardRows; }
    QCheckBox* netFuncBox() const { return chkNetFunc; }
    QCheckBox* videoBox() const { return chkVideo; }
    Edit* deviceNameEdit() const { return editDeviceName; }
    EditIP* serverAddressEdit() const { return editServerIP; }
    Edit* pingAddressEdit() const { return editPingAddr; }
    QPushButton* pingButton() const { return pingStart; }
    QPushButton* restartButton() const { return restart; }
    TextShowWidget* pingPanel() const { return pingOutput; }
    QProcess* pingRunner() const { return pingProcess; }
    QLabel* stateLabel() const { return labState; }

public slots:
    void slotTimeout_ChKState();
    void slotTimeout_RLYState();
    void slotUpdateAll();
    void slotUpdateRLY();

private:
    void startPing();
    void copyPingOutput();
    void stopPing();
    // True when the server address field is usable; otherwise says so to the user.
    bool checkServerAddress();

    QTimer* cardStateTimer = nullptr;
    QTimer* linkStateTimer = nullptr;
    QTimer* pingTimer = nullptr;
    QMap<QString, QWidget*> cardRows;
    QCheckBox* chkNetFunc = nullptr;
    QCheckBox* chkVideo = nullptr;
    Edit* editDeviceName = nullptr;
    EditIP* editServerIP = nullptr;
    QLabel* labState = nullptr;
    TextShowWidget* pingOutput = nullptr;
    QProcess* pingProcess = nullptr;
    Edit* editPingAddr = nullptr;
    QPushButton* pingStart = nullptr;
    QPushButton* restart = nullptr;
    stuconfig config;
};

#endif // NETWORKSETTINGDIALOG_H
