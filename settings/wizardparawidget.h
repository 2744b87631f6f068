#ifndef WIZARDPARAWIDGET_H
#define WIZARDPARAWIDGET_H

#include "widgets/textfit.h"

#include <QDir>
#include <QFont>
#include <QHash>
#include <QSqlDatabase>
#include <QVector>
#include <QWidget>

class CammerWidget;
class CheckBox;
class ColorButton;
class ComboBox;
class Edit;
class EditBox;
class IOWidget;
class QListWidget;
class QListWidgetItem;
class QSqlTableModel;
class QTableView;
class QTimer;
class SettingsHost;

namespace SettingsCommit {
struct Differences;
}

// The settings window: one 1800 x 950 touch page centred over the camera views, a hidden child of
// the main window for the whole run. Five pages (0 system, 1 camera, 3 I/O, 4 advanced,
// 5 operation records), a page bar along the bottom and Confirm. While it is visible its widgets
// edit only the edit copy gpWParaBak (the camera page also sends each change to its camera at
// once); Confirm (accept) asks, writes the change list into the operation record, saves and
// brings the running system in line. The I/O and advanced pages need the service login.
//
// Sources: wizardparawidget.cpp (construction, filling, pages, painting),
// wizardparawidget_commit.cpp (Confirm, password, counter reset), wizardparawidget_camera.cpp
// (camera page), wizardparawidget_record.cpp (operation-record page) and
// wizardparawidget_actions.cpp (parameter groups, USB, system actions and the other pages'
// entries).
class WizardParaWidget : public QWidget, public PaintedTexts
{
    Q_OBJECT
public:
    WizardParaWidget(SettingsHost* host, QWidget* parent);
    ~WizardParaWidget() override;

    // Fills every widget from the edit copy and shows the current page.
    void WizardParaInit();
    // Replaces the label of the re-detection count box ("Re-Mold").
    void ResetReCheck1Text(const QString& text);
    static QFont QFont_Pix(const QString& family, int pixelSize);
    // The page's headings, labels, title and version, as painted.
    QVector<TextFit::Painted> paintedTexts() const override;

    // The widget of a field of the field table (SettingsFields), found by its label text id or
    // by the record position it edits; null when there is none or it is of another kind.
    QWidget* field(int text) const;
    EditBox* box(int text) const;
    CheckBox* check(int text) const;
    ComboBox* comboAt(int store) const;
    ColorButton* button(int text) const;
    ColorButton* pageButton(int k) const { return pageBar[k]; }  // 0..5, 5 = Confirm

    int currentPage = 0;
    int pageCamera = 0;
    int simpleDisplay = 0;
    bool wdrChanged = false;
    QHash<const EditBox*, int> filledValues; // what each value box showed when it was filled
    bool saveRefused = false;  // the last Confirm's save was refused by the parameter database

    QSqlDatabase dbList;
    QDir groupDir;
    QTimer* autoExposeTimer = nullptr;
    IOWidget* ioPage = nullptr;
    QListWidget* recordList = nullptr;
    QTableView* recordTable = nullptr;
    QSqlTableModel* recordModel = nullptr;
    ComboBox* groupList = nullptr;
    Edit* groupNameEdit = nullptr;
    Edit* newPasswordEdit = nullptr;
    Edit* confirmPasswordEdit = nullptr;

public slots:
    void DoChangePage();
    void accept();
    void SetExposeTime(int value);
    void SetAdjust(int value);
    void SetSharp(int value);
    void SetContrast(int value);
    void SetGamma(int value);
    void SetAutoWDR(int state);
    void SetHMirror();
    void SetVMirror();
    void ResetTotal();
    void ChangePwd();
    void SlotUpdateApp();
    void SlotExportData();
    void SlotTuneCamera();
    void SlotRestoreDefaultSettings();
    void SlotChangeShowMode();
    void SlotChangeCamera();
    void SlotAutoExposeTime();
    void SlotAutoExposeTimeTimeout();
    void SlotToRecord();
    void SlotShutDown();
    void SlotChangeLan(int lan);
    void SlotExit();
    void UpdateRecord(QListWidgetItem* item);
    void SlotParaGroupBackup();
    void SlotParaGroupRestore();
    void SlotParaGroupDelete();
    void SlotParaGroupChange(int index);
    void ParaGroupUpdateList();
    void SlotToCommon();
    void SlotToCamera();
    void SlotToNetwork();
    void SlotToIO();
    void SlotToAdvance();
    void SlotClearRecord();
    void SlotModifyTime();
    void SlotCalibration();
    void SlotChangeSysFun(int index);
    void SlotShowIOWidget();
    void SlotShowCustomIONameWidget();
    void SlotRestoreFactorySet();
    void SlotToVerion();
    int GetoutSet();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildFields();
    void buildAdvancedBlocks();
    void buildRecordPage();
    // Opens a row of the record table to the height its entry takes on as many lines as it
    // needs; a row already open folds back to one line.
    void showWholeEntry(int row);
    // The record page's user column: as wide as its heading and the widest login level of the
    // language need, 125 at the least.
    int userColumnWidth() const;
    bool fieldShown(int index) const;
    // The per-camera value boxes and mirror boxes from the edit copy (setters run for the boxes).
    void loadCameraBoxes(bool mirrors);
    // Shows the edit copy's value at record position index in a value box. Filling is no change
    // of the operator's: a value outside the box's range is shown clamped (and a camera box sends
    // the shown value to its camera), but the edit copy keeps the stored value.
    void fillBox(EditBox* box, int index);
    // Copies the page widgets into the edit copy (Confirm, step 2); a value box the operator left
    // as it was filled keeps the stored value.
    void storeFields();
    // Brings cameras, region models, notices and the side bar in line after a commit.
    void applyCommit(const SettingsCommit::Differences& d);
    // "Two same parameters": every camera's regions copied to the paired points, all stored in
    // one transaction first; a refused save is shown and copies nothing.
    void copyRegions(int machineType);
    void selectPage(int page, bool needsService);
    // The separator lines of the page's headings.
    void paintLines(class QPainter& p) const;
    // The page shows a camera's settings: the camera page, and every page but the system page in
    // the simple display.
    bool cameraLook() const;
    CammerWidget* pageView() const;
    // Stores value at record position base + pageCamera and sends it to that camera.
    void setCameraValue(int base, int value, void (CammerWidget::*send)());

    SettingsHost* window;
    QVector<QWidget*> fields;            // one per entry of SettingsFields::table()
    QVector<QWidget*> advancedExtras;    // group block and password row
    ColorButton* pageBar[6] = {};
    QFont comboFont;
};

#endif // WIZARDPARAWIDGET_H
