#ifndef AUTOREGION_H
#define AUTOREGION_H

// A region of interest drawn by the program itself: around what differs between the product
// template (detection point 0, product in the opened mould) and the mould-cavity template
// (point 1, the empty cavity) of a camera.

#include <opencv2/core.hpp>

#include <vector>

class CammerViewData;
class WizardPara;

struct AutoRegion
{
    std::vector<cv::Point> polygon;  // image coordinates, closed
    cv::Rect box;                    // bounding box of the polygon
    double changedMean = 0.0;        // average difference of the changed pixels in the box
};

// The region around what differs between two 8-bit pictures of one size: their absolute
// difference truncated at 50, opened with a 3 x 3 rectangle, closed and opened with a 30 x 30
// ellipse and dilated with a 50 x 50 ellipse; the convex hull of all contours, simplified to
// 10 pixels. False when the pictures differ nowhere or cannot be compared.
bool FindAutoRegion(const cv::Mat& product, const cv::Mat& cavity, AutoRegion* region);

// Template 0 of points 0 and 1 of a camera view as 8-bit pictures (a colour template reduced to
// grey or hue as detection does). False when the view has no such templates.
bool TemplatePair(const CammerViewData& view, cv::Mat* product, cv::Mat* cavity);

// Adds the region as the next polygon ROI of point `detect` in the view's editing model, with
// its mask: shape selected, function 0, filter size and area from the record and the third
// parameter one fifth of the changed pixels' average difference. roiScale: display pixels per
// image pixel. Returns the ROI's number, or -1 when the point is full, out of range or the
// polygon has fewer than 3 points.
int AddAutoRegion(CammerViewData& view, int detect, const AutoRegion& region, float roiScaleX, float roiScaleY,
                  const WizardPara& para);

#endif // AUTOREGION_H
