/*
 * Binds one camera device to its frame buffers, templates, ROI models and detection engine. The
 * constructor opens the device first, because the reported frame size determines the buffer sizes
 * and the ROI scale; if that fails it stops there, and the device commands do nothing. Grab fills
 * grabBuffer, and a detection goes through prepareDetect, runDetect and issueDetect in that order.
 * After a loss, cameraAlive stays false and blocks grabbing and snapshots until a reconnect, by
 * timer or through ReconnectNow, succeeds.
 */
#include "channel/camerachannel.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "channel/camerainterface.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"

#include <QJsonObject>
#include <QMetaType>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cstring>

// The active ROI model goes to the camera object in a QVariant.
Q_DECLARE_METATYPE(CammerSingleton*)

namespace {

// Colour table of the grey bitmaps the channel writes.
const QVector<QRgb>& greyTable()
{
    // Built at the first call and then shared by the channels of the program.
    static const QVector<QRgb> table = CammerFrames::GreyTable();
    return table;
}

bool validPoint(int point)
{
    // Tests against the capacity of the arrays, not against pointsInUse. A point that is valid but
    // not in use can still have no buffers, which is why callers also test for empty lists or null
    // pointers.
    return point >= 0 && point < CammerViewData::kPoints;
}

} // namespace

CameraChannel::Setup CameraChannel::ProgramSetup(int camera)
{
    // Copies the globals as they are now, so a later change of the counts, colour flag or language
    // does not reach a channel already built. The parameter record is passed as a pointer, so
    // edits in it are seen. pluginName and serial are left for the caller.
    Setup s;
    s.camera = camera;
    s.points = gDNum;
    s.templates = gTempNum;
    s.colour = gisColor != 0;
    s.context.para = gpWPara;
    s.context.screen = QSize(gShowW, gShowH);
    s.context.grayHue = gisGrayHue;
    s.context.language = gLan;
    s.context.pictures = PictureSlots{pMutexSaveFail, gpFailImage, gFailIndex};
    return s;
}

// Takes over the device: the destructor deletes it, also when it did not open. A null device gives
// an empty channel.
CameraChannel::CameraChannel(const Setup& setup, CameraInterface* device, QObject* parent)
    : QObject(parent)
{
    cameraNo = setup.camera;
    context = setup.context;
    colour = setup.colour;
    // Limited to the array capacity, since this count drives the loops over the per-point arrays.
    pointsInUse = std::clamp(setup.points, 0, int(kPoints));
    tempNum = std::max(0, setup.templates);
    pluginName = setup.pluginName;
    const QByteArray serial = setup.serial.toUtf8();
    // Copies at most one byte less than the array holds, leaving the last one for the terminator;
    // a longer serial number is cut.
    std::memcpy(serialNo, serial.constData(), size_t(std::min(serial.size(), int(sizeof(serialNo)) - 1)));

    cameraObject = device;
    if (cameraObject)
        CameraOpen();
    // A camera that did not open leaves an empty channel.
    if (!cameraOpened)
        return;

    // Loss signal by its signature (the plug-in carries its own copy of the interface).
    connect(cameraObject, SIGNAL(sigCameraLost()), this, SLOT(deviceLost()));
    // Snapshots for cameras without special type flags.
    snapshotAllowed = cameraObject->typeFlags() == 0;
    // Buffers, templates, recent NG frames, ignore points.
    allocate();
    // Needs the frame pointers that allocate() has just set, because the images are loaded
    // straight into them.
    loadTemplates();
    LoadIgnorePoint();
    // Models and the detection engine.
    activeModel = new CammerSingleton(cameraNo);
    // roiScale was worked out in CameraOpen from the frame size, so the model can be loaded only
    // after a successful open.
    activeModel->LoadDatafromFile(context.screen, roiScale.x, roiScale.y, activeMasks, context.language);
    editModel = new CammerSingleton(cameraNo);
    recong = new CammerRecong(activeModel, this);
    // ROI model to the camera, grabbing, camera settings.
    HotCameraUpdateROI();
    // Grabbing starts after the camera has been given the ROI model.
    CameraStart();
    initSetting();
    reconnectTimer = new QTimer(this);
    // One-shot on purpose: reconnectAttempt starts it again after a failure, so the second is
    // counted from the end of an attempt and slow attempts cannot pile up.
    reconnectTimer->setSingleShot(true);
    reconnectTimer->setInterval(1000);
    connect(reconnectTimer, &QTimer::timeout, this, &CameraChannel::reconnectAttempt);
}

CameraChannel::~CameraChannel()
{
    // The engine was built on activeModel, so it goes first, while the model still exists.
    delete recong;
    delete activeModel;
    delete editModel;
    if (cameraObject) {
        // Stop and close are for an opened device; the delete below applies in either case.
        if (cameraOpened) {
            cameraObject->stop();
            cameraObject->close();
        }
        delete cameraObject;
    }
}

void CameraChannel::allocate()
{
    AllocateFrames(imageWidth, imageHeight, colour, pointsInUse, 0);
    // Large blocks come zero-filled from the system: pages nobody writes cost no memory.
    templateBlock = CammerFrames::ZeroBlock(size_t(pointsInUse) * tempNum * frameBytes);
    recentNgBlock = CammerFrames::ZeroBlock(size_t(pointsInUse) * 3 * frameBytes);
    for (int d = 0; d < pointsInUse; ++d) {
        templates[d].assign(tempNum, nullptr);
        templateValid[d].assign(tempNum, 0);
        // The frames of all points lie in one block, point after point: with tempNum 4, template 2
        // of point 1 is frame 6. The cast comes first so that the offset is computed in size_t,
        // where an int could overflow with large frames.
        for (int t = 0; t < tempNum; ++t)
            templates[d][t] = templateBlock.get() + (size_t(d) * tempNum + t) * frameBytes;
        // Three frames a point, laid out the same way: slot 1 of point 2 is frame 7.
        for (int n = 0; n < 3; ++n)
            recentNg[d][n] = recentNgBlock.get() + (size_t(d) * 3 + n) * frameBytes;
        recentNgCount[d] = 0;
        retrainPending[d] = false;
        pointFlag[d] = false;
    }
    recentNgShown = 0;
    cameraOk = true;
}

void CameraChannel::loadTemplates()
{
    for (int d = 0; d < pointsInUse; ++d) {
        templateCount[d] = 0;
        for (int t = 0; t < int(templates[d].size()); ++t) {
            const bool ok = CammerFrames::LoadTemplate(CammerFrames::TemplatePath(cameraNo, d, t), imageWidth,
                                                       imageHeight, colour, templates[d][t]);
            // A template that fails to load just marks its slot as invalid, and the loop goes on.
            // Valid templates may therefore have gaps between them, and templateCount is a number
            // of images, not an end index.
            templateValid[d][t] = ok ? 1 : 0;
            if (ok)
                ++templateCount[d];
        }
        StandInTemplate(d);
    }
}

// ---------------------------------------------------------------- camera control

void CameraChannel::CameraOpen()
{
    if (!cameraObject)
        return;
    cameraObject->setColorMode(colour);
    cameraOpened = cameraObject->open();
    if (cameraOpened) {
        cameraObject->getSize(&imageWidth, &imageHeight);
        // A zero size would make the scales below infinite and the frames empty.
        if (imageWidth <= 0 || imageHeight <= 0) {
            // a camera without a frame size cannot be used
            cameraObject->close();
            cameraOpened = false;
            imageWidth = imageHeight = 0;
        }
    }
    if (!cameraOpened) {
        qInfo().noquote() << "camera open fail" << "camera NO " << cameraNo << "camera SN"
                          << QString::fromUtf8(serialNo);
        return;
    }
    pixelCount = imageWidth * imageHeight;
    // Screen pixels for one image pixel: a 1920 pixel wide screen and a 1280 pixel wide image give
    // 1.5.
    roiScale.x = float(context.screen.width()) / float(imageWidth);
    roiScale.y = float(context.screen.height()) / float(imageHeight);
    // Four bytes a pixel in colour, one in grey: 1280 x 1024 takes 5,242,880 or 1,310,720 bytes.
    // Buffer sizes and copies rely on this value.
    frameBytes = colour ? 4 * pixelCount : pixelCount;
    initSetting();
}

void CameraChannel::CameraClose()
{
    // The object is kept and the flag cleared, so a second call does nothing and the destructor
    // can still delete the device.
    if (cameraOpened && cameraObject)
        cameraObject->close();
    cameraOpened = false;
}

bool CameraChannel::CameraStart()
{
    if (cameraOpened && cameraObject)
        cameraObject->start();
    // Tells whether the camera is open, not whether starting it succeeded.
    return cameraOpened;
}

void CameraChannel::CameraStop()
{
    if (cameraOpened && cameraObject)
        cameraObject->stop();
}

void CameraChannel::initSetting()
{
    // Without a parameter record the device keeps the settings it has.
    if (!cameraOpened || !cameraObject || !context.para)
        return;
    const WizardPara& p = *context.para;
    const int c = cameraNo;
    // These keys are not those of RestoreDefaultSettings: "exposetime" and "gain" here stand
    // against "exposeTime" and "adjustPlus" there. QJsonObject keys are case-sensitive, so the two
    // sets cannot be exchanged.
    QJsonObject o;
    o.insert("exposetime", p.exposeTime[c]);
    o.insert("gain", p.adjustPlus[c]);
    o.insert("contrast", p.contrast[c]);
    o.insert("sharp", p.sharp[c]);
    o.insert("gammma", p.gamma[c]);
    o.insert("WDR", p.autoShading != 0);
    o.insert("VMirror", p.vMirror[c] != 0);
    o.insert("HMirror", p.hMirror[c] != 0);
    o.insert("sysUsage", p.extTrigger != 0);
    o.insert("speed", p.cameraSpeed);
    cameraObject->setSettings(o);
}

void CameraChannel::SetExposeTime(int value)
{
    if (!cameraOpened)
        return;
    cameraObject->setExposure(value);
    // A colour camera repeats its white balance after a change of exposure or gain; sharpness,
    // contrast and gamma are set without it.
    SetWB();
}

void CameraChannel::SetAdjustPlus(int value)
{
    if (!cameraOpened)
        return;
    cameraObject->setGain(value);
    SetWB();
}

void CameraChannel::SetSharp(int value)
{
    if (cameraOpened)
        cameraObject->setSharpness(value);
}

void CameraChannel::SetContrast(int value)
{
    if (cameraOpened)
        cameraObject->setContrast(value);
}

void CameraChannel::SetGamma(int value)
{
    if (cameraOpened)
        cameraObject->setGamma(value);
}

void CameraChannel::SetWDR(bool on)
{
    if (!cameraOpened)
        return;
    // The device is stopped around the change, as for mirroring and speed. It is started
    // afterwards in any case, so a camera that stood still before is running after the call.
    cameraObject->stop();
    cameraObject->setWDR(on);
    cameraObject->start();
}

void CameraChannel::SetHMirror(bool on)
{
    if (!cameraOpened)
        return;
    CameraStop();
    cameraObject->setHMirror(on);
    CameraStart();
}

void CameraChannel::SetVMirror(bool on)
{
    if (!cameraOpened)
        return;
    CameraStop();
    cameraObject->setVMirror(on);
    CameraStart();
}

void CameraChannel::SetSpeed()
{
    if (!cameraOpened || !context.para)
        return;
    CameraStop();
    // The value comes from the record, so cameraSpeed must be updated there before this is called.
    cameraObject->setSpeed(context.para->cameraSpeed);
    CameraStart();
}

void CameraChannel::SetWB()
{
    if (cameraOpened && colour)
        cameraObject->whiteBalance();
}

void CameraChannel::RestoreDefaultSettings(WizardPara& p)
{
    if (!cameraOpened)
        return;
    const int c = cameraNo;
    // The object goes in with the current values and is read again after getDefaults, so a key
    // that the device leaves alone keeps its present value.
    QJsonObject o;
    o.insert("exposeTime", p.exposeTime[c]);
    o.insert("adjustPlus", p.adjustPlus[c]);
    o.insert("sharp", p.sharp[c]);
    o.insert("contrast", p.contrast[c]);
    o.insert("gamma", p.gamma[c]);
    o.insert("isHMirror", p.hMirror[c]);
    o.insert("isVMirror", p.vMirror[c]);
    o.insert("speed", p.cameraSpeed);
    o.insert("sysUsage", p.extTrigger);
    o.insert("isWDR", p.autoShading);
    cameraObject->getDefaults(o, c);
    // An entry that is missing or is not a number becomes 0. Mirroring, trigger and WDR are sent
    // along but not read back, so they stay as they are in the record.
    p.exposeTime[c] = o.value("exposeTime").toInt(0);
    p.adjustPlus[c] = o.value("adjustPlus").toInt(0);
    p.sharp[c] = o.value("sharp").toInt(0);
    p.contrast[c] = o.value("contrast").toInt(0);
    p.gamma[c] = o.value("gamma").toInt(0);
    p.cameraSpeed = o.value("speed").toInt(0);
}

void CameraChannel::CameraChangeTrig(bool triggered)
{
    if (cameraOpened)
        cameraObject->setTriggerMode(triggered);
}

void CameraChannel::ManualUpdateImage()
{
    // A device marked lost gets no command until it is back.
    if (cameraOpened && snapshotAllowed && cameraAlive)
        cameraObject->softTrigger();
}

void CameraChannel::HotCameraUpdateROI()
{
    if (!cameraOpened)
        return;
    // The static makes the registration run once, at the first call.
    static const int registered = qRegisterMetaType<CammerSingleton*>("CammerSingleton *");
    Q_UNUSED(registered);
    // The QVariant carries the pointer, not a copy of the model.
    cameraObject->setRoiModel(QVariant::fromValue(activeModel), 0);
}

int CameraChannel::HotCameraGetTemperature(int detect, int funcNO)
{
    if (!cameraOpened)
        return 0;
    QJsonObject question;
    question.insert("detect", detect);
    question.insert("funcNO", funcNO);
    // Starts at 0, so a device that writes no answer gives 0, the same as a closed camera; callers
    // cannot tell these from a real 0.
    QVariant answer(0);
    cameraObject->query(QVariant(question), answer, 0);
    return answer.toInt();
}

void CameraChannel::ReadFps()
{
    if (cameraOpened)
        cameraObject->getFps(&fps);
}

// ---------------------------------------------------------------- masks

void CameraChannel::LoadIgnorePoint()
{
    for (int d = 0; d < pointsInUse; ++d)
        CammerFrames::LoadIgnorePoint(CammerFrames::IgnorePointPath(cameraNo, d), imageWidth, imageHeight,
                                      ignoreMask[d]);
}

void CameraChannel::SaveIgnorePoint(int detect)
{
    if (!validPoint(detect) || !ignoreMask[detect])
        return;
    // A mask has one byte a pixel, so it is written as a grey bitmap on colour channels too.
    CammerFrames::SaveFrameBitmap(CammerFrames::IgnorePointPath(cameraNo, detect), ignoreMask[detect], imageWidth,
                                  imageHeight, false, greyTable());
}

// ---------------------------------------------------------------- grabbing and loss

bool CameraChannel::Grab()
{
    // Nothing is read from a device marked lost until it is reconnected.
    if (!cameraOpened || !cameraAlive || !grabBuffer)
        return false;
    const bool fresh = cameraObject->grab(grabBuffer);
    if (fresh)
        ++frameCount;
    // Emitted also when no new frame came, so receivers must not take it as a sign of a fresh
    // image; frameCount counts the fresh ones.
    emit grabbed();
    return fresh;
}

bool CameraChannel::Reconnect()
{
    // The result becomes the new alive state, so a failed attempt marks the device as lost.
    // Without a device the state stays as it was.
    if (cameraObject)
        cameraAlive = cameraObject->reconnect();
    return cameraAlive;
}

void CameraChannel::deviceLost()
{
    // Whoever drives the machine hears of the loss first (clamping prohibited), then the device
    // object, then the screen and the record.
    cameraAlive = false;
    ++lossCount;
    // Directly connected receivers run inside this emit and already find cameraAlive false, so a
    // Grab from there is refused.
    emit lost();
    if (cameraObject)
        cameraObject->onCameraLost();
    emit lossReported();
    // Reconnect in place: one attempt a second from the event loop, however many losses came.
    if (reconnectTimer && !reconnectTimer->isActive())
        reconnectTimer->start();
}

void CameraChannel::reconnectAttempt()
{
    if (!cameraObject)
        return;
    // A device that came back is sent its full settings again; otherwise the timer is started for
    // another attempt one second later.
    if (Reconnect())
        initSetting();
    else
        reconnectTimer->start();
}

bool CameraChannel::ReconnectNow()
{
    // (A camera that never opened makes no attempts.)
    if (!reconnectTimer)
        return cameraAlive;
    if (!Reconnect())
        return false;
    // Cancels the waiting attempt, which would otherwise reconnect a device that is already back.
    // After a failure the timer is left alone, so attempts already under way go on.
    reconnectTimer->stop();
    initSetting();
    return true;
}

// ---------------------------------------------------------------- detection

bool CameraChannel::prepareDetect(int point)
{
    // The run object keeps the engine and the point for the next two steps, so a second prepare
    // before issueDetect would replace the first. False means there is no engine.
    run.prepare(recong, point);
    return recong != nullptr;
}

void CameraChannel::runDetect()
{
    run.run();
}

void CameraChannel::issueDetect()
{
    run.issue();
}

void CameraChannel::detect(int point)
{
    prepareDetect(point);
    runDetect();
    issueDetect();
}

// ---------------------------------------------------------------- learning and re-training

void CameraChannel::SaveReTrainImage(int detect)
{
    // A point can pass validPoint without being in use; its template list is then empty and has no
    // slot 0.
    if (!cameraOpened || !validPoint(detect) || templates[detect].empty())
        return;
    const size_t bytes = size_t(frameBytes);
    // The frame passes through workImage, so afterwards the work image and template 0 hold the
    // same picture. The other templates of the point are left alone.
    std::memcpy(workImage, grabBuffer, bytes);
    std::memcpy(templates[detect][0], workImage, bytes);
    // Cleared before the signal, so receivers already see a real template.
    templateStandIn[detect] = false;
    // Memory is up to date at this moment, but the file is written afterwards: receivers should
    // read the template from memory.
    emit templateTaken(detect);
    CammerFrames::SaveFrameBitmap(CammerFrames::TemplatePath(cameraNo, detect, 0), templates[detect][0], imageWidth,
                                  imageHeight, colour, greyTable());
}

void CameraChannel::CreateShape(int detect)
{
    if (recong && validPoint(detect))
        recong->CreateShape(detect);
}

void CameraChannel::CreateHomoShape(int detect)
{
    if (recong && validPoint(detect))
        recong->CreateHomoShape(detect);
}

void CameraChannel::VarTrain(int detect)
{
    if (recong && validPoint(detect))
        recong->VarTrain(detect);
}

void CameraChannel::retrain(int detect)
{
    // Each step tests the engine and the point itself, so a bad point or an empty channel makes
    // the whole call do nothing.
    CreateShape(detect);
    CreateHomoShape(detect);
    VarTrain(detect);
}

// ---------------------------------------------------------------- results

int CameraChannel::roiCount(int point) const
{
    // Limited to 0 to kRois, so the result can serve as a loop bound for the per-ROI arrays
    // whatever the model holds; an unknown point has 0.
    return (activeModel && validPoint(point)) ? std::clamp(activeModel->count[point], 0, int(kRois)) : 0;
}

int CameraChannel::roiAttribute(int roi) const
{
    // Read from activeModel, while RoiParaPanel writes outN in the editing model of its view. -1
    // means there is no such ROI.
    return (activeModel && roi >= 0 && roi < kRois) ? activeModel->outN[roi] : -1;
}

void CameraChannel::resetResults(int points)
{
    cameraOk = true;
    for (int d = 0; d < points && d < kPoints; ++d) {
        // Every slot is set to good, not just those of existing ROIs, so an entry beyond the ROI
        // count cannot keep an old NG result.
        for (int r = 0; r < kRois; ++r) {
            roiOk[d][r] = true;
            roiValue[d][r] = 0;
        }
    }
}

void CameraChannel::storeRecentNg(int point)
{
    if (!validPoint(point) || !workImage)
        return;
    // The counter is not wrapped; the remainder picks the slot, so the fourth frame overwrites the
    // oldest. After five calls the newest picture is in slot (5 - 1) % 3 = 1.
    unsigned char* slot = recentNg[point][recentNgCount[point] % 3];
    if (!slot)
        return;
    // Takes the work image rather than grabBuffer, so workImage must still hold the rejected
    // picture when this is called.
    std::memcpy(slot, workImage, size_t(frameBytes));
    ++recentNgCount[point];
}
