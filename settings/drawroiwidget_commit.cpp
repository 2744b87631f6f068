// Committing the ROI edits: the cameras whose editing model differs from the active one are
// asked about once; each change is written to the operation record, the editing model becomes
// the active one (with the "Two same parameters" mirroring), every changed camera's table is
// stored in one transaction of the parameter database and the detection models that the change
// touches are rebuilt. Template changes left pending retrain here too, whatever the answer.

#include "settings/drawroiwidget.h"

#include "app/main.h"
#include "app/wizardpara.h"
#include "camera/cammerwidget.h"
#include "settings/roicommitrecords.h"
#include "settings/settingshost.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"

#include <QVector>

namespace {

bool pointInUse(int point)
{
    return gpWPara && point >= 0 && point < 8 && gpWPara->detectOn[point] != 0;
}

int pointsInUse()
{
    return std::min(std::max(gDNum, 0), 8);
}

} // namespace

void DrawROIWidget::SlotSaveData()
{
    SettingsHost& w = *window;
    const int type = gpWPara ? gpWPara->machineType : 0;

    QList<int> changed;
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = view(c);
        if (v && v->activeModel && v->editModel && *v->editModel != *v->activeModel)
            changed << c;
    }

    // Cameras whose last save failed are stored again with this commit.
    QList<int> store;
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (unsavedModel[c] && view(c))
            store << c;

    if (!changed.isEmpty() && ask(gaLanStr[72][gLan])) {
        const bool mirror = gpWPara && gpWPara->sameParam != 0
            && ((type == 0 && gpWPara->detectOn[0] != 0) || type == 1 || type == 2);
        for (int c : qAsConst(changed)) {
            CammerWidget* v = view(c);
            if (!v)
                continue;
            const RoiCommitRecords::Result diff =
                RoiCommitRecords::Compare(c, *v->activeModel, *v->editModel, pointsInUse(), type);
            for (const QString& entry : diff.entries)
                w.InsertRecord(entry);
            *v->activeModel = *v->editModel;
            v->RestorMask();
            if (mirror) {
                v->CopyPara();
                *v->editModel = *v->activeModel;
                v->BackMask();
            }
            if (!store.contains(c))
                store << c;
            retrainPending[c] = true;
            if (diff.retrainShapes && v->recong) {
                for (int j = 0; j < pointsInUse(); ++j) {
                    if (!pointInUse(j))
                        continue;
                    v->recong->CreateHomoShape(j);
                    v->recong->CreateShape(j);
                }
            }
        }
    }

    if (!store.isEmpty()) {
        QVector<CammerSingleton*> models;
        for (int c : qAsConst(store))
            models << view(c)->activeModel;
        const bool saved = CammerSingleton::SaveAllDatatoFile(models);
        for (int c : qAsConst(store))
            unsavedModel[c] = !saved;
        if (!saved)
            warn(gaLanStr[1][gLan]);
    }

    for (int c = 0; c < numCamera && c < 8; ++c) {
        if (!retrainPending[c])
            continue;
        retrainPending[c] = false;
        CammerWidget* v = view(c);
        if (!v || !v->recong)
            continue;
        for (int j = 0; j < pointsInUse(); ++j)
            if (pointInUse(j))
                v->recong->VarTrain(j);
    }
}
