// Template management of the ROI editor: adding an NG image as a template, deleting the shown
// template, deleting every template but the base one for re-sampling. Template files are written
// under a temporary name and renamed into place; the retraining runs at once for a template
// added from the live alarm image and at the next commit otherwise.

#include "settings/drawroiwidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cammerwidget.h"
#include "channel/camerachannel.h"
#include "network/network.h"
#include "settings/roieditorrules.h"
#include "settings/settingshost.h"
#include "vision/cammerframes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <cstring>

namespace {

QString text(int id)
{
    return gaLanStr[id][gLan];
}

const QVector<QRgb>& greyTableOf(const SettingsHost* w)
{
    static const QVector<QRgb> fallback = CammerFrames::GreyTable();
    return (w && w->cycleState().greyTable) ? *w->cycleState().greyTable : fallback;
}

} // namespace

void DrawROIWidget::GetTempTIme(int camera, int detect, int index)
{
    const QFileInfo file(CammerFrames::TemplatePath(camera, detect, index));
    gTempTime = file.exists() ? file.lastModified().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")) : QString();
}

void DrawROIWidget::SlotAddTemp()
{
    const Command command(*this);
    SettingsHost& w = *window;
    if (!gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    const bool alarmLive = w.cycleState().resultState == ResultState::NgAlarmStop && gSource == 1;
    // The answer is to the alarm standing at the press (its recent NG pictures included).
    const bool duringAlarm = w.cycleState().resultState == ResultState::NgAlarmStop;
    const int alarm = w.cycleState().alarmId;

    // During an alarm: the alarm camera (unless every NG camera takes a template) and the
    // safety door when it lifts the alarm.
    if (alarmLive) {
        if (p.addAllTemplates == 0) {
            CammerWidget* v = currentView();
            if (!v || v->channel().cameraOk) {
                warn(text(107));
                return;
            }
        }
        if (!gisSafeDoorOpen && p.doorClearsAlarm != 0) {
            warn(text(195));
            return;
        }
    }
    // Templates must be allowed (more than one), and the login asked for when it is set.
    if (gTempNum <= 1) {
        warn(text(258));
        return;
    }
    if (p.pswAddTemp != 0) {
        // Outside an alarm, one that comes meanwhile is looked at after the question.
        const bool loggedIn = duringAlarm ? loggedInFor(alarm) : w.CheckPassword() != 0;
        if (!loggedIn)
            return;
    }
    // The point the template is for, after the operator's yes.
    const int d = alarmLive ? w.cycleState().currentDetect : editedDetect;
    if (!ask(text(108)))
        return;
    // The boxes ran an event loop: the state is looked at again. An alarm that ended meanwhile
    // stays ended, and a later one is not the one answered: nothing is added, nothing judged again.
    if (duringAlarm && !w.cycleState().alarmStanding(alarm)) {
        warn(text(759));
        return;
    }
    // Asked outside an alarm: an alarm that came up meanwhile is not the picture the operator chose.
    if (!duringAlarm && w.cycleState().resultState == ResultState::NgAlarmStop) {
        warn(text(772));
        return;
    }
    const int c = w.cycleState().currentCamera;
    if (c < 0 || c > numCamera)
        return;
    if (w.cycleState().resultState == ResultState::NgAlarmStop && gSource != 1 && gSource != 2)
        return;
    if (w.cycleState().resultState == ResultState::AreaSetting && gSource != 2)
        return;
    // From the live alarm picture the point is judged again, the cameras that took a template
    // skipping this mould. The pending edits are committed before anything is added (their
    // question the last box): nothing is added once the alarm answered ended meanwhile.
    const bool judge = gSource != 2;
    if (judge && !editsSettledFor(alarm))
        return;
    // The template of the shown camera, or of every camera on the grid.
    if (c == numCamera) {
        for (int i = 0; i < numCamera; ++i)
            AddTemp(i, d, alarm);
    } else {
        AddTemp(c, d, alarm);
    }
    if (judge)
        judgeAgain(alarm);
}

void DrawROIWidget::AddTemp(int camera, int detect, int alarm)
{
    SettingsHost& w = *window;
    CammerWidget* v = view(camera);
    const bool recent = gSource == 2;
    if (!v || detect < 0 || detect >= gDNum || detect >= 8 || (!recent && v->channel().cameraOk))
        return;
    CameraChannel& ch = v->channel();
    std::vector<unsigned char*>& buffers = ch.templates[detect];
    std::vector<int>& used = ch.templateValid[detect];
    const int slotCount = int(std::min(buffers.size(), used.size()));
    if (slotCount <= 0)
        return;

    // The image: the frame the last detection ran on, or the recent NG image shown.
    const int shownNg = std::min(std::max(ch.recentNgShown, 0), 2);
    const unsigned char* image = recent ? ch.recentNg[detect][shownNg] : ch.workImage;
    if (!image)
        return;

    // A free slot while the point is not full, else the oldest template but the base one.
    int k = -1;
    if (ch.templateCount[detect] < gTempNum) {
        for (int i = 0; i < slotCount; ++i) {
            if (used[size_t(i)] == 0) {
                k = i;
                break;
            }
        }
    }
    const QString folder = QFileInfo(CammerFrames::TemplatePath(ch.cameraNo, detect, 0)).absolutePath();
    if (k < 0) {
        const QFileInfoList oldestFirst =
            QDir(folder).entryInfoList({QStringLiteral("template*.bmp")}, QDir::Files, QDir::Time | QDir::Reversed);
        QString remove;
        k = RoiEditorRules::ReplacementSlot(oldestFirst, gTempNum, &remove);
        if (!remove.isEmpty() && !QFile::remove(remove))
            qWarning("template %s cannot be removed", qUtf8Printable(remove));
        if (k >= slotCount)
            k = slotCount - 1;
    }
    if (k < 0)
        return;

    // The file first: a template that is not on disk does not count.
    const QString path = CammerFrames::TemplatePath(ch.cameraNo, detect, k);
    if (!CammerFrames::SaveFrameBitmap(path, image, ch.imageWidth, ch.imageHeight, ch.colour, greyTableOf(&w))) {
        qWarning("template %s cannot be written", qUtf8Printable(path));
        warn(text(kTemplateNotSaved));
        return;
    }
    std::memcpy(buffers[size_t(k)], image, size_t(ch.frameBytes));
    if (used[size_t(k)] == 0) {
        used[size_t(k)] = 1;
        ++ch.templateCount[detect];
    }

    // A recent NG picture retrains at the next commit; a live frame retrains the point now.
    if (recent) {
        retrainPending[camera] = true;
        return;
    }
    ch.VarTrain(w.cycleState().currentDetect);
    w.machine().templateAdded(camera, detect, alarm);
    w.InsertRecord(text(109).arg(camera + 1));
}

void DrawROIWidget::SlotTempDeleteCur()
{
    SettingsHost& w = *window;
    CammerWidget* v = currentView();
    if (!v)
        return;
    CameraChannel& ch = v->channel();
    if (ch.templateShown == 0) {
        warn(text(68));
        return;
    }
    if (!ask(text(69)) || currentView() != v)
        return;
    const int c = w.cycleState().currentCamera;
    const int d = editedDetect;
    const int k = ch.templateShown;
    if (d < 0 || d >= gDNum || d >= 8 || k <= 0 || k >= int(ch.templateValid[d].size()))
        return;
    if (ch.templateValid[d][size_t(k)] != 0) {
        ch.templateValid[d][size_t(k)] = 0;
        --ch.templateCount[d];
    }
    retrainPending[c] = true;
    const QString path = CammerFrames::TemplatePath(ch.cameraNo, d, k);
    if (QFile::exists(path) && !QFile::remove(path))
        qWarning("template %s cannot be removed", qUtf8Printable(path));
    SlotTempNext();
    w.InsertRecord(text(70).arg(c + 1).arg(k + 1));
}

void DrawROIWidget::SlotTempDeleteAll()
{
    SettingsHost& w = *window;
    const bool separately = gpWPara && gpWPara->sampleSeparately != 0;
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = view(i);
        if (!v || (separately && w.cycleState().currentCamera != numCamera && i != w.cycleState().currentCamera))
            continue;
        CameraChannel& ch = v->channel();
        for (int j = 0; j < gDNum && j < 8; ++j) {
            ch.templateCount[j] = 1;
            ch.templateShown = 0;
            retrainPending[i] = true;
            for (size_t slot = 1; slot < ch.templateValid[j].size(); ++slot)
                ch.templateValid[j][slot] = 0;
            const QDir folder(QFileInfo(CammerFrames::TemplatePath(ch.cameraNo, j, 0)).absolutePath());
            const QStringList files = RoiEditorRules::FilesToDeleteOnResample(
                folder.entryInfoList({QStringLiteral("template*")}, QDir::Files, QDir::Name));
            for (const QString& file : files)
                if (!QFile::remove(file))
                    qWarning("template %s cannot be removed", qUtf8Printable(file));
            // The monitoring link takes one camera and point per notice.
            QJsonObject where;
            where.insert(QStringLiteral("camera"), ch.cameraNo);
            where.insert(QStringLiteral("detect"), j);
            KVN_NETMN::getInstance()->syncTempList(where);
        }
    }
    w.InsertRecord(text(71));
}
