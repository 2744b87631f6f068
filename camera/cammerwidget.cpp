#include "camera/cammerwidget.h"

#include "app/main.h"
#include "app/wizardpara.h"
#include "camera/camerahost.h"
#include "camera/camerainterface.h"
#include "camera/cameraservices.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/reconghooks.h"

#include <QFont>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QtDebug>

#include <cstring>

QMap<QString, CameraInterface*> cameraInterfaceMap;

namespace {

const QVector<QRgb>& greyColorTable()
{
    static const QVector<QRgb> fallback = CammerFrames::GreyTable();
    const CameraHost* host = CameraHost::instance;
    return (host && host->greyTable) ? *host->greyTable : fallback;
}

} // namespace

CammerWidget::CammerWidget(QWidget* parent, int camera, _cameraInfo info) : QWidget(parent)
{
    // Identity and start values; what the detection reads of the program's state.
    cameraNo = camera;
    context.para = gpWPara;
    context.screen = QSize(gShowW, gShowH);
    context.grayHue = gisGrayHue;
    context.language = gLan;
    context.pictures = PictureSlots{pMutexSaveFail, gpFailImage, gFailIndex};
    pluginName = info.pluginName;
    std::memcpy(serialNo, info.block, sizeof(serialNo));
    serialNo[sizeof(serialNo) - 1] = '\0';
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hide();

    // The camera object through the camera manager.
    if (!CameraManager::_instance)
        CameraManager::_instance = new CameraManager;
    cameraObject = CameraManager::_instance->createCamera(info);
    if (cameraObject)
        CameraOpen();
    // A camera that did not open leaves an empty view; the main window drops it
    if (!cameraOpened)
        return;

    // Loss signal by its signature (the plug-in carries its own copy of the interface)
    connect(cameraObject, SIGNAL(sigCameraLost()), this, SLOT(SlotLoss()));
    // Snapshots for cameras without special type flags.
    snapshotAllowed = cameraObject->typeFlags() == 0;
    // Buffers, templates, recent NG frames.
    allocate();
    loadTemplates();
    // Ignore points.
    LoadIgnorePoint();
    // Models and the detection engine.
    activeModel = new CammerSingleton(cameraNo);
    activeModel->LoadDatafromFile(context.screen, roiScale.x, roiScale.y, activeMasks, context.language);
    editModel = new CammerSingleton(cameraNo);
    recong = new CammerRecong(activeModel, this);
    if (CameraHost::instance)
        recong->hooks = CameraHost::instance->recongHooks();
    recong->hooks.repaint = [this] { update(); };
    // ROI masks, grabbing, camera settings.
    HotCameraUpdateROI();
    CameraStart();
    initSetting();
    // Timers.
    blinkTimer = new QTimer(this);
    connect(blinkTimer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);
    fpsTimer = new QTimer(this);
    connect(fpsTimer, &QTimer::timeout, this, &CammerWidget::TimerFPS);
    fpsTimer->start(1000);
    reconnectTimer = new QTimer(this);
    reconnectTimer->setSingleShot(true);
    reconnectTimer->setInterval(1000);
    connect(reconnectTimer, &QTimer::timeout, this, &CammerWidget::TimerReconnect);
}

CammerWidget::~CammerWidget()
{
    delete recong;
    delete activeModel;
    delete editModel;
    if (cameraObject) {
        if (cameraOpened) {
            cameraObject->stop();
            cameraObject->close();
        }
        delete cameraObject;
    }
}

void CammerWidget::allocate()
{
    const int points = qBound(0, gDNum, int(kPoints));
    AllocateFrames(imageWidth, imageHeight, colour, points, 0);
    // Large blocks come zero-filled from the system: pages nobody writes cost no memory.
    displayStore = CammerFrames::ZeroBlock(size_t(frameBytes) + size_t(pixelCount) * 4);
    displaySource = displayStore.get();
    displayRgb = displayStore.get() + frameBytes;
    displayImage = QImage(displayRgb, imageWidth, imageHeight, imageWidth * 4,
                          colour ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
    const int tempNum = qMax(0, gTempNum);
    templateBlock = CammerFrames::ZeroBlock(size_t(points) * tempNum * frameBytes);
    recentNgBlock = CammerFrames::ZeroBlock(size_t(points) * 3 * frameBytes);
    for (int d = 0; d < points; ++d) {
        templates[d].assign(tempNum, nullptr);
        templateValid[d].assign(tempNum, 0);
        for (int t = 0; t < tempNum; ++t)
            templates[d][t] = templateBlock.get() + (size_t(d) * tempNum + t) * frameBytes;
        for (int n = 0; n < 3; ++n)
            recentNg[d][n] = recentNgBlock.get() + (size_t(d) * 3 + n) * frameBytes;
        recentNgCount[d] = 0;
        retrainPending[d] = false;
        pointFlag[d] = false;
    }
    recentNgShown = 0;
    cameraOk = true;
    blinkState = 0;
}

void CammerWidget::loadTemplates()
{
    const int points = qBound(0, gDNum, int(kPoints));
    for (int d = 0; d < points; ++d) {
        templateCount[d] = 0;
        for (int t = 0; t < int(templates[d].size()); ++t) {
            const bool ok = CammerFrames::LoadTemplate(CammerFrames::TemplatePath(cameraNo, d, t),
                                                       imageWidth, imageHeight, colour,
                                                       templates[d][t]);
            templateValid[d][t] = ok ? 1 : 0;
            if (ok)
                ++templateCount[d];
        }
        if (!templates[d].empty() && !templateValid[d][0]) {
            CammerFrames::SyntheticTemplate(templates[d][0], imageWidth, imageHeight, colour);
            templateValid[d][0] = 1;
            ++templateCount[d];
        }
    }
}

// ---------------------------------------------------------------- camera control

void CammerWidget::CameraOpen()
{
    if (!cameraObject)
        return;
    colour = gisColor != 0;
    cameraObject->setColorMode(colour);
    cameraOpened = cameraObject->open();
    if (cameraOpened) {
        cameraObject->getSize(&imageWidth, &imageHeight);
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
    roiScale.x = float(context.screen.width()) / float(imageWidth);
    roiScale.y = float(context.screen.height()) / float(imageHeight);
    showScale = roiScale;
    frameBytes = colour ? 4 * pixelCount : pixelCount;
    initSetting();
}

void CammerWidget::CameraClose()
{
    if (cameraOpened && cameraObject)
        cameraObject->close();
    cameraOpened = false;
}

bool CammerWidget::CameraStart()
{
    if (cameraOpened && cameraObject)
        cameraObject->start();
    return cameraOpened;
}

void CammerWidget::CameraStop()
{
    if (cameraOpened && cameraObject)
        cameraObject->stop();
}

void CammerWidget::initSetting()
{
    if (!cameraOpened || !cameraObject || !gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    const int c = cameraNo;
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

WizardPara* CammerWidget::settingsRecord() const
{
    if (CameraServices::SettingsPageVisible() && gpWParaBak)
        return gpWParaBak;
    return gpWPara;
}

void CammerWidget::SetExposeTime()
{
    WizardPara* p = settingsRecord();
    if (!cameraOpened || !p)
        return;
    cameraObject->setExposure(p->exposeTime[cameraNo]);
    SetWB();
}

void CammerWidget::SetAdjustPlus()
{
    WizardPara* p = settingsRecord();
    if (!cameraOpened || !p)
        return;
    cameraObject->setGain(p->adjustPlus[cameraNo]);
    SetWB();
}

void CammerWidget::SetSharp()
{
    WizardPara* p = settingsRecord();
    if (cameraOpened && p)
        cameraObject->setSharpness(p->sharp[cameraNo]);
}

void CammerWidget::SetContrast()
{
    WizardPara* p = settingsRecord();
    if (cameraOpened && p)
        cameraObject->setContrast(p->contrast[cameraNo]);
}

void CammerWidget::SetGamma()
{
    WizardPara* p = settingsRecord();
    if (cameraOpened && p)
        cameraObject->setGamma(p->gamma[cameraNo]);
}

void CammerWidget::SetWDR()
{
    WizardPara* p = settingsRecord();
    if (!cameraOpened || !p)
        return;
    cameraObject->stop();
    cameraObject->setWDR(p->autoShading != 0);
    cameraObject->start();
}

void CammerWidget::SetSpeed()
{
    if (!cameraOpened || !gpWPara)
        return;
    CameraStop();
    cameraObject->setSpeed(gpWPara->cameraSpeed);
    CameraStart();
}

void CammerWidget::SetHMirror()
{
    WizardPara* p = settingsRecord();
    if (!cameraOpened || !p)
        return;
    CameraStop();
    cameraObject->setHMirror(p->hMirror[cameraNo] != 0);
    CameraStart();
}

void CammerWidget::SetVMirror()
{
    WizardPara* p = settingsRecord();
    if (!cameraOpened || !p)
        return;
    CameraStop();
    cameraObject->setVMirror(p->vMirror[cameraNo] != 0);
    CameraStart();
}

void CammerWidget::SetWB()
{
    if (cameraOpened && gisColor != 0)
        cameraObject->whiteBalance();
}

void CammerWidget::RestoreDefaultSettings()
{
    if (!cameraOpened || !gpWParaBak)
        return;
    WizardPara& p = *gpWParaBak;
    const int c = cameraNo;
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
    p.exposeTime[c] = o.value("exposeTime").toInt(0);
    p.adjustPlus[c] = o.value("adjustPlus").toInt(0);
    p.sharp[c] = o.value("sharp").toInt(0);
    p.contrast[c] = o.value("contrast").toInt(0);
    p.gamma[c] = o.value("gamma").toInt(0);
    p.cameraSpeed = o.value("speed").toInt(0);
}

void CammerWidget::CameraChangeTrig(bool triggered)
{
    if (cameraOpened)
        cameraObject->setTriggerMode(triggered);
}

void CammerWidget::ManualUpdateImage()
{
    if (cameraOpened && snapshotAllowed)
        cameraObject->softTrigger();
}

void CammerWidget::HotCameraUpdateROI()
{
    if (!cameraOpened)
        return;
    static const int registered = qRegisterMetaType<CammerSingleton*>("CammerSingleton *");
    Q_UNUSED(registered);
    cameraObject->setRoiModel(QVariant::fromValue(activeModel), 0);
}

int CammerWidget::HotCameraGetTemperature(int detect, int funcNO)
{
    if (!cameraOpened)
        return 0;
    QJsonObject question;
    question.insert("detect", detect);
    question.insert("funcNO", funcNO);
    QVariant answer(0);
    cameraObject->query(QVariant(question), answer, 0);
    return answer.toInt();
}

CameraInterface* CammerWidget::CreateCamera(_cameraInfo info)
{
    CameraInterface* plugin = cameraInterfaceMap.value(info.pluginName, nullptr);
    return plugin ? plugin->createCamera(info) : nullptr;
}

// ---------------------------------------------------------------- masks

void CammerWidget::LoadIgnorePoint()
{
    const int points = qBound(0, gDNum, int(kPoints));
    for (int d = 0; d < points; ++d)
        CammerFrames::LoadIgnorePoint(CammerFrames::IgnorePointPath(cameraNo, d), imageWidth,
                                      imageHeight, ignoreMask[d]);
}

void CammerWidget::SaveIgnorePoint(int detect)
{
    if (detect < 0 || detect >= kPoints || !ignoreMask[detect])
        return;
    CammerFrames::SaveFrameBitmap(CammerFrames::IgnorePointPath(cameraNo, detect), ignoreMask[detect],
                                  imageWidth, imageHeight, false, greyColorTable());
}

// ---------------------------------------------------------------- timers

void CammerWidget::TimerShowAlarm()
{
    if (cameraOk) {
        blinkState = 0;
        if (blinkTimer)
            blinkTimer->stop();
    } else if (blinkState == 1) {
        blinkState = 0;
    } else if (blinkState == 0) {
        blinkState = 1;
    }
    update();
}

void CammerWidget::TimerFPS()
{
    if (cameraOpened)
        cameraObject->getFps(&fps);
}

// ---------------------------------------------------------------- grabbing and loss

bool CammerWidget::UpdateImage()
{
    if (!cameraOpened || !grabBuffer)
        return false;
    const bool fresh = cameraObject->grab(grabBuffer);
    const bool sourceLive = gSource == -1 || gSource == 1;
    const bool external = gpWPara && gpWPara->extTrigger != 0;
    const bool holdAlarm =
        gpWPara && gpWPara->holdAlarmImage != 0 && CameraHost::instance && CameraHost::instance->resultState == ResultState::NgAlarmStop;
    if (sourceLive && !external && !holdAlarm) {
        std::memcpy(displaySource, grabBuffer, size_t(frameBytes));
        update();
    }
    return fresh;
}

void CammerWidget::SlotLoss()
{
    cameraAlive = false;
    CameraServices::LostCamera();
    if (cameraObject)
        cameraObject->onCameraLost();
    update();
    ++lossCount;
    CameraServices::Record(gaLanStr[655][gLan].arg(cameraNo + 1).arg(lossCount));
    // Reconnect in place: one attempt a second from the event loop, however many losses came.
    if (reconnectTimer && !reconnectTimer->isActive())
        reconnectTimer->start();
}

void CammerWidget::TimerReconnect()
{
    if (!cameraObject)
        return;
    cameraAlive = cameraObject->reconnect();
    if (cameraAlive)
        initSetting();
    else
        reconnectTimer->start();
}

// ---------------------------------------------------------------- pictures

void CammerWidget::SaveReTrainImage(int detect)
{
    if (!cameraOpened || detect < 0 || detect >= kPoints || templates[detect].empty())
        return;
    const size_t bytes = size_t(frameBytes);
    std::memcpy(workImage, grabBuffer, bytes);
    std::memcpy(displaySource, workImage, bytes);
    std::memcpy(templates[detect][0], workImage, bytes);
    CammerFrames::SaveFrameBitmap(CammerFrames::TemplatePath(cameraNo, detect, 0), templates[detect][0],
                                  imageWidth, imageHeight, colour, greyColorTable());
}

void CammerWidget::SaveFailImage(int detect, int ok)
{
    if (!cameraOpened || detect < 0 || detect >= kPoints || !activeModel)
        return;
    const int slot = ok ? 1 : 0;
    CammerFrames::FrameToRgb32(workImage, displayRgb, pixelCount, colour);
    QImage picture(displayRgb, imageWidth, imageHeight, imageWidth * 4, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        const QString label =
            (CameraHost::instance && CameraHost::instance->doorTriggerFlag != 0) ? gaLanStr[265][gLan] : QString();
        QFont big("wqy-microhei");
        big.setPixelSize(26);
        p.setFont(big);
        p.setPen(ok ? Qt::green : Qt::red);
        p.drawText(QPoint(5, 80), ok ? "OK" : "NG");
        p.drawText(QPoint(5, 110), label);

        QFont small("wqy-microhei");
        small.setPixelSize(16);
        p.setFont(small);
        QPoint anchor(5, 80);
        const int count = qBound(0, activeModel->count[detect], int(kRois));
        for (int k = 0; k < count; ++k) {
            const int s = detect * kRois + k;
            const bool roiGood = roiOk[detect][k];
            if (!roiGood) {
                CammerFrames::MarkFirstNg(context.pictures, cameraNo, detect, k + 1);
                p.setPen(Qt::red);
                const int n = qBound(0, ngRects[detect][k][0][0], int(kRects) - 1);
                for (int r = 1; r <= n; ++r) {
                    const int* q = ngRects[detect][k][r];
                    // outline on the pixels left .. right - 1, top .. bottom - 1
                    p.drawRect(QRect(q[0], q[1], q[2] - 1 - q[0], q[3] - 1 - q[1]));
                }
            } else {
                p.setPen(Qt::green);
            }
            p.setBrush(Qt::NoBrush);
            const int type = activeModel->shapeType[s] & 0xff;
            if (type == CammerSingleton::kPolygon) {
                const QVector<QPoint>& pts = activeModel->polygon[s].imagePoints;
                if (!pts.isEmpty()) {
                    p.drawPolygon(pts.constData(), pts.size());
                    anchor = pts.first();
                }
            } else if (type == CammerSingleton::kRect) {
                p.drawRect(activeModel->rect[s].imageRect);
                anchor = activeModel->rect[s].imageRect.topLeft();
            } else if (type == CammerSingleton::kRing) {
                p.save();
                p.scale(1.0 / roiScale.x, 1.0 / roiScale.y);
                activeModel->circle[s].Draw(p);
                p.restore();
                anchor = activeModel->circle[s].imageRect.topLeft();
            }
            p.setPen(roiGood ? Qt::green : Qt::red);
            const QString value = QString("%1").arg(roiValue[detect][k]);
            const int f = activeModel->function[s];
            const int p1 = activeModel->param1[s];
            const int p2 = activeModel->param2[s];
            QString limit;
            if (f == 0 && gpWPara && gpWPara->showAllParam == 0)
                limit = QString::number(gpWPara->minArea);
            else if (f == 6)
                limit = QString::number(p1);
            else if (f == 1)
                limit = QString("%1--%2").arg(p1).arg(p2);
            else if (f == 7 || f == 8)
                limit = QString("%1--%2").arg(quint32(p2) & 0xffffu).arg(quint32(p2) >> 16);
            else
                limit = QString::number(p2);
            const QString text = count <= 10 ? QString("%1: %2 / %3 ").arg(k + 1).arg(limit, value)
                                             : QString("%1: %2").arg(k + 1).arg(value);
            p.drawText(QRect(QPoint(anchor.x(), anchor.y() - 26), QPoint(anchor.x() + 399, anchor.y() - 2)),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    CammerFrames::WriteSlot(context.pictures, cameraNo, detect, slot, displayRgb, pixelCount);
}

QString CammerWidget::StampText(int state, int* nextState)
{
    auto t = [](int id) { return gaLanStr[id][gLan]; };
    switch (state) {
    case 4: *nextState = 9; return t(120) + t(47);
    case 5: *nextState = 9; return t(120) + t(48);
    case 6: *nextState = 9; return t(120) + t(338);
    case 7: *nextState = 8; return t(120) + t(61);
    case 8: *nextState = 10; return t(143);
    default: *nextState = state; return QString();
    }
}

void CammerWidget::StampFailImage(int detect, int slot, int& state)
{
    if (!cameraOpened || pixelCount <= 0)
        return;
    QImage picture(imageWidth, imageHeight, QImage::Format_RGB32);
    if (!CammerFrames::ReadSlot(context.pictures, cameraNo, detect, slot, picture.bits(), pixelCount))
        return;
    int next = state;
    const QString stamp = StampText(state, &next);
    state = next;
    if (!stamp.isEmpty()) {
        QPainter p(&picture);
        QFont font("wqy-microhei");
        font.setPixelSize(26);
        p.setFont(font);
        p.setPen(Qt::red);
        p.drawText(QPoint(55, 80), stamp);
    }
    CammerFrames::WriteSlot(context.pictures, cameraNo, detect, slot, picture.constBits(), pixelCount);
}

void CammerWidget::UpdateFailImage(int detect, int slot)
{
    if (detect < 0 || detect >= kPoints)
        return;
    int none = 0;
    int& state = CameraHost::instance ? CameraHost::instance->pictureState[cameraNo][detect] : none;
    StampFailImage(detect, slot, state);
}

// Painting: cammerwidget_paint.cpp.
