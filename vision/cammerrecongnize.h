#ifndef CAMMERRECONGNIZE_H
#define CAMMERRECONGNIZE_H

// Detection engine of one camera: alignment onto the template, target positioning and the
// evaluation of every ROI of a detection point, plus the training of the points. It works on its
// ROI model and its view's data: frames, templates, masks, results, and the view's detection
// context (the live system parameters, the colour plane), which the view's owner fills in before
// building the engine. Nothing process-wide is read, so engines of cameras of different set-ups
// run side by side, also on different threads (DetectRun).

#include <QString>
#include <opencv2/core.hpp>

#include <vector>

#include "vision/cammerviewdata.h"
#include "vision/findshape.h"
#include "vision/graymatch.h"
#include "vision/imghomotrans.h"
#include "vision/param_roi.h"
#include "vision/reconghooks.h"
#include "vision/surf.h"

class CammerSingleton;

class CammerRecong
{
public:
    // Error codes of an ROI that cannot be evaluated ("REG RUN ERROR = camera, point, code").
    enum RunError {
        ErrorRoiMask = -1,      // the ROI's mask is empty
        ErrorNotTrained = -2,   // the detection point was never trained
        ErrorRoiRect = -3,      // the ROI's rectangle is empty (or lies outside the frame)
        ErrorNoTemplateModel = -4, // a defect ROI whose grey-template model is not trained
    };

    // Builds the engine over the view's active model and trains every enabled point (the view's
    // context names the parameters).
    CammerRecong(CammerSingleton* model, CammerViewData* view);
    ~CammerRecong();
    CammerRecong(const CammerRecong&) = delete;
    CammerRecong& operator=(const CammerRecong&) = delete;

    // Evaluates every ROI of a detection point on the view's workImage.
    void Run(int detect);
    // Test evaluation of one ROI of the editing model on the shown template.
    void RunTest(int detect, int roi);
    // dst = 255 where lo <= src <= hi, else 0.
    static void ThresholdFUNC(cv::Mat src, cv::Mat& dst, int lo, int hi);
    void AreaGen();

    // Homography alignment: prepare the aligner of a point / fill alignedImage from grabBuffer.
    void CreateHomoShape(int detect);
    bool HomoTransShape(int detect);
    // Training and target positioning.
    void CreateShape(int detect);
    void VarTrain(int detect);
    void ShapeMatch();             // the point that hooks.currentDetect names (0 when unset)
    void ShapeMatch(int detect);

    // Services of the program; the camera view sets its host's hooks plus its repaint. Without
    // insertRecord the error entries go to the log.
    RecongHooks hooks;

    // ---- fields ----
    CammerSingleton* model;
    CammerViewData* view;
    cv::Mat grabMat;
    cv::Mat workMat;
    cv::Mat validMask[8];
    GrayMatch grayMatch[8][100];
    SURF surf[8][100];
    ImgHomoTrans homo[8];
    double templateNorm[8] = {};
    // Per point, the learned templates its last training gave the template-compare ROIs; with
    // none, those ROIs are NG.
    int learnedTemplates[8] = {};
    FindShape findShape[8];
    int refX[8] = {};
    int refY[8] = {};
    cv::Rect searchRect[8];

private:
    // The homography HomoTransShape warped the view's alignedImage with; empty when the frame was
    // copied as grabbed. Positioning leaves out what the warp did not fill.
    cv::Mat alignWarp;

    void recordError(int detect, int code);
    cv::Mat sourceImage();
    cv::Mat templateImage(int detect, int index);
    // The templates a point is compared with: the valid ones in order until templateCount of
    // them, without the stand-in. Alignment and positioning take the first.
    std::vector<int> learned(int detect) const;
    // A grey frame as it is; a colour frame reduced into grayBuffer (its grey or hue plane, as
    // the context says).
    cv::Mat greyPlane(unsigned char* frame);
};

#endif // CAMMERRECONGNIZE_H
