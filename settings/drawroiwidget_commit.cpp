// Committing the ROI edits: the cameras whose editing model differs from the active one are
// asked about once; the new models (with the "Two same parameters" mirroring) are stored in one
// transaction of the parameter database, and only then is each change written to the operation
// record, the editing model made the active one and the detection models that the change touches
// rebuilt. A refused save changes nothing and keeps the edits for the next commit. Template
// changes left pending retrain here too, whatever the answer. One question settles one set of
// edits: while it is up nothing asks it again, and what waits for its answer (the automatic
// clearing) comes once the commit is over, or once the operator's command that asked it (its
// re-detection or its "Don't Detect" included) is carried out whole. A commit that answers an NG
// alarm commits nothing once that alarm ended while its question was up.

#include "settings/drawroiwidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cammerwidget.h"
#include "camera/roiedittool.h"
#include "channel/camerachannel.h"
#include "settings/roicommitrecords.h"
#include "settings/settingshost.h"
#include "vision/cammersingleton.h"

#include <QScopedValueRollback>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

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
    commitEdits();
}

DrawROIWidget::Command::Command(DrawROIWidget& editor) : editor(editor)
{
    ++editor.commandsUnderWay;
}

DrawROIWidget::Command::~Command()
{
    --editor.commandsUnderWay;
    editor.runAfterSaveQuestion();
}

void DrawROIWidget::runAfterSaveQuestion()
{
    if (saveQuestionUp || commandsUnderWay > 0)
        return;
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterSaveQuestion);
    for (const std::function<void()>& job : waiting)
        job();
}

bool DrawROIWidget::settleEdits(std::function<void()> then)
{
    // The answer to the question that is up settles the edits: what is asked for waits for it.
    if (saveQuestionUp) {
        afterSaveQuestion.push_back(std::move(then));
        return false;
    }
    commitEdits();
    return true;
}

DrawROIWidget::Commit DrawROIWidget::commitEdits(int alarm, const QString& asked)
{
    // One question for one set of edits: a commit asked for while the save question is up (the
    // safety door's skip or re-detection) asks nothing again; the answer to that question
    // settles them.
    if (saveQuestionUp)
        return Commit::Settled;
    SettingsHost& w = *window;
    const int type = gpWPara ? gpWPara->machineType : 0;

    // A camera counts as changed when its models differ, and also when regions were deleted
    // whose ignore points are still to be cleared (all regions deleted of a point that had none).
    const CameraChannels channels = w.channels();
    QList<int> changed;
    for (int c = 0; c < numCamera && c < 8; ++c) {
        CammerWidget* v = view(c);
        const CameraChannel* ch = channels[c];
        if (v && ch && ch->activeModel && ch->editModel
            && (*ch->editModel != *ch->activeModel || v->EditTool()->PendingIgnoreClears() > 0))
            changed << c;
    }

    // The alarm answered may have ended while the answer's own question was up, before this one.
    const bool endedBefore = !w.cycleState().alarmStanding(alarm);
    bool yes = false;
    if (!changed.isEmpty()) {
        const QScopedValueRollback<bool> asking(saveQuestionUp, true);
        yes = ask(gaLanStr[72][gLan]);
    }
    // The question ran an event loop: an answer to an alarm that ended meanwhile (the safety
    // door), even with another one standing now, commits nothing; the edits wait for the next
    // commit. The log names the question that was up when it ended (standing before, it ended
    // while the save question was up: nothing else ran an event loop).
    if (alarm != 0 && !w.cycleState().alarmStanding(alarm)) {
        if (!endedBefore)
            qInfo("ROI editor: alarm %d ended while its save question was up; nothing committed", alarm);
        else if (!asked.isEmpty())
            qInfo("ROI editor: alarm %d ended while its question \"%s\" was up; nothing committed", alarm,
                  qUtf8Printable(asked));
        else
            qInfo("ROI editor: alarm %d had ended before its edits were to be settled; nothing committed", alarm);
        return Commit::AlarmEnded;
    }
    bool saved = true;
    if (yes) {
        const bool mirror = gpWPara && gpWPara->sameParam != 0
            && ((type == 0 && gpWPara->detectOn[0] != 0) || type == 1 || type == 2);
        // The models as they will be in force are stored first, all in one transaction: a
        // refused save leaves the regions in force, the record and the edits as they were.
        std::vector<std::unique_ptr<CammerSingleton>> next;
        QVector<CammerSingleton*> models;
        for (int c : qAsConst(changed)) {
            const CameraChannel& ch = *channels[c];
            next.push_back(std::make_unique<CammerSingleton>(*ch.activeModel));
            *next.back() = *ch.editModel;
            if (mirror)
                RoiEditTool::CopyPoints(*next.back(), type);
            models << next.back().get();
        }
        saved = CammerSingleton::SaveAllDatatoFile(models);
        if (!saved) {
            qWarning("ROI editor: the regions of %d camera(s) could not be saved; nothing was changed",
                     int(changed.size()));
            warn(gaLanStr[kRegionsNotSaved][gLan]);
        } else {
            for (int c : qAsConst(changed)) {
                CammerWidget* v = view(c);
                CameraChannel& ch = *channels[c];
                const RoiCommitRecords::Result diff =
                    RoiCommitRecords::Compare(c, *ch.activeModel, *ch.editModel, pointsInUse(), type);
                for (const QString& entry : diff.entries)
                    w.InsertRecord(entry);
                *ch.activeModel = *ch.editModel;
                v->RestorMask();
                if (mirror) {
                    v->CopyPara();
                    *ch.editModel = *ch.activeModel;
                    v->BackMask();
                }
                retrainPending[c] = true;
                if (diff.retrainShapes) {
                    for (int j = 0; j < pointsInUse(); ++j) {
                        if (!pointInUse(j))
                            continue;
                        ch.CreateHomoShape(j);
                        ch.CreateShape(j);
                    }
                }
            }
        }
    }

    // The regions' models are trained again on the channels of the cameras whose regions or
    // templates changed.
    for (int c = 0; c < numCamera && c < 8; ++c) {
        if (!retrainPending[c])
            continue;
        retrainPending[c] = false;
        CameraChannel* ch = channels[c];
        if (!ch)
            continue;
        for (int j = 0; j < pointsInUse(); ++j)
            if (pointInUse(j))
                ch->VarTrain(j);
    }

    // What waited for the answer (the cycle's automatic clearing) comes now that the edits are
    // settled, unless the command that asked is still to be carried out.
    runAfterSaveQuestion();
    return saved ? Commit::Settled : Commit::Refused;
}
