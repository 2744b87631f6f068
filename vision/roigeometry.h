#ifndef ROIGEOMETRY_H
#define ROIGEOMETRY_H

// Small shared rules of the ROI shapes (display <-> image coordinates).

#include <QSize>

#include <cmath>

namespace roigeometry {

// Rounded to the nearest integer, ties to even (single precision input).
inline int roundEven(float v)
{
    return static_cast<int>(std::nearbyint(v));
}

// Frame size implied by the screen the display coordinates lie on and the shapes' scale factors
// (screen / frame). False when the screen size or a factor is not usable; then nothing is
// clamped, neither to the screen nor to a frame.
bool frameSize(QSize screen, float sx, float sy, int* width, int* height);

inline int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace roigeometry

#endif // ROIGEOMETRY_H
