#ifndef CAMERACHANNEL_H
#define CAMERACHANNEL_H

// One camera without a screen: its device object from the camera plug-in, its frame buffers,
// learned templates, ignore-point masks, both ROI models, the detection engine and its detection
// run, the results of the last detection and the number of frames it delivered. The moulding
// cycle drives it directly (grab, detection of a point, learning, re-training, reconnecting); the
// camera view holds one, shows its frames and edits its ROIs. The data the detection works on are
// the channel's own CammerViewData, under the names the engine uses.
//
// Everything runs in the GUI thread, except runDetect, which works on the channel's engine,
// buffers and results only and may run on any thread between prepareDetect and issueDetect.

#include <QObject>
#include <QString>

#include "vision/cammerframes.h"
#include "vision/cammerviewdata.h"
#include "vision/detectrun.h"

class CameraInterface;
class CammerRecong;
class QTimer;
class WizardPara;

class CameraChannel : public QObject, public CammerViewData
{
    Q_OBJECT
public:
    struct ScalePair {
        float x = 1.0f;
        float y = 1.0f;
    };

    // What a channel is built from besides its device object.
    struct Setup {
        int camera = 0;          // camera number (file names use it + 1)
        int points = 0;          // detection points in use; the others get no buffers
        int templates = 0;       // template buffers of each point in use
        bool colour = false;     // 32-bit colour frames, else 8-bit grey
        DetectContext context;   // what the detection reads besides the channel's data
        QString pluginName;      // of the camera record
        QString serial;          // serial number of the camera record
    };

    // The setup of camera as the program runs it: the points in use, the templates a point
    // keeps, the colour mode and the detection context (the live parameters, the screen, the
    // colour plane, the language and the OK/NG picture slots) from the program's state.
    static Setup ProgramSetup(int camera);

    // Opens the camera on device (the channel owns it; null: no camera). When it opened: frames
    // and templates allocated and loaded, ignore points loaded, the active ROI model loaded from
    // PARAM.db, the engine built and trained, grabbing started and the settings of the live
    // parameters sent. A camera that did not open leaves a channel without buffers or engine.
    CameraChannel(const Setup& setup, CameraInterface* device, QObject* parent = nullptr);
    ~CameraChannel() override;

    // ---- camera control ----
    void CameraOpen();
    void CameraClose();
    bool CameraStart();
    void CameraStop();
    // Every setting of the live parameters to the camera.
    void initSetting();
    // One setting; nothing unless the camera is open. Exposure and gain white-balance a colour
    // camera afterwards; automatic shading, mirrors and speed stop grabbing around the change.
    void SetExposeTime(int value);
    void SetAdjustPlus(int value);
    void SetSharp(int value);
    void SetContrast(int value);
    void SetGamma(int value);
    void SetWDR(bool on);
    void SetHMirror(bool on);
    void SetVMirror(bool on);
    // The speed of the live parameters.
    void SetSpeed();
    void SetWB();
    // The camera's defaults for its settings into the record (exposure, gain, sharpness,
    // contrast, gamma of this camera and the speed).
    void RestoreDefaultSettings(WizardPara& record);
    void CameraChangeTrig(bool triggered);
    // A snapshot by software trigger, for cameras that take one and are not lost.
    void ManualUpdateImage();
    void HotCameraUpdateROI();
    int HotCameraGetTemperature(int detect, int funcNO);
    // The frame rate into fps.
    void ReadFps();

    // ---- masks ----
    void LoadIgnorePoint();
    void SaveIgnorePoint(int detect);

    // ---- grabbing ----
    // One frame into grabBuffer; true when a new frame came (frameCount then counts it). Every
    // grab, new frame or not, is announced with grabbed(). A camera marked lost is not read.
    bool Grab();

    // ---- loss ----
    // One attempt to reconnect a lost camera; the result is the alive flag.
    bool Reconnect();
    // The next attempt a second of a lost camera made now: back, it takes the live parameters and
    // the attempts end; still lost, they go on. True when it is alive.
    bool ReconnectNow();

    // ---- detection of a point ----
    // GUI thread: the detection of point is made ready; what an earlier one kept is dropped.
    // True when it is a job runDetect may run on any thread; false when the channel has no engine
    // to run it.
    virtual bool prepareDetect(int point);
    // Any thread: alignment, positioning and evaluation of the prepared point on grabBuffer.
    void runDetect();
    // GUI thread: what the run reported (record entries, ROI results) through the engine's
    // hooks, in the order it was made.
    virtual void issueDetect();
    // The three steps in the calling thread.
    void detect(int point);

    // ---- learning and re-training ----
    // The current frame becomes template 0 of the point (grabBuffer to workImage and template 0,
    // written to its bitmap), a learned one also where the stand-in stood; announced with
    // templateTaken().
    void SaveReTrainImage(int detect);
    // The positioning, angle-correction and template models of the point.
    void CreateShape(int detect);
    void CreateHomoShape(int detect);
    void VarTrain(int detect);
    // All three, in this order.
    void retrain(int detect);

    // ---- results ----
    // ROIs of the point in the active model (0 without one).
    int roiCount(int point) const;
    // NG output (0..3) of ROI roi of point 0; -1 without an active model.
    int roiAttribute(int roi) const;
    // Overall and ROI flags OK, ROI values 0, for the points below points.
    void resetResults(int points);
    // The evaluated image into the point's ring of recent NG pictures.
    void storeRecentNg(int point);

    // ---- identity ----
    char serialNo[100] = {};
    QString pluginName;
    CameraInterface* cameraObject = nullptr;
    bool cameraOpened = false;
    bool cameraAlive = true;
    bool snapshotAllowed = true;
    int lossCount = 0;
    int fps = 0;
    // Display coordinates of the ROIs (the screen) per frame pixel.
    ScalePair roiScale;

    // ---- frames ----
    int frameCount = 0; // frames delivered since the camera opened
    unsigned char* recentNg[kPoints][3] = {};
    int recentNgCount[kPoints] = {};
    int recentNgShown = 0;

    // ---- per detection point ----
    bool retrainPending[kPoints] = {}; // the next detection run learns the point's template
    bool pointFlag[kPoints] = {};      // the point is not judged again in this cycle

    CammerRecong* recong = nullptr;

signals:
    // A grab ran (grabBuffer holds what the camera gave, new or not).
    void grabbed();
    // The current frame became template 0 of detect (workImage holds it).
    void templateTaken(int detect);
    // The camera reported itself lost: the alive flag is cleared and the loss counted; lost()
    // comes before the device object hears of it (whoever drives the machine prohibits clamping
    // on it), lossReported() after (the screen and the record). Reconnect attempts then run
    // every second until one succeeds.
    void lost();
    void lossReported();

private slots:
    void deviceLost();
    void reconnectAttempt();

private:
    void allocate();
    void loadTemplates();

    int pointsInUse = 0; // detection points in use
    int tempNum = 0;     // template buffers of each of them
    DetectRun run;
    CammerFrames::Block templateBlock;
    CammerFrames::Block recentNgBlock;
    QTimer* reconnectTimer = nullptr; // single shot, 1000 ms, while the camera is lost
};

#endif // CAMERACHANNEL_H
