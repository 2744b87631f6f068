/*
 * Works out the frame size behind a scaled screen; a size that rounds to 0 counts as unusable too.
 */
#include "vision/roigeometry.h"

namespace roigeometry {

bool frameSize(QSize screen, float sx, float sy, int* width, int* height)
{
    // Written as a negated comparison so that NaN factors are refused as well.
    if (screen.width() <= 0 || screen.height() <= 0 || !(sx > 0.0f) || !(sy > 0.0f))
        return false;
    *width = roundEven(static_cast<float>(screen.width()) / sx);
    *height = roundEven(static_cast<float>(screen.height()) / sy);
    return *width > 0 && *height > 0;
}

} // namespace roigeometry
