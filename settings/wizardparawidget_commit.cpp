// Confirm of the settings window: the page widgets become the new system parameters, the
// operator is asked, the changes go into the operation record, the record is saved and the
// running system follows. Also the password change and the production-counter reset.

#include "settings/wizardparawidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cammerwidget.h"
#include "camera/roiedittool.h"
#include "channel/camerachannel.h"
#include "cycle/resstatisticsparam.h"
#include "settings/drawroiwidget.h"
#include "settings/settingscommit.h"
#include "settings/settingsfields.h"
#include "settings/settingshost.h"
#include "vision/cammersingleton.h"
#include "widgets/checkbox.h"
#include "widgets/choosebox.h"
#include "widgets/combobox.h"
#include "widgets/edit.h"
#include "widgets/editbox.h"
#include "widgets/numberinput.h"
#include "widgets/warnbox.h"

#include <QDialog>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

using namespace SettingsFields;
using namespace SettingsCommit;

namespace {

// Text shown when the parameter database refuses the new parameters.
constexpr int kSaveFailedText = 676;

// Shows a text of the table in the shared message box and waits for its confirmation.
void notice(int text)
{
    qInfo("settings: %s", qUtf8Printable(gaLanStr[text][1].simplified()));
    if (gpWarnBox) {
        gpWarnBox->setText(gaLanStr[text][gLan]);
        gpWarnBox->exec();
    }
}

bool ask(int text)
{
    if (!gpChooseBox) {
        qWarning("settings: no confirmation box, \"%s\" is answered no", qUtf8Printable(gaLanStr[text][1]));
        return false;
    }
    gpChooseBox->setText(gaLanStr[text][gLan]);
    return gpChooseBox->exec() == QDialog::Accepted;
}

} // namespace

void WizardParaWidget::storeFields()
{
    WizardPara& p = *gpWParaBak;
    const QVector<Field>& t = table();
    for (int i = 0; i < t.size(); ++i) {
        const Field& f = t[i];
        // The camera boxes and mirrors are in the edit copy already; the language has its own action.
        if ((f.flags & LiveSetter) || f.store == LanguageStore || f.kind == Button)
            continue;
        switch (f.kind) {
        case Box:
        case CompactBox: {
            // Filling is no change: a stored value the box shows clamped stays until the box is moved.
            const EditBox* box = static_cast<EditBox*>(fields[i]);
            const auto filled = filledValues.constFind(box);
            if (filled == filledValues.constEnd() || box->value() != filled.value())
                p[f.store] = box->value();
            break;
        }
        case Check: {
            const int v = static_cast<CheckBox*>(fields[i])->value();
            if (f.store == RawFramesStore)
                window->machine().keepRawFrames(v != 0);
            else if (f.flags & Inverted)
                p[f.store] = v ? 0 : -1;
            else
                p[f.store] = v;
            break;
        }
        case Combo: {
            // A stored value that is no item of the combo stays until an item is chosen.
            const int index = static_cast<ComboBox*>(fields[i])->currentIndex();
            if (index >= 0)
                p[f.store] = index;
            break;
        }
        case Button:
            break;
        }
    }
    // The area and number functions need every parameter shown.
    if (p.spotOn != 0 || p.blackAreaOn != 0 || p.whiteAreaOn != 0 || p.whiteNumOn != 0 || p.blackNumOn != 0) {
        if (CheckBox* all = check(200))
            all->setChecked(true);
        p.showAllParam = 1;
    }
}

void WizardParaWidget::accept()
{
    if (!gpWPara || !gpWParaBak)
        return;
    WizardPara& live = *gpWPara;
    WizardPara& edit = *gpWParaBak;
    saveRefused = false;

    // The service login ends with the visit.
    if (window->loginLevel == 2)
        window->loginLevel = live.isPswUsed != 0 ? 1 : 0;
    // The fields into the edit copy.
    storeFields();
    // At least one detection function must stay on.
    if (!AnyDetectionAlgorithm(edit)) {
        notice(232);
        return;
    }
    // What differs from the values in force.
    const Differences d = Compare(live, edit);

    if (!d.any) {
        // Nothing changed: automatic shading switched off still sets the cameras' speed.
        if (wdrChanged)
            window->machine().setCameraSpeed();
    } else if (!ask(234)) {
        // Discarded: the cameras get back every live value the camera page sent them,
        // mirrors and automatic shading included.
        edit = live;
        for (int c = 0; c < numCamera && c < 8; ++c) {
            CammerWidget* v = window->cameraViews[c];
            if (!v)
                continue;
            if (d.exposure[c] || wdrChanged)
                v->SetExposeTime();
            if (d.gain[c])
                v->SetAdjustPlus();
            if (d.sharp[c])
                v->SetSharp();
            if (d.contrast[c])
                v->SetContrast();
            if (d.gamma[c])
                v->SetGamma();
            if (d.hMirror[c])
                v->SetHMirror();
            if (d.vMirror[c])
                v->SetVMirror();
            if (d.autoShading)
                v->SetWDR();
            if (wdrChanged)
                v->SetSpeed();
        }
    } else {
        // The operation record's text of the change.
        const QString record = ChangeRecordText(live, edit);
        // The fields that follow the machine type, on the record to be saved.
        WizardPara next = edit;
        next.machineType = next.machineTypeSet;
        int stage = -1;
        next.DeriveMachineType(&stage);
        // Saved first: a record the database refuses is neither put in force nor reported as
        // saved; the window stays open with the edits.
        if (!next.SaveDatatoFile()) {
            saveRefused = true;
            qWarning("settings: the system parameters could not be saved; nothing was changed");
            notice(kSaveFailedText);
            return;
        }
        window->machine().applySettings(next, stage);
        window->InsertRecord(record);
        // The cameras, region models and notices follow.
        applyCommit(d);
    }

    // The window closes; the statistics timer and the views follow.
    hide();
    wdrChanged = false;
    if (gpResStatisticsParam)
        gpResStatisticsParam->setTimer(live.useStatistics != 0);
    for (CammerWidget* v : window->cameraViews)
        if (v)
            v->update();
}

void WizardParaWidget::applyCommit(const Differences& d)
{
    const WizardPara& live = *gpWPara;
    const int cameras = qMin(numCamera, 8);
    const CameraChannels channels = window->channels();
    // The cameras' trigger mode.
    if (d.extTrigger)
        for (int c = 0; c < cameras; ++c)
            if (CameraChannel* ch = channels[c])
                ch->CameraChangeTrig(live.extTrigger != 0);
    // The cameras' speed.
    if (d.speed || wdrChanged)
        window->machine().setCameraSpeed();

    // Region models of every enabled point of every camera, trained again on its channel.
    const RebuildPlan plan = PlanRebuild(d);
    const int points = qBound(0, gDNum, 8);
    auto eachModel = [&](const std::function<void(CameraChannel&, int)>& step) {
        for (int c = 0; c < cameras; ++c) {
            CameraChannel* ch = channels[c];
            if (!ch || !ch->recong)
                continue;
            for (int j = 0; j < points; ++j)
                if (live.detectOn[j] != 0)
                    step(*ch, j);
        }
    };
    if (plan.homography)
        eachModel([](CameraChannel& ch, int j) {
            ch.CreateShape(j);
            ch.CreateHomoShape(j);
        });
    switch (plan.pass) {
    case RebuildPass:
        eachModel([](CameraChannel& ch, int j) { ch.CreateShape(j); });
        break;
    case RetrainPass:
        eachModel([](CameraChannel& ch, int j) { ch.VarTrain(j); });
        break;
    case CopyPass: {
        const int type = live.machineType;
        const bool copy = live.sameParam != 0 && ((live.prodDetectOn != 0 && type == 0) || type == 1 || type == 2);
        if (copy)
            copyRegions(type);
        const bool shape = plan.shapeInCopy;
        eachModel([shape](CameraChannel& ch, int j) {
            if (shape)
                ch.CreateShape(j);
            ch.VarTrain(j);
        });
        break;
    }
    case NoPass:
        break;
    }

    // Changes that take effect after a restart.
    if (d.machineType)
        notice(277);
    if (d.templateLimits)
        notice(276);
    if (d.restartNeeded)
        notice(309);
    // A new snapshot or product detection setting folds the side bar.
    if (d.snapshot || d.prodDetect)
        window->foldSideBar();
}

void WizardParaWidget::copyRegions(int machineType)
{
    // The copied models are stored in one transaction before any camera uses them: a refused
    // save leaves every camera's regions as they were, in the database and in force.
    std::vector<std::unique_ptr<CammerSingleton>> next;
    QVector<CammerSingleton*> models;
    QList<CammerWidget*> views;
    for (int c = 0; c < qMin(numCamera, 8); ++c) {
        CammerWidget* v = window->cameraViews[c];
        if (!v || !v->channel().recong || !v->channel().activeModel)
            continue;
        next.push_back(std::make_unique<CammerSingleton>(*v->channel().activeModel));
        RoiEditTool::CopyPoints(*next.back(), machineType);
        models << next.back().get();
        views << v;
    }
    if (models.isEmpty())
        return;
    if (!CammerSingleton::SaveAllDatatoFile(models)) {
        qWarning("settings: the copied regions could not be saved; no camera's regions were copied");
        notice(DrawROIWidget::kRegionsNotSaved);
        return;
    }
    for (CammerWidget* v : qAsConst(views))
        v->CopyPara();
}

void WizardParaWidget::ChangePwd()
{
    // The two entries; the keypad goes.
    const QString first = newPasswordEdit->text();
    const QString second = confirmPasswordEdit->text();
    if (gpNumPad)
        gpNumPad->HideUpdate();
    // Both entries given and equal.
    if (first.isEmpty() || second.isEmpty()) {
        notice(278);
        return;
    }
    if (first != second) {
        notice(280);
        return;
    }
    // Into the edit copy only: Confirm puts it in force.
    if (gpWParaBak)
        StorePassword(*gpWParaBak, first);
    notice(279);
    newPasswordEdit->clear();
    confirmPasswordEdit->clear();
}

void WizardParaWidget::ResetTotal()
{
    if (!ask(616))
        return;
    for (int i = 0; i < 8; ++i)
        gFailNum[i] = gAllNum[i] = gAllCycleNum[i] = gFailCycleNum[i] = 0;
    gSyncNGNum = 0;
    gSyncNGCycleNum = 0;
    window->InsertRecord(gaLanStr[255][gLan]);
    window->CountWrite();
}
