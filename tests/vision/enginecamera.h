#ifndef TESTS_VISION_ENGINECAMERA_H
#define TESTS_VISION_ENGINECAMERA_H

// One camera's detection engine over in-memory grey frames, as the camera view has it: the view's
// buffers, an ROI model whose ROIs are given as image rectangles, template 0 of the points in
// use, and the engine trained on them. The engine reads the parameter record handed in (by
// default the program's live record, as it is when the camera is made).

#include "app/wizardpara.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"

#include <QRect>
#include <opencv2/core.hpp>

#include <cstring>
#include <memory>

// Adds a rectangle ROI of function func on image rectangle r (a mask of its size) to point's ROIs
// of the model and the view's masks; its index.
inline int addRectRoi(CammerSingleton& model, CammerViewData& view, int point, int func, int p1, int p2, int p3,
                      cv::Rect r)
{
    const int k = model.count[point]++;
    const int s = point * 100 + k;
    model.function[s] = func;
    model.param1[s] = p1;
    model.param2[s] = p2;
    model.param3[s] = p3;
    model.shapeType[s] = CammerSingleton::kRect;
    model.rect[s].imageRect = QRect(r.x, r.y, r.width, r.height);
    view.activeMasks[s] = r.area() > 0 ? cv::Mat(r.size(), CV_8UC1, cv::Scalar(255)) : cv::Mat();
    return k;
}

class EngineCamera
{
public:
    EngineCamera(int camera, cv::Size size, int points, const WizardPara* para = gpWPara)
        : model(std::make_unique<CammerSingleton>(camera))
    {
        view.AllocateFrames(size.width, size.height, false, points, 1);
        view.cameraNo = camera;
        view.activeModel = model.get();
        view.context.para = para;
    }

    void setTemplate(int point, const cv::Mat& grey)
    {
        std::memcpy(view.templates[point][0], grey.data, size_t(view.pixelCount));
        view.templateValid[point][0] = 1;
        view.templateCount[point] = 1;
    }

    // A rectangle ROI of function func on image rectangle r (a mask of its size); its index.
    int addRoi(int point, int func, int p1, int p2, int p3, cv::Rect r)
    {
        return addRectRoi(*model, view, point, func, p1, p2, p3, r);
    }

    // Trains every point the parameter record enables.
    void build() { engine = std::make_unique<CammerRecong>(model.get(), &view); }

    void setFrame(const cv::Mat& grey) { std::memcpy(view.grabBuffer, grey.data, size_t(view.pixelCount)); }

    CammerViewData view;
    std::unique_ptr<CammerSingleton> model;
    std::unique_ptr<CammerRecong> engine;
};

#endif // TESTS_VISION_ENGINECAMERA_H
