#include "camera/camerahost.h"

#include "app/main.h"
#include "camera/cammerwidget.h"

CameraHost* CameraHost::instance = nullptr;

CameraHost::~CameraHost()
{
    if (instance == this)
        instance = nullptr;
}

CameraChannels CameraHost::channels() const
{
    CameraChannels set;
    for (int c = 0; c < numCamera && c < 8; ++c)
        set.at[c] = cameraViews[c] ? &cameraViews[c]->channel() : nullptr;
    return set;
}
