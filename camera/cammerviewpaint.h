#ifndef CAMMERVIEWPAINT_H
#define CAMMERVIEWPAINT_H

// Painting of one camera view: the picture of the image source, the marks of the last
// detection, the ROIs with their values, the status line, counters, frame rate, delay
// countdown, the template legend and the shape being drawn. The camera view gathers its state
// into a CammerPaintState and calls PaintCammerView from its paintEvent; tests paint into an
// image the same way.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

#include "app/cyclestate.h"
#include "camera/roieditstate.h"
#include "widgets/textfit.h"

class QPainter;
class CammerViewData;
class RoiEditTool;

struct CammerPaintState
{
    const CammerViewData* view = nullptr;
    const RoiEditTool* edit = nullptr;     // editing state; may be null
    const unsigned char* displaySource = nullptr; // the frame shown
    QImage* displayImage = nullptr;        // the view's display image (image size), refilled here
    bool colour = false;                   // 32-bit colour frames instead of grey bytes
    QSize viewSize;
    QPointF showScale{1, 1};               // view size / frame size
    QPointF roiScale{1, 1};                // screen size / frame size (ROI shapes)
    QPointF winScale{1, 1};                // view size / screen size

    int blinkState = 0;
    float fps = 0;
    int averageValue = 0;
    int recentNgShown = 0;
    int recentNgCount[8] = {};
    bool retrainPending[8] = {};

    // Main window.
    int numCamera = 1;
    int currentCamera = 0;
    int currentDetect = 1;
    int editedDetect = 0;
    DrawTool drawTool = DrawTool::None;
    bool drawFreehand = false;
    RunState runState = RunState::Detecting;
    ResultState resultState = ResultState::None;
    int cyclePhase = 3;
    double panX = 0;
    double panY = 0;
    double zoom = 1.0;
    // The view's camera away while that holds the clamp (the cycle's camera hold in force): 1 lost,
    // 2 without pictures; 0 otherwise.
    int cameraAway = 0;
    bool delayRunning[8] = {};
    float delayCountdown[8] = {};
    int allCycleNum = 0;
    int failCycleNum = 0;

    // ROI editor: stored OK / NG pictures.
    int alarmPicCount = 0;
    int alarmPicIndex = 0;
    int alarmPicCamera = 0;
    QImage alarmPicImage;
    QString alarmPicName;

    int source = -1;                       // gSource
    QString tempTime;                      // gTempTime

    // How far a panel over the view covers it from its left edge (view pixels): the header, the
    // result and the template legend keep to the rest of the view.
    int coveredLeft = 0;
};

// The template legend in the lower-left corner of a view that shows the template (in the
// lower-right one while a panel covers the left edge): the captions of the filter size and the
// largest area, each fitted to its room, their values unless every region keeps parameters of
// its own, and a square of each colour beside them. In the coordinates the picture is painted in
// (PictureTransform); empty while the view shows no legend.
struct CammerLegend
{
    QVector<TextFit::Painted> texts;
    QVector<QRect> squares;
    QVector<QColor> colours; // of the squares
};
CammerLegend TemplateLegend(const CammerPaintState& state);

// The status at the start of a live view's header ("Cam 2 Prod Waiting") and its colour: the
// camera away while that holds the clamp (red: "lost" or "no pictures", clamping prohibited),
// resampling, stopped, or the cycle's phase.
struct CammerStatus
{
    QString text;
    QColor colour;
};
CammerStatus HeaderStatus(const CammerPaintState& state);

// A camera away while that holds the clamp, as CammerPaintState::cameraAway: the cycle's camera
// hold in force (as output 0 was last derived) and the camera (alive: its channel's word) lost (1)
// or without pictures (2); 0 otherwise.
int CameraAway(const CycleState& cycle, int camera, bool alive);

// From the coordinates the view paints its picture in (the frame, its ROIs and the template
// legend) to the view's: the current camera's picture zoomed and moved, the others' as they are.
QTransform PictureTransform(const CammerPaintState& state);

// Fills the pixel marks into *state.displayImage (allocated by the caller at the frame size and
// never reallocated here) and paints the view.
void PaintCammerView(QPainter& painter, CammerPaintState& state);

// The display image the painting expects for a frame (grey frames: RGB32, colour: RGBX8888).
QImage MakeDisplayImage(int width, int height, bool colour);

#endif // CAMMERVIEWPAINT_H
