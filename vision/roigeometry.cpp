#include "vision/roigeometry.h"

#include "app/main.h"

namespace roigeometry {

bool frameSize(float sx, float sy, int* width, int* height)
{
    if (gShowW <= 0 || gShowH <= 0 || !(sx > 0.0f) || !(sy > 0.0f))
        return false;
    *width = roundEven(static_cast<float>(gShowW) / sx);
    *height = roundEven(static_cast<float>(gShowH) / sy);
    return *width > 0 && *height > 0;
}

} // namespace roigeometry
