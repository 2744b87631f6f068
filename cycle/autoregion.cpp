/*
 * Turns what differs between two template pictures into a polygon ROI. TemplatePair supplies the
 * templates as separate 8-bit pictures, FindAutoRegion reduces their difference to one polygon
 * with a mean strength, and AddAutoRegion stores that in the view's editing model. Nothing is kept
 * between calls: the result travels in the caller's AutoRegion, which is filled only when
 * FindAutoRegion returns true.
 */
#include "cycle/autoregion.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"
#include "vision/miscfunc.h"
#include "vision/roigeometry.h"

#include <QPoint>
#include <QVector>

#include <opencv2/imgproc.hpp>

#include <algorithm>

bool FindAutoRegion(const cv::Mat& product, const cv::Mat& cavity, AutoRegion* region)
{
    // An empty cavity picture needs no test of its own, as its size cannot match that of a
    // non-empty product.
    if (!region || product.empty() || product.type() != CV_8UC1 || cavity.type() != CV_8UC1 ||
        product.size() != cavity.size())
        return false;

    cv::Mat diff;
    cv::absdiff(product, cavity, diff);
    cv::Mat changed;
    // Truncation caps but does not binarise: 80 becomes 50 while 20 stays 20. findContours then
    // takes non-zero pixels as foreground.
    cv::threshold(diff, changed, 50, 255, cv::THRESH_TRUNC);
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    const cv::Mat ellipse30 = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(30, 30));
    const cv::Mat ellipse50 = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(50, 50));
    // The order matters: the small opening removes specks before the closing could join them, the
    // large opening drops what is still narrower than the ellipse, and the dilation adds a margin
    // of about 25 pixels.
    cv::morphologyEx(changed, changed, cv::MORPH_OPEN, square);
    cv::morphologyEx(changed, changed, cv::MORPH_CLOSE, ellipse30);
    cv::morphologyEx(changed, changed, cv::MORPH_OPEN, ellipse30);
    cv::dilate(changed, changed, ellipse50);

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(changed, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return false;

    // Pooling the points of all contours gives one hull, so changes lying apart end up in a single
    // region.
    std::vector<cv::Point> all;
    for (const auto& c : contours)
        all.insert(all.end(), c.begin(), c.end());
    std::vector<cv::Point> hull;
    cv::convexHull(all, hull);
    std::vector<cv::Point> polygon;
    cv::approxPolyDP(hull, polygon, 10, true);
    if (polygon.size() > size_t(RePolygon::kMaxPoints))
        polygon.resize(RePolygon::kMaxPoints);

    region->polygon = polygon;
    region->box = cv::boundingRect(hull) & cv::Rect(0, 0, diff.cols, diff.rows);
    const cv::Mat inBox = diff(region->box);
    const int nonZero = cv::countNonZero(inBox);
    // The mean comes from the untruncated difference and leaves out equal pixels: values 0, 0, 60
    // and 100 give 160 / 2 = 80.
    region->changedMean = nonZero > 0 ? cv::sum(inBox)[0] / nonZero : 0.0;
    return true;
}

bool TemplatePair(const CammerViewData& view, cv::Mat* product, cv::Mat* cavity)
{
    if (view.pixelCount <= 0 || view.templates[0].empty() || view.templates[1].empty() ||
        !view.templates[0][0] || !view.templates[1][0])
        return false;
    const bool colour = view.frameBytes == 4 * view.pixelCount;
    cv::Mat* out[2] = {product, cavity};
    for (int g = 0; g < 2; ++g) {
        unsigned char* t = view.templates[g][0];
        // A Mat built over the template only borrows its memory; the clone gives the caller pixels
        // of its own.
        if (!colour) {
            *out[g] = cv::Mat(view.imageHeight, view.imageWidth, CV_8UC1, t).clone();
            continue;
        }
        out[g]->create(view.imageHeight, view.imageWidth, CV_8UC1);
        int* rgba = reinterpret_cast<int*>(t);
        if (gisGrayHue)
            RGBA2Gray(out[g]->data, rgba, view.imageWidth, view.imageHeight);
        else
            RGBA2Hue(out[g]->data, rgba, view.imageWidth, view.imageHeight);
    }
    return true;
}

int AddAutoRegion(CammerViewData& view, int detect, const AutoRegion& region, float roiScaleX, float roiScaleY,
                  const WizardPara& para)
{
    CammerSingleton* model = view.editModel;
    if (!model || detect < 0 || detect >= CammerSingleton::kPoints || region.polygon.size() < 3)
        return -1;
    const int n = model->count[detect];
    if (n < 0 || n >= CammerSingleton::kRois)
        return -1;

    // The shapes keep display points; the image points follow from the scale.
    QVector<QPoint> display;
    display.reserve(int(region.polygon.size()));
    for (const cv::Point& p : region.polygon)
        display.append(QPoint(roigeometry::roundEven(p.x * roiScaleX), roigeometry::roundEven(p.y * roiScaleY)));

    // Slots run point by point: ROI 3 of point 2 is at 2 * kRois + 3.
    const int slot = detect * CammerSingleton::kRois + n;
    RePolygon& polygon = model->polygon[slot];
    polygon = RePolygon(display.size(), display.constData());
    polygon.setShowA(roiScaleX, roiScaleY);
    polygon.setImageRect(view.context.screen);
    polygon.SetSelected(true);
    view.editMasks[slot] = polygon.UpdateMask();
    model->shapeType[slot] = CammerSingleton::kPolygon;
    model->function[slot] = 0;
    // The cast drops the fraction: a mean of 47 gives 9.4, stored as 9.
    model->param1[slot] = static_cast<int>(0.2 * region.changedMean);
    model->param2[slot] = para.minArea;
    model->param3[slot] = para.filterSize;
    if (detect == 0)
        model->outN[n] = 0;
    view.roiValue[detect][n] = 0;
    model->count[detect] = n + 1;
    return n;
}
