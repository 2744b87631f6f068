#ifndef TESTS_VISION_SCREENSIZE_H
#define TESTS_VISION_SCREENSIZE_H

// The screen size the ROI shapes and models are clamped to (gShowW x gShowH), set for the
// lifetime of the object and put back after it.

#include "app/globals.h"

class ScopedScreenSize
{
public:
    ScopedScreenSize(int w, int h) : oldW(gShowW), oldH(gShowH)
    {
        gShowW = w;
        gShowH = h;
    }
    ~ScopedScreenSize()
    {
        gShowW = oldW;
        gShowH = oldH;
    }
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

private:
    int oldW, oldH;
};

#endif // TESTS_VISION_SCREENSIZE_H
