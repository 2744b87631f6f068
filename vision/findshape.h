#ifndef FINDSHAPE_H
#define FINDSHAPE_H

#include <opencv2/core.hpp>

#include <vector>

// Positioning model of one detection point: finds the taught target (a template crop) in a
// search crop, by shift and, when an angle range is set, by rotation.
//
// The search runs coarse to fine on image pyramids with normalised correlation: the whole
// search crop (turned through the angle range) at the coarsest layer, then a small window around
// the candidate at every finer layer, halving the angle step each time. When the mask leaves part
// of the box out (a ring or a polygon), the correlation is taken over the usable pixels only, so
// the taught picture scores 1 however little of the box the shape covers and whatever lies
// outside the shape does not count.
//
// Find reports the correction that the engine applies:
//   x - (search crop's left edge in the frame), y - (its top edge) = the shift that moves the
//   frame content so the target's reference point lands on the taught reference point;
//   angle (degrees, counter-clockwise on screen positive, as cv::getRotationMatrix2D) = the
//   rotation about the reference point that then restores the taught orientation.
// Since only the crop is passed, x and y are given as refX - cx and refY - cy, (cx, cy) being
// the reference point found in crop coordinates; the engine's subtraction of the crop edge then
// gives the shift.
class FindShape
{
public:
    FindShape();

    // temp: 8-bit template crop (the positioning box); angleRange: 0 = shift only, else the
    // search covers -angleRange..+angleRange degrees (at most 180); refX, refY: the reference
    // point (box centre) in frame coordinates; mask: 8-bit of temp's size, non-zero where the
    // template counts (empty: all); accuracy 0..10 raises the correlation a match must reach
    // (0.30 + 0.05 per step); layers: pyramid layers above full size (the coarsest keeps at least
    // 32 template pixels on its shorter side). Arguments 2, 3, 7 and 8 are unused.
    // Returns IsValid(): false for an empty or non-8-bit template, a mask of another size, no
    // usable mask pixel, or a template without grey structure.
    bool CreateShape(const cv::Mat& temp, double reserved1, int reserved2, int angleRange,
                     int refX, int refY, bool reserved3, int reserved4, cv::Mat mask,
                     int accuracy, int layers);
    // image: the 8-bit search crop. Returns true when the target was found (x, y, angle as
    // described above; score, if given, gets the correlation 0..1). Argument 2 is unused.
    bool Find(cv::Mat& image, int reserved, int* x, int* y, double* score, double* angle);
    // The same on a search crop of which only part holds picture: covered (8-bit, image's size)
    // is non-zero where it does (an aligned frame is black where the warp left the source). The
    // other pixels are left out of the score, so the target is not drawn toward or away from
    // them; a place where less than half the template's usable pixels would lie on picture does
    // not count. An empty or fully non-zero covered gives Find above.
    bool Find(cv::Mat& image, const cv::Mat& covered, int* x, int* y, double* score, double* angle);
    bool IsValid() const { return valid; }

    // Minimum correlation for the given accuracy.
    static double MinScore(int accuracy);

private:
    bool valid = false;
    int range = 0;
    int refX = 0;
    int refY = 0;
    double minScore = 0.55;
    std::vector<cv::Mat> pyramid; // template per layer
    std::vector<cv::Mat> masks;   // usable pixels per layer (255); empty when the whole box counts
};

#endif // FINDSHAPE_H
